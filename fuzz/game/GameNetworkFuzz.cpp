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
#include "app/Global.h"
#include "Platform/Socket.h"
#include "ServiceStubs.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/StandInCreature.h"
#include "ZoneWorld.h"

namespace {

using FuzzGame::Counted;
using FuzzGame::ZoneWorld;

IComponent* MakeWorld() { return new ZoneWorld; }
IComponent* MakeCamera() { return new Counted<StubCamera>; }
const ComponentInfo s_aServices[] = {{"World", MakeWorld}, {"Camera", MakeCamera}, {nullptr, nullptr}};

StubUInterface s_gui;
StubScene s_scene;
StubInput s_input;
StubMediaPlayer s_media;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-game-fuzz");
    AddComponent(s_aServices);
    g_pGUI = &s_gui;
    g_pScene = &s_scene;
    g_pInput = &s_input;
    g_pMediaPlayer = &s_media;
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
    // Whatever is still buffered goes through one more step, and then a step of a closed connection.
    pGame->ProcessNetwork(16);
    Platform::CloseSocket(pair[1]);
    pGame->ProcessNetwork(16);
    delete pGame;
    return 0;
}
