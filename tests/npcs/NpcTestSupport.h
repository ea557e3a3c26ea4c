// Helpers of the NPC and mercenary tests: counted models and shadows whose answers the test sets, a scene
// that puts every point at one screen spot, a World whose owner look-up the test sets, and a fixture that
// registers them, lends the scene and the GUI, and checks that the caches and GlobalMemory are empty at
// the end.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Component.h"
#include "Common/GlobalMemory.h"
#include "Common/Interface/World.h"
#include "base/Global.h"
#include "creatures/Creature.h"
#include "support/CallLog.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "support/CreatureDoubles.h"
#include "support/Recorders.h"
#include "support/StandInCreature.h"

namespace npcs_test {

// What the made components answer and how many live.
struct Made {
    support::ModelCount models;
    int shadowsLive = 0;
    BOOL visible = 1;
    BOOL rayHits = 0;
    float height = 1.5f;  // the model's bound box y
    DWORD animationLength = 1000;
    BOOL shadowInit = 1;
    BOOL projected = 0;
    Matrix4 lastShadowMatrix;
};
inline Made g_made;

class NpcModel : public support::CountedModel<> {
public:
    NpcModel() : CountedModel(g_made.models) {}
    BOOL IsVisible() override {
        RecordingModel::IsVisible();
        return g_made.visible;
    }
    BOOL IntersectRay(const Vector3* origin, const Vector3* direction, int flag) override {
        RecordingModel::IntersectRay(origin, direction, flag);
        return g_made.rayHits;
    }
    Vector3 GetBoundBox() override {
        RecordingModel::GetBoundBox();
        return {1.0f, g_made.height, 1.0f};
    }
    DWORD GetAnimationLength() override {
        RecordingModel::GetAnimationLength();
        return g_made.animationLength;
    }
};

class CountedShadow : public support::CountedShadow {
public:
    CountedShadow() : support::CountedShadow(g_made.shadowsLive) {}
    BOOL Init(int option) override {
        RecordingShadow::Init(option);
        return g_made.shadowInit;
    }
    BOOL IsProjected() override {
        RecordingShadow::IsProjected();
        return g_made.projected;
    }
    void Render(const Matrix4& matrix) override {
        RecordingShadow::Render(matrix);
        g_made.lastShadowMatrix = matrix;
    }
};

class Emitter : public RecordingSoundObject3D {
public:
    Emitter() : RecordingSoundObject3D(support::Calls(), "sound.") { _ComponentReference(this); }
};


inline IComponent* MakeModel() { return new NpcModel; }
inline IComponent* MakeShadow() { return new CountedShadow; }
inline IComponent* MakeSound() { return new Emitter; }
inline IComponent* MakeRectangle() { return new support::OwnedRectangle; }

// Every point lands at (400.7, 300.6) on the screen.
class TextScene : public support::TextScene {
public:
    TextScene() : support::TextScene({400.7f, 300.6f, 0.0f}) {}
};

// A character that records being told of its mercenary.
class OwnerCharacter : public support::StandInCreature {
public:
    explicit OwnerCharacter(DWORD id, Vector3 position) : StandInCreature(id) { m_vPosition = position; }
    void SetMercenary(ICreature* pCreature) override { m_pMercenary = pCreature; }
    void Place(const Vector3& position) { m_vPosition = position; }
    ICreature* m_pMercenary = nullptr;
};

struct Releaser {
    void operator()(ICreature* p) const { p->Release(); }
};
using CreaturePtr = std::unique_ptr<ICreature, Releaser>;

class NpcFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_nBlocks = GlobalMemory.GetLiveBlocks();
        g_made = Made{};
        AddComponent(m_kinds);
        m_world.Returns("GetHeight", 2.5f);
        m_world.Returns<Terrain*>("GetTerrain", &m_terrain);
        g_pScene = &m_scene;
        g_pGUI = &m_gui;
        m_log.Clear();
        m_log.RecordDefault();
    }
    void TearDown() override {
        m_creatures.clear();
        RemoveComponent(m_kinds);
        EXPECT_EQ(g_made.models.live, 0);
        EXPECT_EQ(g_made.shadowsLive, 0);
        g_pScene = nullptr;
        g_pGUI = nullptr;
        g_pPickNPC = nullptr;
        EXPECT_EQ(GlobalMemory.GetLiveBlocks(), m_nBlocks);
    }
    // Takes ownership; null stays null.
    template <class T>
    T* Keep(T* pCreature) {
        if (pCreature) m_creatures.emplace_back(pCreature);
        return pCreature;
    }
    void Remove(ICreature* pCreature) {
        std::erase_if(m_creatures, [&](const CreaturePtr& p) { return p.get() == pCreature; });
    }
    int CountAssert(const std::string& text) const { return support::CountLogText(m_folder.ErrLog(), text); }

    const ComponentInfo m_kinds[5] = {{"Model", MakeModel},
                                      {"SoundObject3D", MakeSound},
                                      {"Shadow", MakeShadow},
                                      {"Rectangle", MakeRectangle},
                                      {nullptr, nullptr}};
    support::WorkFolder m_folder{"vd-npcs"};
    support::CallLog& m_log = support::Calls();
    RecordingWorld m_world{support::Calls(), "world."};
    RecordingTerrain m_terrain{support::Calls(), "terrain."};
    RecordingUInterface m_gui{support::Calls(), "gui."};
    TextScene m_scene;
    std::vector<CreaturePtr> m_creatures;
    size_t m_nBlocks = 0;
};

}  // namespace npcs_test
