// Monsters made and removed by the World of the staged package: the monster that asks for its own removal
// inside its update once its death motion is over, and the models given back after the world is cleared.
#include "Common/Interface/World.h"
#include "MonsterTestSupport.h"

namespace monsters_test {
namespace {

class MonsterWorldTest : public MonsterFixture {
protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        LoadMonsterTables();
        g_pScene = &m_scene;
        m_pWorld = MakeComponentAs<World>("World");
        ASSERT_NE(m_pWorld, nullptr);
        m_log.Clear();
    }
    void TearDown() override {
        if (m_pWorld) m_pWorld->Release();
        m_pWorld = nullptr;
        MonsterFixture::TearDown();
    }
    CMonster* MakeMonster(WORD id, WORD type = 1) {
        MonsterCreateInfo info;
        info.wType = type;
        info.x = 3;
        info.y = 4;
        info.btSpeed = 10;
        info.btBattleSpeed = 20;
        m_pWorld->CreateMonster(id, &info);
        return static_cast<CMonster*>(m_pWorld->FindMonster(id));
    }

    TextScene m_scene;
    World* m_pWorld = nullptr;
};

TEST_F(MonsterWorldTest, AMonsterIsRemovedAfterTheUpdateThatEndsItsDeathMotion) {
    CMonster* dying = MakeMonster(7);
    ASSERT_NE(dying, nullptr);
    ASSERT_NE(MakeMonster(8), nullptr);
    RecordingICreature attacker(support::Calls(), "attacker.");
    attacker.Returns("GetId", 12);
    dying->AddAttacker(&attacker);
    g_pPickMonster = dying;
    dying->Die();
    int frames = 0;
    while (m_pWorld->FindMonster(7) && frames < 100) {
        m_pWorld->Update(100);
        ++frames;
    }
    EXPECT_EQ(frames, 8);  // the 800 ms death motion
    EXPECT_EQ(m_pWorld->FindMonster(7), nullptr);
    // Its end ran, and after its own update: the pick is cleared and the attacker forgets it.
    EXPECT_EQ(g_pPickMonster, nullptr);
    EXPECT_EQ(m_log.Count("attacker.RemoveTarget(ptr)"), 1u);
    EXPECT_NE(m_pWorld->FindMonster(8), nullptr);
    m_pWorld->Update(100);
    EXPECT_EQ(m_log.Count("attacker.RemoveTarget(ptr)"), 1u);
}

TEST_F(MonsterWorldTest, ModelsAreGivenBackOnceTheWorldHoldsNoMonster) {
    ASSERT_NE(MakeMonster(1), nullptr);
    ASSERT_NE(MakeMonster(2, 2), nullptr);
    m_pWorld->Update(16);
    EXPECT_EQ(g_made.models.live, 2);
    m_pWorld->Clear();
    EXPECT_EQ(m_pWorld->FindMonster(1), nullptr);
    EXPECT_EQ(g_made.shadowsLive, 0);
    ReleaseMonsterModels();
    EXPECT_EQ(g_made.models.live, 0);
    // A failed full load takes the monsters away too, before their models go.
    ASSERT_NE(MakeMonster(3), nullptr);
    EXPECT_EQ(m_pWorld->LoadMap("land9999", 0), 0);
    EXPECT_EQ(m_pWorld->FindMonster(3), nullptr);
    ReleaseMonsterModels();
    EXPECT_EQ(g_made.models.live, 0);
}

}  // namespace
}  // namespace monsters_test
