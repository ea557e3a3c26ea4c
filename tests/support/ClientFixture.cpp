/*
 * Sets up a client for a test, with the global service pointers aimed at objects that share the
 * test's log, a server end to send from and one scene to drive. Handle sends a message, runs one
 * frame and returns the lines that frame added, which ExpectHandled compares row by row. TearDown
 * undoes SetUp and compares the count of live memory blocks with the one taken at the start.
 */
#include "support/ClientFixture.h"

#include <chrono>
#include <thread>

#include "Common/GlobalMemory.h"
#include "Platform/System.h"
#include "base/Global.h"
#include "frame/SceneFactory.h"
#include "net/Client.h"

namespace support {

ClientServices::ClientServices(CallLog& log)
    : gui(log), input(log, "input."), scene(log, "scene."), sound(log, "sound."), music(log, "music."),
      items(log, "items.") {
    g_pGUI = &gui;
    g_pInput = &input;
    g_pScene = &scene;
    g_pSoundMgr = &sound;
    g_pMediaPlayer = &music;
    g_pItemInfoMgr = &items;
}

// The globals point at members of this object, so they are cleared before those members are
// destroyed.
ClientServices::~ClientServices() {
    g_pGUI = nullptr;
    g_pInput = nullptr;
    g_pScene = nullptr;
    g_pSoundMgr = nullptr;
    g_pMediaPlayer = nullptr;
    g_pItemInfoMgr = nullptr;
}

void ClientFixture::SetUp() {
    ResetClientGlobals();
    m_log.Clear();
    m_log.RecordDefault();
    // Counted after the globals are reset and before anything is built, so that TearDown can
    // compare like with like.
    m_nBlocks = GlobalMemory.GetLiveBlocks();
    m_folder = std::make_unique<WorkFolder>("vd-client");
    ASSERT_FALSE(m_folder->Path().empty());
    m_services = std::make_unique<ClientServices>(m_log);
    m_pClient = new CClient;
    ASSERT_NE(m_pClient, nullptr);
    g_pClient = m_pClient;
    m_server = std::make_unique<ServerEnd>(*m_pClient);
    ASSERT_TRUE(m_server->Ok());
}

void ClientFixture::TearDown() {
    // The scene goes first, while the client and services it may use still exist; the server end
    // goes before the client it was given.
    delete m_pScene;
    m_pScene = nullptr;
    m_server.reset();
    delete m_pClient;
    m_pClient = nullptr;
    g_pClient = nullptr;
    m_services.reset();
    m_window.reset();
    g_hWnd = nullptr;
    ResetClientGlobals();
    m_log.RecordDefault();
    m_folder.reset();
    if (m_bCheckBlocks) {
        EXPECT_EQ(GlobalMemory.GetLiveBlocks(), m_nBlocks);
    }
}

CSceneBase* ClientFixture::MakeScene(const std::string& name) {
    UseScene(CreateScene(name));
    m_nInit = m_pScene ? m_pScene->Init() : -1;
    return m_pScene;
}

// Takes ownership: the scene held before is deleted here, the new one by the next call or by
// TearDown.
void ClientFixture::UseScene(CSceneBase* scene) {
    delete m_pScene;
    m_pScene = scene;
    m_nLastResult = 1;
    m_strNext.clear();
}

int ClientFixture::Frame(DWORD elapsed) {
    EXPECT_NE(m_pScene, nullptr);
    if (!m_pScene) return 0;
    m_nLastResult = m_pScene->Update(elapsed, &m_strNext);
    return m_nLastResult;
}

// The condition is tested before each frame, so none runs if it already holds. Gives up after five
// seconds of real time, whatever elapsed says, or when there is no scene.
bool ClientFixture::RunUntil(const std::function<bool()>& done, DWORD elapsed) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end || !m_pScene) return false;
        Frame(elapsed);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::string> ClientFixture::Handle(uint16_t type, const Fields& fields) {
    const std::vector<uint8_t> frame = ServerFrame(type, fields);
    // Bytes may already be waiting: with 10 there and a frame of 6, the client must hold 16.
    const int before = m_pClient->GetRecvSize();
    EXPECT_TRUE(m_server->SendRaw(frame));
    EXPECT_TRUE(m_server->ClientHas(before + static_cast<int>(frame.size())));
    const size_t mark = m_log.Size();
    Frame();
    return m_log.Since(mark);
}

void ClientFixture::ExpectHandled(const std::vector<HandlerCase>& rows) {
    for (const HandlerCase& row : rows) {
        SCOPED_TRACE("message " + std::to_string(row.type));
        EXPECT_EQ(Handle(row.type, row.fields), row.calls);
    }
}

HWND ClientFixture::OpenWindow(int width, int height) {
    m_window = std::make_unique<TestWindow>(width, height);
    g_hWnd = m_window->Handle();
    return g_hWnd;
}

}  // namespace support
