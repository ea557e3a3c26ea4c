// The World of the staged package with test creatures of every kind, a private current folder for its
// data files (zones, effects, the unit shape), and a scene whose pick ray the tests choose.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Common/Component.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/World.h"
#include "GltfWriter.h"
#include "support/CreatureKinds.h"
#include "support/Folders.h"
#include "support/Packages.h"
#include "support/Stubs.h"

namespace world_test {

// What the test creatures did, in order: "init 2:7", "update 2:7", "render 2:7", "overlay 2:7",
// "flush 2:7", "endmagic 2:7 #3", "removemagic 2:7 #3", "destroy 2:7".
inline std::vector<std::string> g_events;

inline std::string EventName(const char* what, int type, DWORD id) {
    return std::string(what) + " " + std::to_string(type) + ":" + std::to_string(id);
}

class TestCreature;
// Called from every test creature's Update; its result is Update's (1 when unset).
inline std::function<BOOL(TestCreature&, DWORD)> g_onUpdate;
inline BOOL g_initResult = 1;
inline bool g_destroyedInUpdate = false;

// A creature that records its life, stands where its record puts it and keeps its magics as the
// client's creatures do (ending what it still holds when it ends).
class TestCreature : public StubICreature {
public:
    explicit TestCreature(int type) : m_nType(type) { _ComponentReference(this); }
    ~TestCreature() override {
        if (m_bInUpdate) g_destroyedInUpdate = true;
        for (auto& [id, magic] : m_mapMagic) magic->End();
        for (auto& [id, magic] : m_mapMagicEffect) magic->Remove();
        g_events.push_back(EventName("destroy", m_nType, m_dwID));
    }

    BOOL Init(World* world, DWORD id, const void* record) override {
        m_pWorld = world;
        m_dwID = id;
        m_pRecordGiven = record;
        if (record && m_nType == CREATURE_CHARACTER) {
            const auto* info = static_cast<const InfoCharacter*>(record);
            m_vPosition = Vector3(static_cast<float>(info->nX) + 0.5f, static_cast<float>(info->nY) + 0.5f, 0.0f);
        } else if (record && m_nType == CREATURE_MONSTER) {
            const auto* info = static_cast<const MonsterCreateInfo*>(record);
            m_vPosition = Vector3(static_cast<float>(info->x) + 0.5f, static_cast<float>(info->y) + 0.5f, 0.0f);
        } else if (record && m_nType == CREATURE_NPC) {
            const auto* info = static_cast<const NpcCreateInfo*>(record);
            m_vPosition = Vector3(info->x, info->y, info->z);
            m_fFacing = info->fFacing;
        } else if (record && m_nType == CREATURE_MERCENARY) {
            const auto* info = static_cast<const MercenaryCreateInfo*>(record);
            m_vPosition = Vector3(static_cast<float>(info->x) + 0.5f, static_cast<float>(info->y) + 0.5f, 0.0f);
            m_wType = info->wType;
            m_pOwner = world->FindCharacter(id);
        }
        g_events.push_back(EventName("init", m_nType, id));
        return g_initResult;
    }
    BOOL Update(DWORD elapsed) override {
        g_events.push_back(EventName("update", m_nType, m_dwID));
        m_bInUpdate = true;
        const BOOL result = g_onUpdate ? g_onUpdate(*this, elapsed) : 1;
        m_bInUpdate = false;
        return result;
    }
    void Render() override { g_events.push_back(EventName("render", m_nType, m_dwID)); }
    void RenderOverlay() override { g_events.push_back(EventName("overlay", m_nType, m_dwID)); }
    BOOL HitTest(const Vector3*, const Vector3*) override { return m_bHit ? 1 : 0; }
    BOOL ChangeEquipment(WORD item, BOOL) override {
        m_wEquipment = item;
        if (m_onEquip) m_onEquip();
        return 1;
    }
    void SetPosition(const Vector3* p) override {
        if (p) m_vPosition = *p;
    }
    Vector3 GetPosition() override { return m_vPosition; }
    Quaternion GetRotation() override { return Quaternion::Identity(); }
    int GetType() override { return m_nType; }
    DWORD GetId() override { return m_dwID; }
    void SetState(int state) override { m_nState = state; }
    int GetState() override { return m_nState; }
    void FlushHits() override {
        ++m_nFlushes;
        g_events.push_back(EventName("flush", m_nType, m_dwID));
    }
    void AddMagic(Magic* magic) override { m_mapMagic.emplace(magic->GetId(), magic); }
    void EndMagic(DWORD id) override {
        g_events.push_back(EventName("endmagic", m_nType, m_dwID) + " #" + std::to_string(id));
        auto it = m_mapMagic.find(id);
        if (it == m_mapMagic.end()) return;
        it->second->End();
        m_mapMagic.erase(it);
    }
    void AddMagicEffect(Magic* magic) override { m_mapMagicEffect.emplace(magic->GetId(), magic); }
    void RemoveMagicEffect(DWORD id) override {
        g_events.push_back(EventName("removemagic", m_nType, m_dwID) + " #" + std::to_string(id));
        auto it = m_mapMagicEffect.find(id);
        if (it == m_mapMagicEffect.end()) return;
        it->second->Remove();
        m_mapMagicEffect.erase(it);
    }

    World* m_pWorld = nullptr;
    const void* m_pRecordGiven = nullptr;  // what Init was given
    int m_nType;
    DWORD m_dwID = 0;
    Vector3 m_vPosition;
    float m_fFacing = 0.0f;
    WORD m_wType = 0;
    ICreature* m_pOwner = nullptr;
    int m_nState = CREATURE_STAND;
    bool m_bHit = false;
    bool m_bInUpdate = false;
    int m_nFlushes = 0;
    WORD m_wEquipment = 0;
    std::function<void()> m_onEquip;
    std::map<DWORD, Magic*> m_mapMagic, m_mapMagicEffect;
};

inline const ComponentInfo* const g_aTestCreatureKinds = support::TestCreatureKinds<TestCreature>::list;
inline TestCreature* AsTest(ICreature* creature) { return support::TestCreatureKinds<TestCreature>::As(creature); }

// Records every removal notice, checking that the creature is still alive when it is told.
struct RemovalLog {
    std::vector<std::string> creatures;
    std::vector<DWORD> items;
    int entities = 0;
    int doors = 0;
    static void Listen(void* context, const WorldRemoval& removal) {
        auto* log = static_cast<RemovalLog*>(context);
        if (removal.pCreature) {
            TestCreature* creature = AsTest(removal.pCreature);
            log->creatures.push_back(EventName("removed", creature->GetType(), creature->GetId()));
            g_events.push_back(log->creatures.back());
        }
        if (removal.pItem) log->items.push_back(removal.pItem->GetId());
        if (removal.pEntity) ++log->entities;
        if (removal.pDoor) ++log->doors;
    }
};

// A scene that gives the pick ray the test sets, counts the texts drawn and keeps the background set.
class PickScene : public StubScene {
public:
    PickScene() { _ComponentReference(this); }
    void GetPickRay(int, int, Vector3* origin, Vector3* direction) override {
        *origin = m_vOrigin;
        *direction = m_vDirection;
    }
    // Everything in front of the camera lands in the middle of the screen.
    Vector3 WorldToScreen(const Vector3&) override { return Vector3(400.0f, 300.0f, 0.5f); }
    void DrawText(int, int, DWORD, const char* text) override { m_vecTexts.push_back(text); }
    const Matrix4& GetViewMatrix() override { return m_matView; }
    void SetShadowMatrix(const Matrix4& shadow) override { m_matShadow = shadow; }
    void SetBackground(DWORD colour) override { m_dwBackground = colour; }

    Vector3 m_vOrigin, m_vDirection{0.0f, 0.0f, -1.0f};
    DWORD m_dwBackground = 0xDEADBEEF;  // none set
    Matrix4 m_matView, m_matShadow;
    std::vector<std::string> m_vecTexts;
};

// The unit shape the World draws its ground and effects with.
inline const std::string UNIT_SHAPE = gltf::BoxFile({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});

// The creature kinds registered, a fresh World bound to a PickScene, the events cleared and the current
// folder private; all of it undone at the end.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_onUpdate = nullptr;
        g_initResult = 1;
        g_destroyedInUpdate = false;
        AddComponent(g_aTestCreatureKinds);
        m_pWorld = MakeComponentAs<World>("World");
        ASSERT_NE(m_pWorld, nullptr);
        m_pWorld->Init(&m_scene, nullptr);
    }
    void TearDown() override {
        if (m_pWorld) m_pWorld->Release();
        m_pWorld = nullptr;
        RemoveComponent(g_aTestCreatureKinds);
        g_onUpdate = nullptr;
    }

    // Writes the zone "Map/<name>.map" and loads it fully.
    bool LoadZone(const std::string& name, const std::string& text) {
        m_dir.Write("Map/" + name + ".map", text);
        return m_pWorld->LoadMap(name.c_str(), 0) == 1;
    }
    TestCreature* MakeCharacter(DWORD id, int x = 0, int y = 0) {
        InfoCharacter info;
        info.nX = x;
        info.nY = y;
        m_pWorld->CreateCharacter(id, &info);
        return AsTest(m_pWorld->FindCharacter(id));
    }
    TestCreature* MakeMonster(WORD id, int x = 0, int y = 0) {
        MonsterCreateInfo info;
        info.wType = 1;
        info.x = x;
        info.y = y;
        m_pWorld->CreateMonster(id, &info);
        return AsTest(m_pWorld->FindMonster(id));
    }
    int CountEvents(const std::string& event) const {
        int count = 0;
        for (const std::string& e : g_events) count += e == event;
        return count;
    }
    int EventIndex(const std::string& event) const {
        for (size_t i = 0; i < g_events.size(); ++i)
            if (g_events[i] == event) return static_cast<int>(i);
        return -1;
    }

    support::WorkFolder m_dir{"vd-world"};
    PickScene m_scene;
    World* m_pWorld = nullptr;
};

}  // namespace world_test
