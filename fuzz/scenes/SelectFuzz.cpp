// The selection scene's frames from the game server: the scene builds its stage and connects, and what
// the server "answers" goes through the network step, the keep-alive and the ten handlers, with the
// player's clicks and keys in between so that the handlers meet every state of the scene.
//
// Input: one control byte, then the bytes received (SceneFuzz::Run); each chunk's last input byte may
// raise one of the events below before the chunk's frame (every fourth value does).
#include <iterator>

#include "SceneFuzz.h"
#include "scenes/SelectCharacter.h"

namespace {

Platform::SocketHandle s_loginListener = Platform::kNoSocket;
Platform::SocketHandle s_gameListener = Platform::kNoSocket;

void NoSleep(DWORD) {}

struct PlayerEvent {
    const char* name;
    int code;
    DWORD p1, p2;
};
constexpr PlayerEvent kEvents[] = {
    {"BTN_CHARACTER1", GUIEVENT_BUTTON_CLICK, 0, 0},     {"BTN_CHARACTER2", GUIEVENT_BUTTON_CLICK, 0, 0},
    {"BTN_CHARACTER3", GUIEVENT_BUTTON_CLICK, 0, 0},     {"BTN_CHARSEL_SELECT", GUIEVENT_BUTTON_CLICK, 0, 0},
    {"BTN_CHARSEL_CREATE", GUIEVENT_BUTTON_CLICK, 0, 0}, {"BTN_CHARSEL_DELETE", GUIEVENT_BUTTON_CLICK, 0, 0},
    {"BTN_MSG_DELETE_YES", GUIEVENT_BUTTON_CLICK, 0, 0}, {"BTN_CHARNEW_CANCEL", GUIEVENT_BUTTON_CLICK, 0, 0},
    {"BTN_CHARSEL_CANCEL", GUIEVENT_BUTTON_CLICK, 0, 0}, {"BTN_CHARNEW_SEX_L", GUIEVENT_BUTTON_CLICK, 0, 0},
    {"CHK_CHARNEWVIEW_ZOOM", GUIEVENT_BUTTON_CLICK, 0, 0}, {"CHK_CHARNEWVIEW_ZOOM", GUIEVENT_BUTTON_CLICK, 0, 1},
    {"BTN_CHARNEWVIEW_L", GUIEVENT_BUTTON_CLICK, 0, 1},  {"BTN_CHARNEWVIEW_R", GUIEVENT_BUTTON_CLICK, 0, 0},
    {"BTN_MSG_ERROR_OK", GUIEVENT_BUTTON_CLICK, 0, 0},   {"", GUIEVENT_KEY_DOWN, SelectCharacter::KEY_ESC, 0},
    {"", GUIEVENT_KEY_DOWN, SelectCharacter::KEY_1, 0},  {"", GUIEVENT_KEY_DOWN, SelectCharacter::KEY_2, 0},
    {"", GUIEVENT_KEY_DOWN, SelectCharacter::KEY_3, 0},  {"", GUIEVENT_CREATE_CHARACTER, 0, 0},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    SceneFuzz::Initialize(argc, argv, "vd-select-fuzz", &s_loginListener, &s_gameListener);
    CSelectCharacter::SetSleep(NoSleep);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::TrimLog();
    if (size < 1) return 0;
    SceneFuzz::s_gui.Clear();
    g_dwSelectKeepAliveTime = 0;
    g_bSelectShowDisconnect = 1;
    CSceneBase* pScene = CSelectCharacter::Create();
    if (!pScene) return 0;
    Platform::SocketHandle feed = Platform::kNoSocket;
    if (pScene->Init() && SceneFuzz::TakeConnection(s_gameListener, &feed)) {
        SceneFuzz::Run(*pScene, feed, data, size, [](uint8_t pick, DWORD) {
            if (pick % 4 != 0) return;
            const PlayerEvent& e = kEvents[(pick / 4) % std::size(kEvents)];
            SceneFuzz::s_gui.Queue(e.name, e.code, e.p1, e.p2);
        });
    }
    g_pClient->Close();
    delete pScene;
    return 0;
}
