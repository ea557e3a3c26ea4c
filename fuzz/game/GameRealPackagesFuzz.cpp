// The game scene's frames over the installation's real GUI and World packages: what a hostile game server
// makes of the lists, windows, zones and creatures that the recording stubs of the other game fuzzer do
// not keep. Input as that fuzzer's: one control byte (bit 0 enciphers each well-formed frame's body
// first; bits 1-7 give the receive chunk length), then the bytes "received". After each chunk the scene
// runs a whole frame, as in the main loop.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Common/Component.h"
#include "Common/ComponentRef.h"
#include "Common/PackageLog.h"
#include "Platform/Socket.h"
#include "Platform/Window.h"
#include "app/Global.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzSupport.h"
#include "game/Game.h"
#include "net/Client.h"
#include "ServiceStubs.h"
#include "ZoneWorld.h"
#include "tests/support/StandInCreature.h"

namespace {

// The World makes its creatures by kind; these stand in for the client's, which need the model packages.
template <int TYPE>
class KindCreature : public support::StandInCreature {
public:
    int GetType() override { return TYPE; }
};
template <int TYPE>
IComponent* MakeKind() {
    return new KindCreature<TYPE>;
}
IComponent* MakeCamera() { return new FuzzGame::Counted<StubCamera>; }
const ComponentInfo s_aServices[] = {
    {"Character", MakeKind<CREATURE_CHARACTER>}, {"Monster", MakeKind<CREATURE_MONSTER>},
    {"NPC", MakeKind<CREATURE_NPC>},             {"Mercenary", MakeKind<CREATURE_MERCENARY>},
    {"Camera", MakeCamera},                      {nullptr, nullptr},
};

StubScene s_scene;
StubMediaPlayer s_media;
// The GUI keeps a reference of its input and gives it back when it ends: a counted one of the heap.
Input* const s_pInput = new FuzzGame::Counted<StubInput>;
ComponentRef<UInterface> s_pGui;

void NoLog(const char*) {}

bool Prepare() {
    // The packages and the data they read come from the staged installation.
    std::error_code ec;
    for (const char* name : {"GUI", "Map", "Effect", "Object", "Item", "Interface"})
        std::filesystem::create_directory_symlink(std::string(VD_STAGE) + "/" + name, name, ec);
    SetPackageLogWriter(NoLog);
    SetComponentPackageFolder(VD_STAGE "/Packages");
    for (const char* name : {"UInterface", "World"})
        if (!LoadComponentPackage(name)) return false;
    AddComponent(s_aServices);
    if (!Platform::InitVideo()) return false;
    Platform::RegisterClass(Platform::WindowClass{"fuzz", Platform::DefWindowProc, 0});
    HWND hwnd = Platform::CreateWindow("fuzz", "fuzz", WS_CAPTION, 0, 0, 800, 600);
    s_pGui.Reset(MakeComponentAs<UInterface>("UInterface"));
    if (!hwnd || !s_pGui || !s_pGui->Create(800, 600, 1) || !s_pGui->SetDevice(hwnd, s_pInput)) return false;
    g_pGUI = s_pGui;
    g_pScene = &s_scene;
    g_pInput = s_pInput;
    g_pMediaPlayer = &s_media;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-game-real-fuzz");
    if (!Prepare()) __builtin_trap();  // a fuzzer that cannot start must not pass
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::TrimLog();
    if (size < 1) return 0;
    const uint8_t control = data[0];
    const std::vector<uint8_t> bytes = FuzzSupport::Received(data, size);
    const size_t chunk = 1 + (control >> 1) * 53u;

    Platform::SocketHandle pair[2];
    if (!Platform::CreateSocketPair(pair)) return 0;
    Platform::SetSocketNonBlocking(pair[1]);
    static CClient* s_pClient = new CClient;
    g_pClient = s_pClient;
    s_pClient->Attach(pair[0]);
    g_bShowDisconnect = 1;
    g_dwGameKeepAliveTime = 0;

    CGame* pGame = static_cast<CGame*>(CGame::Create());
    if (!pGame) return 0;
    pGame->Init();
    std::string strNext;
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t n = std::min(chunk, bytes.size() - pos);
        if (Platform::SendSocket(pair[1], bytes.data() + pos, static_cast<int>(n)) <= 0) break;
        const DWORD elapsed = static_cast<DWORD>(bytes[pos]) * 50u;
        pos += n;
        if (!pGame->Update(elapsed, &strNext) || !strNext.empty()) break;
    }
    pGame->ProcessNetwork(16);
    Platform::CloseSocket(pair[1]);
    pGame->ProcessNetwork(16);
    delete pGame;
    return 0;
}
