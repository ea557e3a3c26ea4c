// The game scene's frames over arbitrary bytes from the game server: receive, keep-alive, the lost
// connection's box and the dispatch of every complete frame through the 266-entry table.
//
// Input: one control byte, then the bytes "received". Control bit 0 enciphers each well-formed frame's
// body first, so that the handlers read the fuzzer's own plain fields; bits 1-7 give the receive chunk
// length. After each chunk the scene runs one whole frame with a frame time taken from the chunk, so the
// keep-alive, zone-less drawing and event steps run too. A world entry loads its zone in the World
// double, so that the messages after it meet a zone and a player (the seeds "world_*" begin with one).
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/Client.h"
#include "Common/Component.h"
#include "game/Game.h"
#include "base/Global.h"
#include "Platform/Socket.h"
#include "ServiceStubs.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/StandInCreature.h"
#include "FuzzGame.h"

namespace {

using FuzzGame::Counted;
using FuzzGame::ZoneWorld;

IComponent* MakeWorld() { return new ZoneWorld; }
IComponent* MakeCamera() { return new Counted<StubCamera>; }
const ComponentInfo s_aServices[] = {{"World", MakeWorld}, {"Camera", MakeCamera}, {nullptr, nullptr}};

FuzzGame::StubServices s_services;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-game-fuzz");
    AddComponent(s_aServices);
    s_services.Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzGame::RunFrames(data, size); }
