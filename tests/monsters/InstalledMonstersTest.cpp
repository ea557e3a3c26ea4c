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
#include "creatures/MonsterAction.h"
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
        // Every motion the monster asks for, in both groups: it attacks in the battle group and then stands,
        // chases and dies in it; a missing item would keep the motion before it (a wolf frozen in its bite).
        for (int group : {0, 1})
            for (WORD state : {MONSTER_ACTION_STAND, MONSTER_ACTION_MOVE, MONSTER_ACTION_ATTACK, MONSTER_ACTION_DIE}) {
                const MonsterMotionItem& item = motion->aGroup[group].aItem[state];
                EXPECT_NE(item.dwAnimation, 0u) << "group " << group << " state " << state;
                EXPECT_GT(item.dwEndFrame, item.dwStartFrame) << "group " << group << " state " << state;
                if (!item.dwAnimation) continue;
                const AnimRecord record{item.dwStartFrame, item.dwEndFrame, item.dwEndFrame - item.dwStartFrame + 1,
                                        item.dwAnimation};
                model->SetAnimation(&record);
                EXPECT_GT(model->GetAnimationLength(), 0u) << "group " << group << " state " << state;
            }
        model->Release();
    }
    EXPECT_EQ(folder.ErrLog(), "");
}

// After its bite a monster chases and stands in the battle group: with the motions of that group, not
// frozen in the last frame of the bite.
TEST(InstalledMonsters, AfterItsBiteEachTypeChasesAndStandsWithItsOwnMotions) {
    support::WorkFolder folder("vd-monsters-installed");
    ASSERT_TRUE(support::LinkStageData(folder.Path(), {"Monster"}));
    MobInfoTable table;
    ASSERT_EQ(ReadMobInfoFile(MOB_INFO_FILE, table), MOB_INFO_READ);
    g_pMonsterState = new CMonsterState;
    ASSERT_EQ(g_pMonsterState->Load("Monster/monster.pkz"), 1);
    for (const auto& [wType, info] : table) {
        SCOPED_TRACE(info.szName);
        Model* model = MakeComponentAs<Model>("Model");
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->Load("Monster", (std::string(info.szModel) + ".mod").c_str()), 1);
        RecordingICreature self{support::Calls(), "self."};
        self.Returns("GetId", 3);
        {
            CMonsterAction action;
            action.Init(model, &self);
            ASSERT_EQ(action.SetMonster(wType), 1);
            action.m_bArmed = 1;
            action.SetGroup(0);
            action.m_wNextState = MONSTER_ACTION_ATTACK;
            const MonsterMotionGroup& battle = g_pMonsterState->GetMonsterMotion(wType)->aGroup[1];
            int frames = 0;
            do {
                action.Update(33);
            } while (!(action.GetState() == MONSTER_ACTION_ATTACK && action.m_bFinished) && ++frames < 300);
            EXPECT_EQ(action.m_pAction->dwHandle, battle.aItem[MONSTER_ACTION_ATTACK].dwAnimation);
            for (WORD state : {MONSTER_ACTION_MOVE, MONSTER_ACTION_STAND}) {
                action.m_wNextState = state;
                action.Update(33);
                ASSERT_EQ(action.GetState(), state);
                EXPECT_NE(action.m_pAction->dwHandle, battle.aItem[MONSTER_ACTION_ATTACK].dwAnimation) << state;
                EXPECT_EQ(action.m_pAction->dwHandle, battle.aItem[state].dwAnimation) << state;
                EXPECT_EQ(action.m_pAction->dwStartFrame, battle.aItem[state].dwStartFrame) << state;
            }
        }
        model->Release();
    }
    delete std::exchange(g_pMonsterState, nullptr);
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
