// The client in the test process: its globals back to their start values, a private current folder,
// the six services as recording doubles writing to one call log, the network client attached to a
// socket pair whose other end stands for the server, a scene under test and, on request, a window.
//
//   class GameMessages : public support::ClientFixture {};
//   TEST_F(GameMessages, MoveTheBars) {
//       ASSERT_NE(MakeScene("Game"), nullptr);
//       m_log.Ignore({"PollEvent", "Update", "Render", "BeginScene", "EndScene", "GetFrameRate"});
//       ExpectHandled({
//           {SC_HP, Fields().Dword(120).Dword(200), {"SetProgress(PRG_HP,200,120,0,0)"}},
//       });
//   }
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Socket.h"
#include "Platform/WinTypes.h"
#include "support/CallLog.h"
#include "support/Folders.h"
#include "support/Frames.h"
#include "support/PlayerGui.h"
#include "support/Recorders.h"
#include "support/ServerEnd.h"
#include "support/Window.h"

class CClient;
class CSceneBase;

namespace support {

// The services start-up makes, as recording doubles, set as g_pGUI, g_pInput, g_pScene, g_pSoundMgr,
// g_pMediaPlayer and g_pItemInfoMgr for their life (null again afterwards). The GUI writes its calls
// without a prefix ("SetMode([LOGIN_MODE])"), the others with "input.", "scene.", "sound.", "music."
// and "items."; the GUI also hands out the events queued on it (gui.Click("BTN_EXIT")). A test that
// needs a double of its own sets the global to it after the fixture's SetUp.
struct ClientServices {
    explicit ClientServices(CallLog& log = Calls());
    ~ClientServices();
    ClientServices(const ClientServices&) = delete;
    ClientServices& operator=(const ClientServices&) = delete;

    PlayerGui gui;
    RecordingInput input;
    RecordingScene scene;
    RecordingSoundMgr sound;
    RecordingMediaPlayer music;
    RecordingItemInfoMgr items;
};

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Deletes the scene and the network client, puts the globals back and, unless m_bCheckBlocks was
    // cleared, expects GlobalMemory to hold what it held before SetUp.
    void TearDown() override;

    // The scene of that name as the main loop makes it, then Init (its result in m_nInit); null when
    // there is no such scene. It replaces any scene made before.
    CSceneBase* MakeScene(const std::string& name);
    // Takes a scene of the test's own (from GlobalMemory, as scenes are).
    void UseScene(CSceneBase* scene);
    // One frame of the scene; its result and the next scene's name are kept.
    int Frame(DWORD elapsed = 16);
    // Frames until the condition holds; false after about five seconds.
    bool RunUntil(const std::function<bool()>& done, DWORD elapsed = 16);
    // A message from the server, waited for until the client holds it, then one frame: the calls the
    // frame made (the log's ignored operations left out).
    std::vector<std::string> Handle(uint16_t type, const Fields& fields = Fields());
    // Each row's message handled in turn, its calls expected to be the row's.
    void ExpectHandled(const std::vector<HandlerCase>& rows);
    // A headless window, set as g_hWnd until the end of the test.
    HWND OpenWindow(int width = 800, int height = 600);

    CallLog& m_log = Calls();
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<ClientServices> m_services;
    CClient* m_pClient = nullptr;
    std::unique_ptr<ServerEnd> m_server;
    CSceneBase* m_pScene = nullptr;
    std::unique_ptr<TestWindow> m_window;
    int m_nInit = -1;
    int m_nLastResult = 1;
    std::string m_strNext;
    bool m_bCheckBlocks = true;
    size_t m_nBlocks = 0;
};

}  // namespace support
