// Shared by the game scene's fuzzers: counted service stubs and a World that loads every zone, hands out
// the marker effect, takes the areas and holds the characters it is asked to make, so that the messages
// behind a world entry meet a loaded zone and a player.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "Common/Component.h"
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

}  // namespace FuzzGame
