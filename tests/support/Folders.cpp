/*
 * File helpers for tests: finding and linking the staged installation, reading and writing whole
 * files, and two guards that undo their work when they go out of scope. TempFolder owns a new
 * folder and deletes it with its contents; InFolder changes the current folder and changes it
 * back. Most errors show in a result or an empty value instead of an exception.
 */
#include "support/Folders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace support {

std::string StageFolder() {
    const char* stage = std::getenv("VD_STAGE");
    // A variable that is set but empty counts as not set.
    return stage && *stage ? stage : VD_STAGE_DIR;
}

bool LinkStageData(const std::string& folder, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        std::error_code error;
        fs::create_symlink(fs::path(StageFolder()) / name, fs::path(folder) / name, error);
        // Stops at the first link that can't be made, for example because the name is taken; links
        // made before it stay.
        if (error) return false;
    }
    return true;
}

// A file that can't be opened reads as empty text, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    // Binary mode does no line-end conversion, so on Linux a line ending in CR LF keeps its CR.
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::error_code error;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

TempFolder::TempFolder(const std::string& prefix) {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X in place, so pattern holds the real name afterwards. On failure
    // m_path stays empty and the destructor deletes nothing.
    if (mkdtemp(pattern.data())) m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    if (!m_path.empty()) fs::remove_all(m_path, error);
}

bool Exists(const std::string& path) {
    std::error_code error;
    // Looks at the link itself, so a link whose target is gone still exists.
    return fs::exists(fs::symlink_status(path, error));
}

InFolder::InFolder(const std::string& folder) {
    std::error_code error;
    // The old folder must be read before the change. Nested guards have to end in reverse order to
    // get back to the first one.
    m_previous = fs::current_path(error);
    fs::current_path(folder, error);
}

InFolder::~InFolder() {
    std::error_code error;
    if (!m_previous.empty()) fs::current_path(m_previous, error);
}

}  // namespace support
