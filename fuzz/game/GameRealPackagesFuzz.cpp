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
#include "base/Global.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzSupport.h"
#include "game/Game.h"
#include "net/Client.h"
#include "ServiceStubs.h"
#include "FuzzGame.h"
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

FuzzGame::StubServices s_services;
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
    s_services.Install(s_pGui, s_pInput);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-game-real-fuzz");
    if (!Prepare()) __builtin_trap();  // a fuzzer that cannot start must not pass
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzGame::RunFrames(data, size); }
