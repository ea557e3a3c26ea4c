// Helpers of the data tests: fixtures made by the data makers, the error log's lines as the tests name
// them, and a stand-in "AnimationMgr" that records what it is asked for.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Component.h"
#include "data/ActionMgr.h"
#include "data/Sword.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "support/Packages.h"
#include "support/Recorders.h"

namespace DataTest {

namespace fs = std::filesystem;
using support::PackageScope;
using support::ReadFile;
using support::StageFolder;
using support::WorkFolder;
using support::WriteFile;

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

// The error log of the current folder, normalised: "[GameClient\Src\data\Sword/L][T] text".
inline std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::istringstream in(support::NormaliseLog(ReadFile("errlog.txt")));
    for (std::string text; std::getline(in, text);) lines.push_back(text);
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
// (as named, letter case included); every call is written to its own log ("Load(Body/Animation,walk.ani)").
// Registered for the scope of a FakeAnimations.
struct FakeAnimationState {
    support::CallLog log;
    int live = 0;
    int made = 0;
    DWORD nextHandle = 1;
    std::map<std::string, DWORD> handles;
    bool refuseMaking = false;
};
inline FakeAnimationState g_fakeAnimations;

class FakeAnimationMgr : public RecordingAnimationMgr {
public:
    FakeAnimationMgr() : RecordingAnimationMgr(g_fakeAnimations.log) {
        _ComponentReference(this);
        ++g_fakeAnimations.live;
        ++g_fakeAnimations.made;
    }
    ~FakeAnimationMgr() override { --g_fakeAnimations.live; }

    AnimRecord* Load(const char* folder, const char* file) override {
        RecordingAnimationMgr::Load(folder, file);
        const std::string path = std::string(folder) + "/" + file;
        if (!fs::exists(path)) return nullptr;
        auto [it, added] = g_fakeAnimations.handles.emplace(path, g_fakeAnimations.nextHandle);
        if (added) ++g_fakeAnimations.nextHandle;
        m_records.push_back(std::make_unique<AnimRecord>(AnimRecord{0, 9, 10, it->second}));
        return m_records.back().get();
    }
    void FreeRecord(AnimRecord* record) override {
        RecordingAnimationMgr::FreeRecord(record);
        for (auto it = m_records.begin(); it != m_records.end(); ++it)
            if (it->get() == record) {
                m_records.erase(it);
                return;
            }
    }
    int GetRecordCount() override {
        RecordingAnimationMgr::GetRecordCount();
        return static_cast<int>(m_records.size());
    }

private:
    std::vector<std::unique_ptr<AnimRecord>> m_records;
};

inline IComponent* CreateFakeAnimationMgr() {
    return g_fakeAnimations.refuseMaking ? nullptr : new FakeAnimationMgr;
}

class FakeAnimations {
public:
    FakeAnimations() {
        g_fakeAnimations.log.Clear();
        g_fakeAnimations.live = g_fakeAnimations.made = 0;
        g_fakeAnimations.nextHandle = 1;
        g_fakeAnimations.handles.clear();
        g_fakeAnimations.refuseMaking = false;
        AddComponent(m_list);
    }
    ~FakeAnimations() { RemoveComponent(m_list); }
    // Creates an (empty) animation file so that the stand-in loads it.
    static void Provide(const std::string& path) { WriteFile(path, "ani"); }
    // The loads asked for, in order: "Load(Body/Animation,walk.ani)".
    std::vector<std::string> Loads() const { return g_fakeAnimations.log.Starting("Load("); }
    int Live() const { return g_fakeAnimations.live; }
    DWORD HandleOf(const std::string& path) const {
        auto it = g_fakeAnimations.handles.find(path);
        return it == g_fakeAnimations.handles.end() ? 0 : it->second;
    }

private:
    const ComponentInfo m_list[2] = {{"AnimationMgr", CreateFakeAnimationMgr}, {nullptr, nullptr}};
};

}  // namespace DataTest
