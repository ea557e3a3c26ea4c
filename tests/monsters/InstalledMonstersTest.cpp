// The installation's monsters as the makers staged them: every type of "Monster/MobInfo.dat" has its model,
// which the staged "Model" reads, and its motions in the monster motion table, whose animations it plays;
// and each lives and dies in the staged World with the staged components.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Common/Component.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/World.h"
#include "MonsterTestSupport.h"
#include "data/MobInfo.h"
#include "data/MonsterState.h"
#include "support/ErrLog.h"
#include "support/Folders.h"

namespace monsters_test {
namespace {

TEST(InstalledMonsters, EveryTypeHasItsModelAndItsMotions) {
    support::WorkFolder folder("vd-monsters-installed");
    ASSERT_TRUE(support::LinkStageData(folder.Path(), {"Monster"}));
    MobInfoTable table;
    ASSERT_EQ(ReadMobInfoFile(MOB_INFO_FILE, table), MOB_INFO_READ);
    ASSERT_GE(table.size(), 2u);
    auto motions = std::make_unique<CMonsterState>();
    ASSERT_EQ(motions->Load("Monster/monster.pkz"), 1);
    for (const auto& [wType, info] : table) {
        SCOPED_TRACE(info.szName);
        Model* model = MakeComponentAs<Model>("Model");
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->Load("Monster", (std::string(info.szModel) + ".mod").c_str()), 1);
        const MonsterMotion* motion = motions->GetMonsterMotion(wType);
        ASSERT_NE(motion, nullptr);
        // Standing and moving in peace, attacking and dying in battle (a monster always fights in the battle
        // group; a missing item keeps the motion before it).
        for (int state : {0, 1}) EXPECT_NE(motion->aGroup[0].aItem[state].dwAnimation, 0u) << state;
        EXPECT_NE(motion->aGroup[1].aItem[8].dwAnimation, 0u);
        const MonsterMotionItem& attack = motion->aGroup[1].aItem[2];
        ASSERT_NE(attack.dwAnimation, 0u);
        const AnimRecord record{attack.dwStartFrame, attack.dwEndFrame, attack.dwEndFrame - attack.dwStartFrame + 1,
                                attack.dwAnimation};
        model->SetAnimation(&record);
        EXPECT_GT(model->GetAnimationLength(), 0u);
        model->Release();
    }
    EXPECT_EQ(folder.ErrLog(), "");
}

TEST(InstalledMonsters, EachTypeLivesAndDiesInTheStagedWorld) {
    support::WorkFolder folder("vd-monsters-installed");
    ASSERT_TRUE(support::LinkStageData(folder.Path(), {"Monster", "Effect"}));
    const ComponentInfo kinds[] = {{"Monster", CMonster::Create}, {nullptr, nullptr}};
    AddComponent(kinds);
    g_pMonsterState = new CMonsterState;
    ASSERT_EQ(g_pMonsterState->Load("Monster/monster.pkz"), 1);
    TextScene scene;
    g_pScene = &scene;
    World* world = MakeComponentAs<World>("World");
    ASSERT_NE(world, nullptr);
    for (WORD type : {1, 2}) {
        SCOPED_TRACE(type);
        MonsterCreateInfo info;
        info.wType = type;
        info.x = 5;
        info.y = 6;
        info.btSpeed = 20;
        info.btBattleSpeed = 30;
        world->CreateMonster(type, &info);
        ICreature* monster = world->FindMonster(type);
        ASSERT_NE(monster, nullptr) << folder.ErrLog();
        const Vector3 goal(5.0f, 9.0f, 0.0f);
        monster->MoveTo(&goal);
        for (int i = 0; i < 10; ++i) world->Update(100);
        monster->Die();
        int frames = 0;
        while (world->FindMonster(type) && frames < 200) {
            world->Update(33);
            ++frames;
        }
        EXPECT_LT(frames, 200);
    }
    world->Release();
    ReleaseMonsterModels();
    CMonster::GetMobInfoTable().clear();
    delete std::exchange(g_pMonsterState, nullptr);
    g_pScene = nullptr;
    RemoveComponent(kinds);
    EXPECT_EQ(g_pMonsterShadow, nullptr);
    EXPECT_EQ(folder.ErrLog(), "");
}

}  // namespace
}  // namespace monsters_test
