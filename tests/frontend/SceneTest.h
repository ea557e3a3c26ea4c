// The login and selection scenes run in the test process, frame by frame, with the fake GUI and the
// real network client talking to the test servers on a loopback address of the test's own; the stage
// is built from the staged packages and data.
#pragma once
#include <cstdlib>
#include <memory>

#include "net/Client.h"
#include "Common/Component.h"
#include "FakeServices.h"
#include "FrontendTest.h"
#include "app/Global.h"
#include "scenes/Login_c.h"
#include "app/SceneBase.h"
#include "scenes/SelectCharacter.h"

namespace frontend {

inline std::string StageFolder() {
    const char* stage = std::getenv("VD_STAGE");
    return stage ? stage : VD_STAGE_DEFAULT;
}

// The selection stage makes its light, camera and models from the staged packages.
class StagePackages : public ::testing::Environment {
public:
    void SetUp() override {
        SetComponentPackageFolder((StageFolder() + "/Packages").c_str());
        for (const char* name : kNames) ASSERT_TRUE(LoadComponentPackage(name)) << name;
    }
    void TearDown() override {
        for (const char* name : kNames) UnloadComponentPackage(name);
        SetComponentPackageFolder(nullptr);
    }

private:
    static constexpr const char* kNames[] = {"Graphics", "Graphics3D", "Camera"};
};
inline ::testing::Environment* const g_pStagePackages = ::testing::AddGlobalTestEnvironment(new StagePackages);

inline DWORD g_dwFakeTick = 0;
inline DWORD FakeTick() { return g_dwFakeTick; }
inline std::vector<DWORD> g_vecSleeps;
inline void RecordSleep(DWORD ms) { g_vecSleeps.push_back(ms); }

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = MakeTempFolder("vd-frontend");
        ASSERT_FALSE(m_folder.empty());
        // The stage reads its models, animations and camera files from here.
        for (const char* data : {"Object", "Body"}) fs::create_directory_symlink(StageFolder() + "/" + data, m_folder / data);
        m_previous = fs::current_path();
        fs::current_path(m_folder);
        m_address = StartOnClientPorts(m_server);
        ASSERT_FALSE(m_address.empty());
        g_strLoginServer = m_address;
        for (std::string& host : g_strGameServer) host.clear();
        g_strGameServer[0] = m_address;
        g_btServerIndex = 0;
        g_strSession1 = "first-string";
        g_strSession2 = "second-string";
        g_pGUI = &m_gui;
        g_pMediaPlayer = &m_music;
        g_pItemInfoMgr = &m_items;
        g_pScene = &m_drawing;
        g_pInput = nullptr;
        g_pClient = new CClient;
        g_dwSelectKeepAliveTime = 0;
        g_bSelectShowDisconnect = 1;
        g_dwFakeTick = 0;
        g_vecSleeps.clear();
        CLogin::SetTickSource(FakeTick);
        CSelectCharacter::SetSleep(RecordSleep);
    }
    void TearDown() override {
        m_scene.reset();
        delete g_pClient;
        g_pClient = nullptr;
        g_pGUI = nullptr;
        g_pMediaPlayer = nullptr;
        g_pItemInfoMgr = nullptr;
        g_pScene = nullptr;
        CLogin::SetTickSource(nullptr);
        CSelectCharacter::SetSleep(nullptr);
        m_server.Stop();
        std::error_code error;
        fs::current_path(m_previous, error);
        fs::remove_all(m_folder, error);
    }

    // Runs frames of elapsed ms each until the condition holds (false after about 5 s of real time).
    bool RunUntil(const std::function<bool()>& done, DWORD elapsed = 10) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frame(elapsed);
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    // One frame; the result and the next-scene name are kept.
    int Frame(DWORD elapsed = 10) {
        m_nLastResult = m_scene->Update(elapsed, &m_strNext);
        return m_nLastResult;
    }
    // A few frames, for things that must not happen.
    void Frames(int count, DWORD elapsed = 10) {
        for (int i = 0; i < count && m_nLastResult; ++i) {
            Frame(elapsed);
            std::this_thread::sleep_for(1ms);
        }
    }
    bool NextRequest(testserver::ServerKind kind, testserver::Request* request) {
        return m_server.WaitRequest(kind, request, 5000);
    }
    std::string ErrLog() const { return ReadFile(m_folder / "errlog.txt"); }

    fs::path m_folder, m_previous;
    std::string m_address;
    testserver::TestServer m_server;
    FakeGui m_gui;
    FakeMediaPlayer m_music;
    FakeItemInfoMgr m_items;
    FakeScene m_drawing;
    std::unique_ptr<CSceneBase> m_scene;
    int m_nLastResult = 1;
    std::string m_strNext;
};

}  // namespace frontend
