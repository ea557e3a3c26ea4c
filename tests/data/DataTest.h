// Helpers of the data tests: a private current folder, fixtures made by the data makers, the error log's
// lines, and a stand-in "AnimationMgr" that records what it is asked for.
#pragma once
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/ActionMgr.h"
#include "Common/Component.h"
#include "ServiceStubs.h"
#include "data/Sword.h"

namespace DataTest {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& content) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh folder made current for the test, removed with its content afterwards.
class TempCurrentFolder {
public:
    TempCurrentFolder() : m_old(fs::current_path()) {
        std::string pattern = (fs::temp_directory_path() / "vd-data-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
        fs::current_path(m_path);
    }
    ~TempCurrentFolder() {
        std::error_code ec;
        fs::current_path(m_old, ec);
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_old;
    fs::path m_path;
};

// Runs a maker on a description written beside its output; true when it succeeded.
inline bool RunMaker(const char* maker, const std::string& description, const std::string& output,
                     const std::string& extra = "") {
    static int s_nDescription = 0;
    const std::string path = "description-" + std::to_string(++s_nDescription) + ".txt";
    WriteFile(path, description);
    const std::string command = std::string("'") + maker + "' '" + path + "' '" + output + "'" +
                                (extra.empty() ? "" : " " + extra) + " 2>maker-errors.txt";
    return std::system(command.c_str()) == 0;
}
inline bool MakeMotionFile(const std::string& description, const std::string& output) {
    return RunMaker(VD_MOTIONMAKER, description, output);
}
inline bool MakeAnimations(const std::string& description, const std::string& folder = ".") {
    return RunMaker(VD_ANIMMAKER, description, folder);
}
inline bool MakeSkillFile(const std::string& description, const std::string& output, long length = -1) {
    return RunMaker(VD_SKILLMAKER, description, output, length < 0 ? "" : std::to_string(length));
}
inline bool MakePictures(const std::string& description, const std::string& folder = ".") {
    return RunMaker(VD_BMPMAKER, description, folder);
}

// The error log of the current folder with every time stamp as "[T]" and every source line as "L":
// "[GameClient\Src\data\Sword/L][T] text".
inline std::vector<std::string> LogLines() {
    static const std::regex stamp(R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\])");
    static const std::regex line(R"(^\[([^\]/]*)/\d+\]\[T\])");
    std::vector<std::string> lines;
    std::ifstream in("errlog.txt", std::ios::binary);
    for (std::string text; std::getline(in, text);)
        lines.push_back(std::regex_replace(std::regex_replace(text, stamp, "[T]"), line, "[$1/L][T]"));
    return lines;
}
// A client source as the log names it: "data/Sword" -> "GameClient\\Src\\data\\Sword".
inline std::string ClientSource(std::string source) {
    for (char& c : source)
        if (c == '/') c = '\\';
    return "GameClient\\Src\\" + source;
}
// The normalised line of a message assertion of a client source ("data/Sword").
inline std::string Assert(const std::string& source, const std::string& message) {
    return "[" + ClientSource(source) + "/L][T] !\"" + message + "\"";
}
// The normalised line of a condition assertion.
inline std::string Condition(const std::string& source, const std::string& expression) {
    return "[" + ClientSource(source) + "/L][T] " + expression;
}
inline void ClearLog() { fs::remove("errlog.txt"); }

// Deletes the weapon-trace and motion tables that LoadGameData makes.
inline void FreeGameData() {
    delete g_pSwordTrace;
    delete g_pCharacterState;
    delete g_pMonsterState;
    delete g_pVehicleState;
    g_pSwordTrace = nullptr;
    g_pCharacterState = nullptr;
    g_pMonsterState = nullptr;
    g_pVehicleState = nullptr;
}

inline int OpenFileCount() {
    int n = 0;
    for (auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++n;
    }
    return n;
}

// The stand-in animation manager: "folder/file" loads when the file exists below the current folder
// (as named, letter case included); every Load is recorded. Registered for the scope of a FakeAnimations.
struct FakeAnimationState {
    std::vector<std::string> loads;  // "folder|file"
    int live = 0;
    int made = 0;
    DWORD nextHandle = 1;
    std::map<std::string, DWORD> handles;
    bool refuseMaking = false;
};
inline FakeAnimationState g_fakeAnimations;

class FakeAnimationMgr : public StubAnimationMgr {
public:
    FakeAnimationMgr() {
        _ComponentReference(this);
        ++g_fakeAnimations.live;
        ++g_fakeAnimations.made;
    }
    ~FakeAnimationMgr() override { --g_fakeAnimations.live; }

    AnimRecord* Load(const char* folder, const char* file) override {
        g_fakeAnimations.loads.push_back(std::string(folder) + "|" + file);
        const std::string path = std::string(folder) + "/" + file;
        if (!fs::exists(path)) return nullptr;
        auto [it, added] = g_fakeAnimations.handles.emplace(path, g_fakeAnimations.nextHandle);
        if (added) ++g_fakeAnimations.nextHandle;
        m_records.push_back(std::make_unique<AnimRecord>(AnimRecord{0, 9, 10, it->second}));
        return m_records.back().get();
    }
    void FreeRecord(AnimRecord* record) override {
        for (auto it = m_records.begin(); it != m_records.end(); ++it)
            if (it->get() == record) {
                m_records.erase(it);
                return;
            }
    }
    int GetRecordCount() override { return static_cast<int>(m_records.size()); }

private:
    std::vector<std::unique_ptr<AnimRecord>> m_records;
};

inline IComponent* CreateFakeAnimationMgr() {
    return g_fakeAnimations.refuseMaking ? nullptr : new FakeAnimationMgr;
}

class FakeAnimations {
public:
    FakeAnimations() {
        g_fakeAnimations = FakeAnimationState{};
        AddComponent(m_list);
    }
    ~FakeAnimations() { RemoveComponent(m_list); }
    // Creates an (empty) animation file so that the stand-in loads it.
    static void Provide(const std::string& path) { WriteFile(path, "ani"); }
    const std::vector<std::string>& Loads() const { return g_fakeAnimations.loads; }
    int Live() const { return g_fakeAnimations.live; }
    DWORD HandleOf(const std::string& path) const {
        auto it = g_fakeAnimations.handles.find(path);
        return it == g_fakeAnimations.handles.end() ? 0 : it->second;
    }

private:
    const ComponentInfo m_list[2] = {{"AnimationMgr", CreateFakeAnimationMgr}, {nullptr, nullptr}};
};

}  // namespace DataTest
