// Helpers of the creature tests: a private current folder (the error log and data files live there), a
// test creature registered under the creature kinds, an item catalogue of ten weapons, and a fixture
// with a fresh World of the staged package.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Common/Component.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/World.h"
#include "base/Global.h"
#include "creatures/Creature.h"
#include "support/ErrLog.h"
#include "support/CreatureKinds.h"
#include "support/Folders.h"
#include "support/Stubs.h"

namespace creatures_test {

using support::StageFolder;

// The private current folder of a creature test (the error log and data files live there).
class CreatureFolder : public support::WorkFolder {
public:
    CreatureFolder() : WorkFolder("vd-creatures") {}
    // Lines of the error log whose text (after the bracketed prefixes) is exactly text.
    int CountAssert(const std::string& text) const { return support::CountLogText(ErrLog(), text); }
};

// What the test creatures did, in order: "init 2:7", "update 2:7", "render 2:7", "overlay 2:7",
// "flush 2:7", "endmagic 2:7 #3", "removemagic 2:7 #3", "destroy 2:7". Cleared by each fixture.
inline std::vector<std::string> g_vecEvents;

inline std::string EventName(const char* what, int type, DWORD id) {
    return std::string(what) + " " + std::to_string(type) + ":" + std::to_string(id);
}

// A creature kind for the tests: the base creature with the slots it leaves open filled in, and its
// life recorded.
class CTestCreature : public CCreature {
public:
    explicit CTestCreature(int nType) : m_nType(nType) {}
    ~CTestCreature() override;

    BOOL Init(World* pWorld, DWORD dwID, const void* pData) override;
    BOOL ChangeEquipment(WORD wItemID, BOOL bOn) override {
        m_wLastEquipment = wItemID;
        return 1;
    }
    BOOL Update(DWORD dwElapsedMs) override;
    void Render() override;
    void RenderOverlay() override;
    int GetType() override { return m_nType; }
    BOOL WalkTo(const Vector3* pPos) override { return 1; }
    void SetMercenary(ICreature* pCreature) override {}
    int GetBodyType() override { return 0; }
    void SetState(int nState) override {
        m_vecStates.push_back(nState);
        CCreature::SetState(nState);
    }
    void FlushHits() override {
        ++m_nFlushes;
        g_vecEvents.push_back(EventName("flush", m_nType, m_dwID));
    }
    void EndMagic(DWORD dwMagicID) override {
        g_vecEvents.push_back(EventName("endmagic", m_nType, m_dwID) + " #" + std::to_string(dwMagicID));
        CCreature::EndMagic(dwMagicID);
    }
    void RemoveMagicEffect(DWORD dwMagicID) override {
        g_vecEvents.push_back(EventName("removemagic", m_nType, m_dwID) + " #" + std::to_string(dwMagicID));
        CCreature::RemoveMagicEffect(dwMagicID);
    }
    BOOL HitTest(const Vector3* pOrigin, const Vector3* pDir) override;

    // The base's fields, open to the tests.
    using CCreature::m_bDrawMode;
    using CCreature::m_bMagicReady;
    using CCreature::m_bTransparent;
    using CCreature::m_bVisible;
    using CCreature::m_dwColor;
    using CCreature::m_dwMarkColor;
    using CCreature::m_dwMotionTime;
    using CCreature::m_bMotionEffect;
    using CCreature::m_fSpeed;
    using CCreature::m_bTargetMark;
    using CCreature::m_mapMagic;
    using CCreature::m_mapMagicEffect;
    using CCreature::m_nWeaponClass;
    using CCreature::m_pMarkEffect;
    using CCreature::m_pRectangle;
    using CCreature::m_pScene;
    using CCreature::m_pVehicle;
    using CCreature::m_pWorld;
    using CCreature::m_strName;
    using CCreature::m_vPosition;
    using CCreature::m_dwID;

    int m_nType;
    std::vector<int> m_vecStates;
    std::vector<unsigned char> m_vecRecord;  // what Init was given
    const void* m_pRecordGiven = nullptr;
    WORD m_wLastEquipment = 0;
    int m_nFlushes = 0;
    int m_nUpdates = 0;
    bool m_bInUpdate = false;
    bool m_bHit = false;  // what HitTest answers
};

// Called by every test creature's Update; its result is Update's (1 when unset).
inline std::function<BOOL(CTestCreature&, DWORD)> g_onUpdate;
// Init's result for the next creatures.
inline BOOL g_bInitResult = 1;
// Set when a test creature is destroyed while its Update runs.
inline bool g_bDestroyedInUpdate = false;


inline CTestCreature::~CTestCreature() {
    if (m_bInUpdate) g_bDestroyedInUpdate = true;
    g_vecEvents.push_back(EventName("destroy", m_nType, m_dwID));
}

inline BOOL CTestCreature::Init(World* pWorld, DWORD dwID, const void* pData) {
    CCreature::Init(pWorld, dwID, pData);
    m_dwID = dwID;
    m_pRecordGiven = pData;
    g_vecEvents.push_back(EventName("init", m_nType, dwID));
    return g_bInitResult;
}

inline BOOL CTestCreature::Update(DWORD dwElapsedMs) {
    ++m_nUpdates;
    g_vecEvents.push_back(EventName("update", m_nType, m_dwID));
    m_bInUpdate = true;
    const BOOL result = g_onUpdate ? g_onUpdate(*this, dwElapsedMs) : 1;
    m_bInUpdate = false;
    return result;
}

inline void CTestCreature::Render() { g_vecEvents.push_back(EventName("render", m_nType, m_dwID)); }
inline void CTestCreature::RenderOverlay() { g_vecEvents.push_back(EventName("overlay", m_nType, m_dwID)); }
inline BOOL CTestCreature::HitTest(const Vector3* pOrigin, const Vector3* pDir) { return m_bHit ? 1 : 0; }

inline const ComponentInfo* const g_aTestCreatureKinds = support::TestCreatureKinds<CTestCreature>::list;
inline CTestCreature* AsTest(ICreature* creature) { return support::TestCreatureKinds<CTestCreature>::As(creature); }

// An item catalogue whose item i is a weapon of kind i (items 0 to 9).
class CTestItemInfoMgr : public StubItemInfoMgr {
public:
    CTestItemInfoMgr() {
        _ComponentReference(this);
        for (WORD i = 0; i < 10; ++i) {
            m_aData[i] = ItemData{};
            m_aData[i].m_wID = i;
            m_aData[i].m_wKind = i;
        }
    }
    const ItemData* GetItemData(DWORD id) override { return id < 10 ? &m_aData[id] : nullptr; }

private:
    ItemData m_aData[10];
};
inline IComponent* MakeTestItemInfoMgr() { return new CTestItemInfoMgr; }
inline const ComponentInfo g_aTestItemInfoMgr[] = {{"ItemInfoMgr", MakeTestItemInfoMgr}, {nullptr, nullptr}};

// The creature kinds registered, a fresh World and g_pScene, the shared events cleared, the current
// folder private; all of it undone at the end.
class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_vecEvents.clear();
        g_onUpdate = nullptr;
        g_bInitResult = 1;
        g_bDestroyedInUpdate = false;
        AddComponent(g_aTestCreatureKinds);
        g_pScene = MakeComponentAs<Scene>("Scene");
        ASSERT_NE(g_pScene, nullptr);
        m_pWorld = MakeComponentAs<World>("World");
        ASSERT_NE(m_pWorld, nullptr);
    }
    void TearDown() override {
        if (m_pWorld) m_pWorld->Release();
        m_pWorld = nullptr;
        if (g_pScene) g_pScene->Release();
        g_pScene = nullptr;
        RemoveComponent(g_aTestCreatureKinds);
        g_onUpdate = nullptr;
        g_pPlayer = nullptr;
        g_pHelper = nullptr;
        g_pPickCharacter = g_pPickMonster = g_pPickNPC = nullptr;
        g_pPickItem = nullptr;
        g_pFuncEntity = nullptr;
        g_btTargetType = 0;
        g_dwTargetID = 0;
    }

    CTestCreature* MakeCharacter(DWORD id, const char* name = "") {
        InfoCharacter info;
        std::snprintf(info.szName, sizeof info.szName, "%s", name);
        m_pWorld->CreateCharacter(id, &info);
        return AsTest(m_pWorld->FindCharacter(id));
    }
    CTestCreature* MakeMonster(WORD id) {
        MonsterCreateInfo info;
        info.wType = 1;
        m_pWorld->CreateMonster(id, &info);
        return AsTest(m_pWorld->FindMonster(id));
    }
    // A monster 30 units away, which a missile reaches in two seconds.
    CTestCreature* MakeFarMonster(WORD id) {
        CTestCreature* monster = MakeMonster(id);
        const Vector3 far(30, 0, 0);
        if (monster) monster->SetPosition(&far);
        return monster;
    }
    int CountEvents(const std::string& event) const {
        int count = 0;
        for (const std::string& e : g_vecEvents) count += e == event;
        return count;
    }
    // The position of the first event of that name, -1 when absent.
    int EventIndex(const std::string& event) const {
        for (size_t i = 0; i < g_vecEvents.size(); ++i)
            if (g_vecEvents[i] == event) return static_cast<int>(i);
        return -1;
    }

    CreatureFolder m_dir;
    World* m_pWorld = nullptr;
};

}  // namespace creatures_test
