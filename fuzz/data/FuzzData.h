// Shared by the data fuzzers: each input becomes the loader's file in a private folder, and an
// "AnimationMgr" that finds every animation lets the loaders take all their paths.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Common/Component.h"
#include "Common/Interface/AnimationMgr.h"

namespace FuzzData {

class AnyAnimationMgr : public AnimationMgr {
public:
    AnyAnimationMgr() { _ComponentReference(this); }
    AnimRecord* Load(const char*, const char* file) override {
        if (!file || !*file || file[0] == 'x') return nullptr;  // some are missing
        m_records.push_back(std::make_unique<AnimRecord>(AnimRecord{0, 9, 10, 1}));
        return m_records.back().get();
    }
    void FreeRecord(AnimRecord* record) override {
        for (auto it = m_records.begin(); it != m_records.end(); ++it)
            if (it->get() == record) {
                m_records.erase(it);
                return;
            }
    }
    const AnimationData* GetAnimation(DWORD) override { return nullptr; }
    int GetRecordCount() override { return static_cast<int>(m_records.size()); }
    int GetLoadCount() override { return 0; }
    int GetFailedLoadCount() override { return 0; }

private:
    std::vector<std::unique_ptr<AnimRecord>> m_records;
};

inline IComponent* CreateAnyAnimationMgr() { return new AnyAnimationMgr; }
inline const ComponentInfo s_aComponents[] = {{"AnimationMgr", CreateAnyAnimationMgr}, {nullptr, nullptr}};

// The loaders read and log relative to the current folder, so the fuzzer runs in a private one. Relative
// inputs and corpus folders of the command line, and the crash artifacts, stay where the caller is.
inline void Initialise(int* argc, char*** argv) {
    static std::vector<std::string> s_args;
    static std::vector<char*> s_argv;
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
    std::string folder = (std::filesystem::temp_directory_path() / "vd-fuzz-data-XXXXXX").string();
    if (mkdtemp(folder.data())) {
        static std::string s_folder = folder;
        std::filesystem::current_path(folder);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(s_folder, ec);
        });
    }
    AddComponent(s_aComponents);
}

// Writes the input as the file, returns its name.
inline const char* WriteInput(const uint8_t* data, size_t size, const char* name) {
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (FILE* file = std::fopen(name, "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return name;
}

// The log would grow without end over a run.
inline void ForgetLog() { std::remove("errlog.txt"); }

}  // namespace FuzzData
