// The game scene over the real World package and the installation's zones, whose creatures are made as
// Creature: the fixture of the tests that enter the installed town.
#pragma once
#include <memory>

#include "GameTestSupport.h"
#include "support/CreatureKinds.h"
#include "support/Packages.h"

namespace game_test {

// A creature of the World package's making: a character stands at the middle of its record's cell, an NPC
// where PlaceNpc puts it (nowhere in particular unless a test says).
class StagedCreature : public StubICreature {
public:
    explicit StagedCreature(int type) : m_nType(type) { _ComponentReference(this); }
    BOOL Init(World*, DWORD id, const void* record) override {
        m_dwID = id;
        if (!record) return 1;
        if (m_nType == CREATURE_NPC) {
            PlaceNpc(*static_cast<const NpcCreateInfo*>(record));
        } else if (m_nType == CREATURE_CHARACTER) {
            const auto& info = *static_cast<const InfoCharacter*>(record);
            m_vPosition = Vector3(static_cast<float>(info.nX) + 0.5f, static_cast<float>(info.nY) + 0.5f, 0.0f);
        }
        return 1;
    }
    DWORD GetId() override { return m_dwID; }
    int GetType() override { return m_nType; }
    Vector3 GetPosition() override { return m_vPosition; }

protected:
    virtual void PlaceNpc(const NpcCreateInfo&) {}
    Vector3 m_vPosition;

private:
    int m_nType;
    DWORD m_dwID = 0;
};

template <class Creature>
class InstalledTownFixture : public ZoneFixture {
protected:
    using Kinds = support::TestCreatureKinds<Creature>;

    void SetUp() override {
        GameFixture::SetUp();
        // Registered after the fixture's World double, so that it shadows it.
        m_pWorldPackage = std::make_unique<support::PackageScope>("World");
        ASSERT_TRUE(m_pWorldPackage->Loaded());
        ASSERT_TRUE(support::LinkStageData(m_folder->Path(), {"Map", "Effect", "Object"}));
        AddComponent(Kinds::list);
        g_pdwMyHP = m_adwHP;
        ASSERT_NE(MakeGame(), nullptr);
    }
    void TearDown() override {
        EndGame();
        RemoveComponent(Kinds::list);
        GameFixture::TearDown();
        m_pWorldPackage.reset();
    }

    std::unique_ptr<support::PackageScope> m_pWorldPackage;
};

}  // namespace game_test
