// Shared by the game scene's fuzzers: counted service stubs, a World that loads every zone, hands out the
// marker effect, takes the areas and holds the characters it is asked to make (so that the messages behind
// a world entry meet a loaded zone and a player), and one input's run of frames through a game scene.
#pragma once
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Common/Component.h"
#include "Platform/Socket.h"
#include "base/Global.h"
#include "fuzz/FuzzSupport.h"
#include "game/Game.h"
#include "net/Client.h"
#include "ServiceStubs.h"
#include "tests/support/StandInCreature.h"

namespace FuzzGame {

template <class Stub>
class Counted : public Stub {
public:
    Counted() { _ComponentReference(this); }
};

// Removals are told to the listener first, as the World's contract says.
class ZoneWorld : public Counted<StubWorld> {
public:
    ~ZoneWorld() override { RemoveAll(); }
    void SetRemoveListener(WorldRemoveListener listener, void* context) override {
        m_pfnListener = listener;
        m_pContext = context;
    }
    BOOL LoadMap(const char*, int) override {
        RemoveAll();
        return 1;
    }
    BOOL LoadIndoorMap(const char*) override {
        RemoveAll();
        return 1;
    }
    void Clear() override { RemoveAll(); }
    void AddArea(AreaRegion* region, int) override { m_vecAreas.emplace_back(region); }
    Effect* CreateEffect(const char*) override { return &m_effect; }
    void CreateCharacter(DWORD id, const InfoCharacter*) override {
        RemoveCharacter(id);
        m_mapCharacters[id] = std::make_unique<support::StandInCreature>(id);
    }
    ICreature* FindCharacter(DWORD id) override {
        const auto it = m_mapCharacters.find(id);
        return it == m_mapCharacters.end() ? nullptr : it->second.get();
    }
    void RemoveCharacter(DWORD id) override {
        const auto it = m_mapCharacters.find(id);
        if (it == m_mapCharacters.end()) return;
        Tell(it->second.get());
        m_mapCharacters.erase(it);
    }

private:
    void Tell(ICreature* pCreature) {
        WorldRemoval removal;
        removal.pCreature = pCreature;
        if (m_pfnListener) m_pfnListener(m_pContext, removal);
    }
    void RemoveAll() {
        while (!m_mapCharacters.empty()) RemoveCharacter(m_mapCharacters.begin()->first);
    }

    WorldRemoveListener m_pfnListener = nullptr;
    void* m_pContext = nullptr;
    std::map<DWORD, std::unique_ptr<support::StandInCreature>> m_mapCharacters;
    std::vector<std::unique_ptr<AreaRegion>> m_vecAreas;
    StubEffect m_effect;
};

// The services the scene reaches through globals, as stubs; a fuzzer over real packages brings its own
// GUI and input.
struct StubServices {
    StubUInterface gui;
    StubScene scene;
    StubInput input;
    StubMediaPlayer media;
    void Install(UInterface* pGui = nullptr, Input* pInput = nullptr) {
        g_pGUI = pGui ? pGui : &gui;
        g_pScene = &scene;
        g_pInput = pInput ? pInput : &input;
        g_pMediaPlayer = &media;
    }
};

// One input through a fresh game scene: one control byte (bit 0 enciphers each well-formed frame's body
// first; bits 1-7 give the receive chunk length), then the bytes "received". After each chunk the scene
// runs one whole frame with a frame time taken from the chunk.
inline int RunFrames(const uint8_t* data, size_t size) {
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

}  // namespace FuzzGame
