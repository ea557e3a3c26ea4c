// Shared by the fuzzers over files of the installation: the readers open their files relative to the
// current folder, so each fuzzer runs in a private folder of its own. Relative inputs and corpus folders
// of the command line, and the crash artifacts, stay where the caller is. Only the standard library, so
// that the launcher's fuzzers can share it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace FuzzFolder {

inline void Enter(int* argc, char*** argv, const char* prefix) {
    static std::vector<std::string> s_args;
    static std::vector<char*> s_argv;
    static std::filesystem::path s_folder;
    const std::filesystem::path caller = std::filesystem::current_path();
    bool artifacts = false;
    for (int i = 0; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        if (arg.rfind("-artifact_prefix=", 0) == 0 || arg.rfind("-exact_artifact_path=", 0) == 0) artifacts = true;
        if (i > 0 && !arg.empty() && arg[0] != '-' && std::filesystem::path(arg).is_relative()) arg = (caller / arg).string();
        s_args.push_back(arg);
    }
    if (!artifacts) s_args.push_back("-artifact_prefix=" + caller.string() + "/");
    for (std::string& arg : s_args) s_argv.push_back(arg.data());
    s_argv.push_back(nullptr);
    *argc = static_cast<int>(s_args.size());
    *argv = s_argv.data();
    std::error_code ec;
    for (int attempt = 0; attempt < 16 && s_folder.empty(); ++attempt) {
        auto folder = std::filesystem::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(std::random_device{}()));
        if (std::filesystem::create_directory(folder, ec)) s_folder = folder;
    }
    if (s_folder.empty()) return;
    std::filesystem::current_path(s_folder, ec);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_folder, ignored);
    });
}

// Writes the input as the file (its folders made first); false when it cannot be written.
inline bool Write(const uint8_t* data, size_t size, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// The client's error log would grow without end over a run.
inline void ForgetLog() { std::remove("errlog.txt"); }

}  // namespace FuzzFolder
