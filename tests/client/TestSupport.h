// Temporary folders, files and the error log's lines for the client's tests.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Platform/Text.h"

namespace ClientTest {

namespace fs = std::filesystem;

inline fs::path MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vd-client-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return made ? fs::path(made) : fs::path();
}

inline void WriteFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The error log with every time stamp as "[T]" and every source line as "L":
// "[GameClient\Src\WinMain/L][T] text".
inline std::string NormaliseLog(const std::string& log) {
    static const std::regex stamp(R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\])");
    static const std::regex line(R"(\[([^\]/\n]*)/\d+\]\[T\])");
    return std::regex_replace(std::regex_replace(log, stamp, "[T]"), line, "[$1/L][T]");
}

inline std::string Utf8(const std::string& cp949) { return Platform::Cp949ToUtf8(cp949); }

// Restores the current folder when it goes.
class FolderGuard {
public:
    explicit FolderGuard(const fs::path& folder) : m_old(fs::current_path()) { fs::current_path(folder); }
    ~FolderGuard() {
        std::error_code ec;
        fs::current_path(m_old, ec);
    }

private:
    fs::path m_old;
};

}  // namespace ClientTest
