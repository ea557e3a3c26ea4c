// "Map/land%04d.ini", which a patch may replace, through the game scene's map-settings reader: the map
// name and the area polygons it hands to the World.
#include <string>

#include "Common/Component.h"
#include "base/Global.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzSupport.h"
#include "game/Game.h"
#include "ServiceStubs.h"
#include "FuzzGame.h"

// The reader is private to the scene; the fuzzer reaches it as the tests do.
struct CGameTestAccess {
    static void LoadMapSettings(CGame& game, WORD wMapID) { game.LoadMapSettings(wMapID); }
};

namespace {

IComponent* MakeWorld() { return new FuzzGame::ZoneWorld; }
IComponent* MakeCamera() { return new FuzzGame::Counted<StubCamera>; }
const ComponentInfo s_aServices[] = {{"World", MakeWorld}, {"Camera", MakeCamera}, {nullptr, nullptr}};

FuzzGame::StubServices s_services;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-mapsettings-fuzz");
    AddComponent(s_aServices);
    s_services.Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::TrimLog();
    if (!FuzzFolder::Write(data, size, "Map/land0001.ini")) return 0;
    CGame* pGame = static_cast<CGame*>(CGame::Create());
    if (!pGame) return 0;
    pGame->Init();
    CGameTestAccess::LoadMapSettings(*pGame, 1);
    delete pGame;
    return 0;
}
