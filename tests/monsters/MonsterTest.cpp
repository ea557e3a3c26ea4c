// The monster built from its record on recording doubles of the World and the scene: what it takes from the
// table, the models shared per type and the shadow shared by all, failures that leave a half-built monster,
// straight moves, the attack and its effect, shown hits, the death and its removal, labels and the marker,
// and what its end clears.
#include <list>
#include <memory>

#include "Common/Interface/Effect.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Shadow.h"
#include "MonsterTestSupport.h"

namespace monsters_test {
namespace {

// 모델 읽기 실패 / 몬스터가 없당 / 몹 정보가 없다 / 타격 / 크리티컬
constexpr char MODEL_LOAD_FAILED[] = "!\"\xb8\xf0\xb5\xa8 \xc0\xd0\xb1\xe2 \xbd\xc7\xc6\xd0\"";
constexpr char NO_MONSTER[] = "!\"\xb8\xf3\xbd\xba\xc5\xcd\xb0\xa1 \xbe\xf8\xb4\xe7\"";
constexpr char NO_MOB_INFO[] = "!\"\xb8\xf7 \xc1\xa4\xba\xb8\xb0\xa1 \xbe\xf8\xb4\xd9\"";
constexpr char HIT_SPARK[] = "world.PlayEffect(\xc5\xb8\xb0\xdd";
constexpr char CRITICAL[] = "world.PlayEffect(\xc5\xa9\xb8\xae\xc6\xbc\xc4\xc3,ptr,ptr,0)";

class MarkEffect : public RecordingEffect {
public:
    MarkEffect() : RecordingEffect(support::Calls(), "mark.") {}
};

class MonsterTest : public MonsterFixture {
protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        LoadMonsterTables();
        g_pScene = &m_scene;
        m_world.Returns("GetHeight", 2.5f);
        m_world.Returns<Effect*>("CreateEffect", &m_mark);
        m_target.Returns("GetId", 9);
        m_log.Ignore({"scene.GetFrustum", "model.SetAnimation", "world.SetLayer", "world.GetTerrain"});
    }
    void TearDown() override {
        m_monsters.clear();
        MonsterFixture::TearDown();
    }
    static MonsterCreateInfo Record(WORD type, int x = 10, int y = 20) {
        MonsterCreateInfo info;
        info.wType = type;
        info.x = x;
        info.y = y;
        info.btSpeed = 25;
        info.btBattleSpeed = 40;
        return info;
    }
    CMonster* Make(DWORD id, const MonsterCreateInfo& info, BOOL expected = 1) {
        CMonster* monster = static_cast<CMonster*>(CMonster::Create());
        m_monsters.emplace_back(monster);
        EXPECT_EQ(monster->Init(&m_world, id, &info), expected);
        return monster;
    }
    void Destroy(CMonster* monster) {
        m_monsters.remove_if([monster](const Owned& p) { return p.get() == monster; });
    }
    // Updates until the action's finished flag is set (at most n frames); the number of frames taken.
    int UpdateUntilFinished(CMonster* monster, DWORD elapsed, int n = 100) {
        for (int i = 1; i <= n; ++i) {
            monster->Update(elapsed);
            if (monster->GetAction()->m_bFinished) return i;
        }
        return -1;
    }

    struct Releaser {
        void operator()(CMonster* monster) const { monster->Release(); }
    };
    using Owned = std::unique_ptr<CMonster, Releaser>;
    std::list<Owned> m_monsters;
    RecordingWorld m_world{support::Calls(), "world."};
    TextScene m_scene;
    MarkEffect m_mark;
    RecordingICreature m_target{support::Calls(), "target."};
};

TEST_F(MonsterTest, TakesItsTableRecordAndItsCreationRecord) {
    CMonster* bear = Make(5, Record(2));
    EXPECT_EQ(bear->GetType(), CREATURE_MONSTER);
    EXPECT_EQ(bear->GetId(), 5u);
    EXPECT_STREQ(bear->GetName(), "Bear");
    EXPECT_STREQ(bear->GetEffect(), "Claw");
    EXPECT_EQ(bear->GetEffectTime(), 200u);
    EXPECT_FLOAT_EQ(bear->GetSpeed(), 2.5f);
    EXPECT_FLOAT_EQ(bear->GetBattleSpeed(), 4.0f);
    EXPECT_EQ(bear->GetPosition(), Vector3(10.0f, 20.0f, 2.5f));
    EXPECT_EQ(bear->GetDestination(), bear->GetPosition());
    EXPECT_TRUE(bear->IsDisplayed());
    EXPECT_EQ(g_made.models.files, std::vector<std::string>{"Monster/bear.mod"});
    ASSERT_NE(bear->GetAction(), nullptr);
    EXPECT_TRUE(bear->GetAction()->m_bGroup0);
    EXPECT_EQ(bear->GetAction()->m_pSound, bear->GetSoundObject());
    EXPECT_EQ(bear->GetHitMotion().dwHandle, 0u);  // kind 2 has no hit motion

    MonsterCreateInfo battle = Record(1);
    battle.btBattle = 1;
    CMonster* wolf = Make(6, battle);
    EXPECT_STREQ(wolf->GetEffect(), "");
    EXPECT_FALSE(wolf->GetAction()->m_bGroup0);
    EXPECT_EQ(RecordText(&wolf->GetHitMotion()), "{0,9,10,14}");
    EXPECT_EQ(wolf->ChangeEquipment(3, 1), 1);
    const Vector3 there(1.0f, 2.0f, 0.0f);
    EXPECT_EQ(wolf->WalkTo(&there), 0);  // monsters take no move orders
}

TEST_F(MonsterTest, ModelsAreSharedPerTypeAndReleasedWithTheCacheTheShadowByTheLastMonster) {
    CMonster* first = Make(1, Record(1));
    CMonster* second = Make(2, Record(1));
    CMonster* bear = Make(3, Record(2));
    EXPECT_EQ(first->GetMonsterModel(), second->GetMonsterModel());
    EXPECT_NE(first->GetMonsterModel(), bear->GetMonsterModel());
    EXPECT_EQ(g_made.models.live, 2);
    EXPECT_EQ(gs_mapMonsterModel.size(), 2u);
    EXPECT_EQ(g_made.shadowsLive, 1);
    ASSERT_NE(g_pMonsterShadow, nullptr);
    EXPECT_EQ(first->GetShadow(), g_pMonsterShadow);
    EXPECT_EQ(g_pMonsterShadow->GetRefCount(), 3);
    EXPECT_TRUE(m_log.Has("shadow.SetType(1)"));
    EXPECT_TRUE(m_log.Has("shadow.Init(0)"));

    // A monster whose Init stopped before the shadow gives none back.
    CMonster* broken = static_cast<CMonster*>(CMonster::Create());
    EXPECT_EQ(broken->Init(&m_world, 4, nullptr), 0);
    broken->Release();
    EXPECT_EQ(g_pMonsterShadow->GetRefCount(), 3);

    Destroy(first);
    Destroy(bear);
    EXPECT_EQ(g_made.shadowsLive, 1);
    EXPECT_EQ(g_made.models.live, 2);  // the cache still holds them
    Destroy(second);
    EXPECT_EQ(g_made.shadowsLive, 0);
    EXPECT_EQ(g_pMonsterShadow, nullptr);
    ReleaseMonsterModels();
    EXPECT_EQ(g_made.models.live, 0);
    EXPECT_TRUE(gs_mapMonsterModel.empty());
    // The next monster loads its type's model again.
    Make(5, Record(1));
    EXPECT_EQ(g_made.models.files.size(), 3u);
}

TEST_F(MonsterTest, FailuresLeaveAHalfBuiltMonsterForTheWorld) {
    struct Row {
        const char* what;
        WORD type;
        const char* failing;  // a model file that cannot be read
        const char* text;     // the line logged
        bool hasAction;
    };
    m_strMobInfo = MobInfoBytes("1 Wolf wolf NULL 0 3 Ghost ghost NULL 0");
    ASSERT_TRUE(m_folder.Write(MOB_INFO_FILE, m_strMobInfo));
    const Row rows[] = {
        {"a type the table does not hold", 9, "", NO_MOB_INFO, false},
        {"a model that cannot be read", 1, "Monster/wolf.mod", MODEL_LOAD_FAILED, false},
        {"a kind the motion table does not hold", 3, "", NO_MONSTER, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearErrLog();
        g_made.models.failingFiles = {row.failing};
        CMonster* monster = Make(7, Record(row.type), 0);
        EXPECT_GE(CountLog(row.text), 1);
        EXPECT_EQ(monster->GetAction() != nullptr, row.hasAction);
        EXPECT_EQ(monster->Update(16), 0);
        monster->Render();
        monster->RenderOverlay();
        Destroy(monster);
    }
    EXPECT_EQ(g_made.models.live, 1);  // the ghost's model stays cached
}

// The lines name what the monster misses as its own source names it: "m_pModel", never the field's name here.
TEST_F(MonsterTest, AHalfBuiltMonsterNamesItsMissingModelAsItsSourceDoes) {
    g_made.models.failingFiles = {"Monster/wolf.mod"};
    CMonster* monster = Make(7, Record(1), 0);
    ClearErrLog();
    monster->Render();
    EXPECT_EQ(CountLog("m_pModel"), 1);
    EXPECT_EQ(CountLog("m_pMonsterModel"), 0);
    Destroy(monster);

    // A cache entry without its model.
    g_made.models.failingFiles = {};
    gs_mapMonsterModel.Enter(1, nullptr);
    ClearErrLog();
    Make(8, Record(1), 0);
    EXPECT_EQ(CountLog("pModel"), 1);
    EXPECT_EQ(CountLog("it->second"), 0);
    // The monster's cache logs as the monster.
    EXPECT_EQ(support::CountLogText(m_folder.ErrLog(), "pModel", "GameClient\\Src\\creatures\\Monster"), 1);
    gs_mapMonsterModel.Erase(1);
}

TEST_F(MonsterTest, MovesInStraightStepsAndStandsOnTheDestination) {
    CMonster* wolf = Make(1, Record(1));
    wolf->Update(100);
    EXPECT_EQ(wolf->GetState(), CREATURE_STAND);
    const Vector3 goal(10.0f, 30.0f, 0.0f);
    wolf->MoveTo(&goal);
    EXPECT_EQ(wolf->GetState(), CREATURE_MOVE);
    wolf->Update(1000);  // 2.5 units a second in the peace group
    EXPECT_EQ(wolf->GetPosition(), Vector3(10.0f, 22.5f, 2.5f));
    EXPECT_EQ(wolf->GetAction()->m_wNextState, MONSTER_ACTION_MOVE);
    EXPECT_EQ(wolf->GetRotation(), Vector3(0.0f, 1.0f, 0.0f).GetQuaternion());
    wolf->SetMotionGroup(0);  // battle: 4 units a second
    wolf->Update(1000);
    EXPECT_EQ(wolf->GetPosition(), Vector3(10.0f, 26.5f, 2.5f));
    wolf->Update(1000);
    wolf->Update(1000);  // the last step lands on the destination itself
    EXPECT_EQ(wolf->GetPosition(), Vector3(10.0f, 30.0f, 2.5f));
    wolf->Update(16);
    EXPECT_EQ(wolf->GetState(), CREATURE_STAND);
    EXPECT_EQ(wolf->GetAction()->m_wNextState, MONSTER_ACTION_STAND);
    // A step of more than 5 units in one frame lands on the destination.
    const Vector3 far(10.0f, 10.0f, 0.0f);
    wolf->MoveTo(&far);
    wolf->Update(3000);
    EXPECT_EQ(wolf->GetPosition(), Vector3(10.0f, 10.0f, 2.5f));
}

TEST_F(MonsterTest, AnAttackPlaysItsEffectOnceAndStandsWhenItsMotionIsOver) {
    CMonster* bear = Make(1, Record(2));
    m_world.Returns<ICreature*>("FindCharacter", &m_target);
    m_log.RecordQueries({"world.FindCharacter"});  // the target is looked up by its id when the blow lands
    bear->Attack(nullptr);
    EXPECT_EQ(CountLog("pTarget"), 1);
    bear->Attack(&m_target);
    EXPECT_EQ(bear->GetState(), CREATURE_ATTACK);
    EXPECT_EQ(bear->GetAttackTarget(), 9u);
    EXPECT_FALSE(bear->GetAction()->m_bGroup0);
    m_log.Clear();
    for (int i = 0; i < 12; ++i) bear->Update(150);  // 0, 150, 300: 200 is passed once
    EXPECT_EQ(m_log.Count("world.PlayEffect(Claw,ptr,ptr,1)"), 1u);
    EXPECT_EQ(m_log.Count("world.FindCharacter(9)"), 1u);
    EXPECT_EQ(bear->GetState(), CREATURE_STAND);
    // Without an effect name nothing plays.
    CMonster* wolf = Make(2, Record(1));
    wolf->Attack(&m_target);
    m_log.Clear();
    for (int i = 0; i < 12; ++i) wolf->Update(150);
    EXPECT_FALSE(m_log.Has("world.PlayEffect(,ptr,ptr,1)"));
    EXPECT_EQ(m_log.Starting("world.PlayEffect(").size(), 0u);
}

TEST_F(MonsterTest, HitsShowTheirNumberSparksOnlyOnThePlayersTargetAndNoHitMotionWhileMoving) {
    CMonster* wolf = Make(4, Record(1));
    wolf->SetDamage(40, 1);
    EXPECT_EQ(wolf->GetDamageInfo()->wDamage, 40);
    EXPECT_EQ(wolf->GetDamageInfo()->pCreature, wolf);
    wolf->ShowDamage(1, 0);
    EXPECT_TRUE(wolf->IsHitDeferred());
    EXPECT_FALSE(m_log.Has("world.ShowDamage(40,{10,20,2.5},4294967295,1)"));
    wolf->ShowDamage(0, 0);
    EXPECT_EQ(m_log.Count("world.ShowDamage(40,{10,20,2.5},4294967295,1)"), 1u);
    EXPECT_EQ(m_log.Starting(HIT_SPARK).size(), 0u);
    EXPECT_TRUE(wolf->IsHitBlending());

    g_btTargetType = 2;
    g_dwTargetID = 4;
    wolf->ShowDamage(0, 0);
    EXPECT_EQ(m_log.Starting(HIT_SPARK).size(), 1u);
    EXPECT_EQ(m_log.Count(CRITICAL), 1u);

    CMonster* other = Make(5, Record(1));
    const Vector3 goal(10.0f, 30.0f, 0.0f);
    other->MoveTo(&goal);
    other->SetDamage(7, 0);
    other->ShowDamage(0, 0);
    EXPECT_FALSE(other->IsHitBlending());
    EXPECT_EQ(m_log.Count("world.ShowDamage(7,{10,20,2.5},4294967295,0)"), 1u);
}

TEST_F(MonsterTest, TheDeathMotionEndsInTheMonstersOwnRemoval) {
    CMonster* wolf = Make(4, Record(1));
    wolf->Die();
    EXPECT_TRUE(wolf->IsDead());
    EXPECT_EQ(wolf->GetState(), CREATURE_DEAD);
    m_log.Clear();
    int frames = 0;
    BOOL alive = 1;
    while (alive && frames < 100) {
        alive = wolf->Update(100);
        ++frames;
    }
    EXPECT_EQ(frames, 8);  // the 800 ms death motion
    EXPECT_EQ(m_log.Count("world.DeleteCreature(2,4)"), 1u);
    EXPECT_FALSE(wolf->IsDisplayed());
    // Without a deferred hit each frame starts the death stage again: no "die.fxo".
    EXPECT_EQ(m_log.Starting("world.SpawnEffect(die.fxo").size(), 0u);
}

TEST_F(MonsterTest, ADeferredHitHoldsTheDeathAndItsEffectSpawnsHalfASecondIn) {
    CMonster* wolf = Make(4, Record(1));
    wolf->AddAttacker(&m_target);
    wolf->ShowDamage(1, 0);
    wolf->Die();
    m_log.Clear();
    for (int i = 0; i < 7; ++i) wolf->Update(100);
    EXPECT_EQ(m_log.Count("world.SpawnEffect(die.fxo,{10,20,2.5},{0,0,0,1},0)"), 1u);
    EXPECT_EQ(wolf->GetDeathTime(), 700u);
}

TEST_F(MonsterTest, ItsEndClearsThePickTheTargetAndTheCombatLinks) {
    CMonster* wolf = Make(4, Record(1));
    RecordingICreature attacker(support::Calls(), "attacker.");
    attacker.Returns("GetId", 12);
    DamageInfo hit{3, 0, &m_target};
    m_target.Returns<const DamageInfo*>("GetDamageInfo", &hit);
    wolf->AddAttacker(&attacker);
    wolf->AddAttacker(&attacker);
    wolf->AddTarget(&m_target);
    EXPECT_EQ(wolf->GetAttackers().size(), 1u);
    EXPECT_EQ(wolf->GetAction()->GetTargets().size(), 1u);
    wolf->FlushHits();
    EXPECT_TRUE(m_log.Has("target.SetDamage(3,0)"));
    EXPECT_TRUE(wolf->GetAction()->GetTargets().empty());
    g_pPickMonster = wolf;
    g_btTargetType = 2;
    g_dwTargetID = 4;
    m_log.Clear();
    Destroy(wolf);
    EXPECT_EQ(g_pPickMonster, nullptr);
    EXPECT_EQ(g_btTargetType, 0);
    EXPECT_EQ(g_dwTargetID, 0u);
    EXPECT_TRUE(m_log.Has("attacker.RemoveTarget(ptr)"));
    EXPECT_TRUE(m_log.Has("target.RemoveAttacker(ptr)"));
    EXPECT_TRUE(m_log.Has("world.ReleaseEffect(ptr,mob_tageting.fxo)"));
}

TEST_F(MonsterTest, TheLabelShowsOverAPartyMemberOrUnderTheCursorAndTheMarkerFeedsTheTargetBar) {
    CMonster* wolf = Make(4, Record(1));
    wolf->Update(16);
    m_log.Clear();
    wolf->RenderOverlay();
    EXPECT_EQ(m_log.Starting("scene.DrawText(").size(), 0u);
    EXPECT_EQ(m_log.Starting("shadow.Render(").size(), 1u);
    wolf->SetDrawMode(0);
    wolf->RenderOverlay();
    // "Wolf" is 24 wide: the box 4 wider, centred on (400, 300).
    EXPECT_TRUE(m_log.Has("rect.Draw(386,298,28,16,2516582400)"));
    EXPECT_TRUE(m_log.Has("scene.DrawText(388,300,4291940817,Wolf)"));

    m_log.Clear();
    wolf->Render();
    EXPECT_TRUE(m_log.Has("model.Render(16,0,1)"));  // draw mode 0: under the cursor
    EXPECT_EQ(m_log.Starting("mark.").size(), 0u);
    wolf->SetTargetMark(1, 1);
    wolf->Render();
    EXPECT_TRUE(m_log.Has("mark.SetColour(4294901760)"));
    EXPECT_EQ(m_log.Starting("mark.Render(").size(), 2u);  // over: started again at 0
}

// The pick renews the hover look in every frame it holds the wolf; a frame without it draws the wolf
// as before, without its label.
TEST_F(MonsterTest, TheHoverLookAndLabelLastOnlyWhileThePickRenewsThem) {
    CMonster* wolf = Make(4, Record(1));
    const struct {
        bool hovered;
        const char* mode;  // the draw mode handed to the model
        size_t labels;
    } frames[] = {{false, ",1,1)", 0}, {true, ",0,1)", 1}, {true, ",0,1)", 1}, {false, ",1,1)", 0}, {false, ",1,1)", 0}};
    int frame = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(frame++);
        wolf->Update(16);
        if (f.hovered) wolf->SetDrawMode(0);
        m_log.Clear();
        wolf->Render();
        wolf->RenderOverlay();
        const std::vector<std::string> renders = m_log.Starting("model.Render(");
        ASSERT_EQ(renders.size(), 1u);
        EXPECT_NE(renders[0].find(f.mode), std::string::npos) << renders[0];
        EXPECT_EQ(m_log.Starting("scene.DrawText(").size(), f.labels);
    }
}

}  // namespace
}  // namespace monsters_test
