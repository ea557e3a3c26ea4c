// The monster action state machine on a motion table the tests write: the attack's speed from the attack
// time, the single blow half-way through the attack motion, the held last frames, the two groups and the
// targets they keep or clear, and bad indexes and kinds.
#include "MonsterTestSupport.h"

namespace monsters_test {
namespace {

// 몬스터가 없당 / 없는 액션
constexpr char NO_MONSTER[] = "\xb8\xf3\xbd\xba\xc5\xcd\xb0\xa1 \xbe\xf8\xb4\xe7";
constexpr char NO_ACTION[] = "\xbe\xf8\xb4\xc2 \xbe\xd7\xbc\xc7";

class MonsterActionTest : public MonsterFixture {
protected:
    void SetUp() override {
        MonsterFixture::SetUp();
        m_target.Returns("GetId", 9);
        m_target.Returns<const DamageInfo*>("GetDamageInfo", &m_damage);
        m_self.Returns("GetId", 3);
    }
    void Start(DWORD kind = 1) {
        LoadMonsterTables();
        m_action.Init(&m_model, &m_self);
        m_action.m_pSound = &m_sound;
        ASSERT_EQ(m_action.SetMonster(kind), 1);
        m_log.Clear();
    }
    // Attacks in the battle group, as the monster asks for it.
    void Attack() {
        m_action.m_bArmed = 1;
        m_action.SetGroup(0);
        m_action.m_wNextState = MONSTER_ACTION_ATTACK;
    }
    int Blows() const { return static_cast<int>(m_log.Count("target.SetDamage(40,1)")); }

    LengthModel m_model;
    Emitter m_sound;
    RecordingICreature m_self{support::Calls(), "self."};
    RecordingICreature m_target{support::Calls(), "target."};
    DamageInfo m_damage{40, 1, nullptr};
    CMonsterAction m_action;
};

TEST_F(MonsterActionTest, StartsInThePeaceGroupStandingWithTheStandMotion) {
    Start();
    EXPECT_TRUE(m_action.m_bGroup0);
    EXPECT_EQ(m_action.GetState(), MONSTER_ACTION_STAND);
    EXPECT_EQ(RecordText(m_action.m_pAction.get()), "{0,29,30,1}");
    AnimRecord hit{};
    ASSERT_EQ(m_action.GetMotionRecord(&hit, 0, MONSTER_HIT_MOTION), 1);
    EXPECT_EQ(RecordText(&hit), "{0,9,10,14}");
}

// The attack takes the attack time: speed = length / attack time; the blow lands in the update where
// motion time x speed + frame time x speed first reaches half the length, and the motion is done (held, the
// finished flag set) where it reaches the length. Update 1 enters the attack.
struct TimingRow {
    DWORD dwAttackTime;
    DWORD dwElapsed;
    float fSpeed;
    int nBlowUpdate;
    int nDoneUpdate;
};

TEST_F(MonsterActionTest, TheAttackTimingTable) {
    const TimingRow rows[] = {
        {500, 100, 2.0f, 3, 5},    // 1000 long in 500 ms: the blow at 500, done at 1000
        {0, 100, 1.0f, 5, 10},     // no attack time: its own length
        {2000, 100, 0.5f, 10, 20}, // slowed down
        {500, 16, 2.0f, 16, 32},   // frames of 16 ms: 32 a frame
    };
    Start();
    for (const TimingRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.dwAttackTime) + " ms at " + std::to_string(row.dwElapsed));
        m_action.m_wNextState = MONSTER_ACTION_STAND;
        m_action.Update(row.dwElapsed);
        m_action.Update(row.dwElapsed);
        ASSERT_EQ(m_action.GetState(), MONSTER_ACTION_STAND);
        m_action.m_dwAttackTime = row.dwAttackTime;
        Attack();
        m_action.AddTarget(&m_target);
        m_log.Clear();
        int nBlow = 0, nDone = 0;
        for (int update = 1; update <= row.nDoneUpdate + 5; ++update) {
            m_action.Update(row.dwElapsed);
            if (update == 1) EXPECT_FLOAT_EQ(m_action.GetSpeed(), row.fSpeed);
            if (!nBlow && Blows() == 1) nBlow = update;
            if (!nDone && m_action.m_bFinished) nDone = update;
        }
        EXPECT_EQ(nBlow, row.nBlowUpdate);
        EXPECT_EQ(nDone, row.nDoneUpdate);
        EXPECT_EQ(Blows(), 1);  // never a second blow in the same attack
        EXPECT_EQ(m_log.Count("target.ShowDamage(0,0)"), 1u);
        // The battle group clears the targets when the attack is over; the last frame is held.
        EXPECT_TRUE(m_action.GetTargets().empty());
        EXPECT_EQ(m_action.GetState(), MONSTER_ACTION_ATTACK);
        EXPECT_EQ(RecordText(m_action.m_pAction.get()), "{14,14,1,13}");
    }
}

// The attack's length is asked of the model in the state change; a hit test before the next draw reads
// the record the model was given then, so it must still be there.
TEST_F(MonsterActionTest, TheRecordAnAttackWasMeasuredWithOutlivesTheStateChange) {
    KeepingModel model;
    LoadMonsterTables();
    CMonsterAction action;
    action.Init(&model, &m_self);
    action.m_pSound = &m_sound;
    ASSERT_EQ(action.SetMonster(1), 1);
    action.m_dwAttackTime = 500;
    action.m_bArmed = 1;
    action.SetGroup(0);
    action.m_wNextState = MONSTER_ACTION_ATTACK;
    action.Update(100);
    ASSERT_EQ(action.GetState(), MONSTER_ACTION_ATTACK);
    EXPECT_FLOAT_EQ(action.GetSpeed(), 2.0f);
    ASSERT_NE(model.kept, nullptr);
    EXPECT_EQ(RecordText(model.kept), RecordText(action.m_pAction.get()));
}

TEST_F(MonsterActionTest, APeaceAttackKeepsItsTargetsAndPlaysItsSound) {
    Start();
    m_action.m_bArmed = 1;
    m_action.m_wNextState = MONSTER_ACTION_ATTACK;  // in the peace group
    m_action.AddTarget(&m_target);
    m_action.Update(100);
    EXPECT_TRUE(m_log.Has("sound.Play(growl.wav,1,30)"));
    for (int i = 0; i < 15; ++i) m_action.Update(100);
    EXPECT_TRUE(m_action.m_bFinished);
    EXPECT_EQ(Blows(), 1);
    EXPECT_EQ(m_action.GetTargets().size(), 1u);
}

TEST_F(MonsterActionTest, ANextStateAskedDuringTheAttackWaitsForItsEnd) {
    Start();
    Attack();
    m_action.Update(100);
    ASSERT_EQ(m_action.GetState(), MONSTER_ACTION_ATTACK);
    m_action.m_wNextState = MONSTER_ACTION_MOVE;
    for (int i = 0; i < 8; ++i) {
        m_action.Update(100);
        ASSERT_EQ(m_action.GetState(), MONSTER_ACTION_ATTACK) << i;
    }
    m_action.Update(100);  // 1000 reached: over, the move begins
    EXPECT_EQ(m_action.GetState(), MONSTER_ACTION_MOVE);
    EXPECT_EQ(RecordText(m_action.m_pAction.get()), "{0,19,20,12}");
    EXPECT_FALSE(m_action.m_bFinished);
    EXPECT_EQ(m_action.GetMotionTime(), 100u);
}

TEST_F(MonsterActionTest, TheDeathMotionHoldsItsLastFrame) {
    Start();
    m_action.m_wNextState = MONSTER_ACTION_DIE;
    m_action.Update(100);
    ASSERT_EQ(m_action.GetState(), MONSTER_ACTION_DIE);
    EXPECT_EQ(RecordText(m_action.m_pAction.get()), "{0,39,40,4}");
    int nUpdates = 1;
    while (!m_action.m_bFinished && nUpdates < 100) {
        m_action.Update(100);
        ++nUpdates;
    }
    EXPECT_EQ(nUpdates, 8);  // 800 long
    for (int i = 0; i < 5; ++i) m_action.Update(100);
    EXPECT_TRUE(m_action.m_bFinished);
    EXPECT_EQ(RecordText(m_action.m_pAction.get()), "{39,39,1,4}");
}

TEST_F(MonsterActionTest, StandAndMoveFollowANewStateAtTheNextUpdate) {
    Start();
    m_action.m_wNextState = MONSTER_ACTION_MOVE;
    m_action.Update(50);
    EXPECT_EQ(m_action.GetState(), MONSTER_ACTION_MOVE);
    m_action.Update(50);
    m_action.m_wNextState = MONSTER_ACTION_STAND;
    m_action.Update(50);
    EXPECT_EQ(m_action.GetState(), MONSTER_ACTION_STAND);
    EXPECT_EQ(RecordText(m_action.m_pAction.get()), "{0,29,30,1}");
}

TEST_F(MonsterActionTest, AnItemWithoutAnimationKeepsThePreviousRecordAndItsSpeed) {
    Start(2);
    m_action.m_dwAttackTime = 500;
    Attack();
    m_action.Update(100);
    EXPECT_EQ(m_action.GetState(), MONSTER_ACTION_ATTACK);
    EXPECT_EQ(RecordText(m_action.m_pAction.get()), "{0,29,30,1}");  // the peace stand it came from
    // Speed 0 would hold the attack for ever; it keeps 1 and ends with the kept motion's length.
    EXPECT_FLOAT_EQ(m_action.GetSpeed(), 1.0f);
    for (int i = 0; i < 10; ++i) m_action.Update(100);
    EXPECT_TRUE(m_action.m_bFinished);
}

TEST_F(MonsterActionTest, BadIndexesAndKindsAreLoggedAndRefused) {
    Start();
    AnimRecord record{7, 7, 7, 7};
    EXPECT_EQ(m_action.GetMotionRecord(&record, 1, 9), 0);
    EXPECT_EQ(m_action.GetMotionRecord(&record, 1, 255), 0);
    EXPECT_EQ(RecordText(&record), "{7,7,7,7}");
    EXPECT_EQ(CountLog(std::string("!\"") + NO_ACTION + "\""), 2);
    CMonsterAction unknown;
    unknown.Init(&m_model, &m_self);
    EXPECT_EQ(unknown.SetMonster(77), 0);
    EXPECT_EQ(CountLog(std::string("!\"") + NO_MONSTER + "\""), 1);
    EXPECT_EQ(unknown.GetMotionRecord(&record, 1, 0), 0);
    unknown.SetGroup(1);  // no record: logged, nothing else
    EXPECT_EQ(CountLog("m_pMonster"), 1);
    unknown.Update(100);  // no group, no record: logs, never a crash
}

TEST_F(MonsterActionTest, TargetsAreListedByIdAndFiredInOrder) {
    Start();
    RecordingICreature other(support::Calls(), "other.");
    other.Returns("GetId", 2);
    DamageInfo otherDamage{7, 0, nullptr};
    other.Returns<const DamageInfo*>("GetDamageInfo", &otherDamage);
    RecordingICreature noHit(support::Calls(), "nohit.");
    noHit.Returns("GetId", 5);
    m_action.AddTarget(&m_target);
    m_action.AddTarget(&other);
    m_action.AddTarget(&noHit);  // no pending hit: not listed
    m_action.AddTarget(nullptr);
    EXPECT_EQ(m_action.GetTargets().size(), 2u);
    EXPECT_EQ(CountLog("pDamage"), 1);
    EXPECT_EQ(CountLog("pTarget"), 1);
    m_log.Clear();
    m_action.FireTargets();
    EXPECT_LT(m_log.Index("other.SetDamage(7,0)"), m_log.Index("target.SetDamage(40,1)"));
    m_action.RemoveTarget(&other);
    m_action.RemoveTarget(nullptr);
    EXPECT_EQ(m_action.GetTargets().size(), 1u);
    m_action.ClearTargets();
    EXPECT_TRUE(m_action.GetTargets().empty());
}

}  // namespace
}  // namespace monsters_test
