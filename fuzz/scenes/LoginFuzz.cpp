// The login scene's frames from the login server: the scene starts, the player confirms, and what the
// server "answers" goes through the scene's network step, its reply wait and its one handler; last the
// lost connection's box is answered.
//
// Input: one control byte, then the bytes received (SceneFuzz::Run); the frame times also drive the
// reply wait's clock.
#include "SceneFuzz.h"
#include "scenes/Login_c.h"

namespace {

Platform::SocketHandle s_loginListener = Platform::kNoSocket;
Platform::SocketHandle s_gameListener = Platform::kNoSocket;
DWORD s_dwTick = 0;

DWORD Tick() { return s_dwTick; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    SceneFuzz::Initialize(argc, argv, "vd-login-fuzz", &s_loginListener, &s_gameListener);
    CLogin::SetTickSource(Tick);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::TrimLog();
    if (size < 1) return 0;
    SceneFuzz::s_gui.Clear();
    s_dwTick = 0;
    CSceneBase* pScene = CLogin::Create();
    if (!pScene) return 0;
    CLogin* pLogin = static_cast<CLogin*>(pScene);
    pLogin->Init();
    pLogin->OnButtonClick("BTN_LOGIN_YES");
    Platform::SocketHandle feed = Platform::kNoSocket;
    if (SceneFuzz::TakeConnection(s_loginListener, &feed) &&
        SceneFuzz::Run(*pLogin, feed, data, size, [](uint8_t, DWORD elapsed) { s_dwTick += elapsed; })) {
        SceneFuzz::s_gui.Queue("BTN_MSG_DISCONNECT_OK", GUIEVENT_BUTTON_CLICK);
        std::string strNext;
        pLogin->Update(16, &strNext);
    }
    g_pClient->Close();
    delete pScene;
    return 0;
}
