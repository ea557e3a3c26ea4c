// The character's action state machine on the standard tables: speeds, orders while moving, the skill's
// repeats, the return to peace, the mounted sets, the blow landing on its targets, played actions, the
// forwards to the mount's action, footsteps, and bad input logged with the bound motion kept.
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "ActionTestSupport.h"
#include "Common/Interface/World.h"
#include "Common/Random.h"
#include "creatures/CharacterAction.h"
#include "creatures/VehicleAction.h"

namespace actions_test {
namespace {

// 기본화살
const std::string DEFAULT_EFFECT = "\xb1\xe2\xba\xbb\xc8\xad\xbb\xec";

// A creature that can be hit, "t<id>." in the log, with a pending hit unless told otherwise.
struct Target {
    Target(DWORD id, WORD damage, BYTE critical, bool hasHit = true)
        : creature(support::Calls(), "t" + std::to_string(id) + "."), hit{damage, critical, &creature} {
        creature.Returns("GetId", id);
        if (hasHit) creature.Returns<const DamageInfo*>("GetDamageInfo", &hit);
    }
    RecordingICreature creature;
    DamageInfo hit;
};

class CharacterActionTest : public ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        UseStandardTables();
        m_rider.Returns<SoundObject3D*>("GetSoundObject", &m_sound);
        m_pAction.reset(new CCharacterAction);
        m_pAction->Init(&m_pModel, &m_world, &m_rider);
        m_pAction->SetKind(0);
        m_log.Clear();
        m_log.Ignore({"model.SetAnimation", "model.GetAnimationLength"});
    }
    void TearDown() override {
        m_pAction.reset();
        ActionFixture::TearDown();
    }
    CCharacterAction& Action() { return *m_pAction; }
    DWORD BoundHandle() const { return m_pAction->m_pMotion ? m_pAction->m_pMotion->dwBodyAnimation : 0; }
    // Updates of elapsed ms until done() holds, at most limit; the number of updates made, 0 when it never held.
    int UpdateUntil(DWORD elapsed, const std::function<bool()>& done, int limit = 200) {
        for (int frame = 1; frame <= limit; ++frame) {
            m_pAction->Update(elapsed);
            if (done()) return frame;
        }
        return 0;
    }
    // Starts a move: the request is entered on the next update, which plays the start phase (200).
    void StartMoving() {
        m_pAction->RequestState(ACTION_MOVE);
        m_pAction->Update(0);
        m_pAction->Update(200);  // the start phase has played: the loop follows
        ASSERT_EQ(m_pAction->m_wState, ACTION_MOVE);
        ASSERT_EQ(m_pAction->GetPhase(), PHASE_LOOP);
    }
    std::vector<std::string> Hits() const {
        std::vector<std::string> hits;
        for (const std::string& line : m_log.Lines())
            if (line.find("Damage(") != std::string::npos || line.find("PlayEffect(") != std::string::npos)
                hits.push_back(line);
        return hits;
    }

    LengthModel m_model;
    Model* m_pModel = &m_model;  // the character's model slot
    Emitter m_sound;
    RecordingICreature m_rider{support::Calls(), "rider."};
    RecordingWorld m_world{support::Calls(), "world."};
    std::unique_ptr<CCharacterAction> m_pAction;
};

TEST_F(CharacterActionTest, StartsStandingInPeaceOnTheStandMotion) {
    CCharacterAction& a = Action();
    EXPECT_EQ(a.m_wState, ACTION_STAND);
    EXPECT_EQ(a.GetMode(), ACTION_MODE_PEACE);
    EXPECT_EQ(a.GetSpeed(), 1.0f);
    EXPECT_EQ(a.m_bFirstStep, 1);
    EXPECT_EQ(a.GetEffect(), DEFAULT_EFFECT);
    EXPECT_EQ(RecordText(a.GetAction()), "{0,29,30,1}");
    EXPECT_EQ(m_folder.ErrLog(), "");
}

TEST_F(CharacterActionTest, SpeedsFollowTheAttackTimeTheSkillAndThePlayedAction) {
    const AnimRecord played{0, 9, 10, 2};  // 1000 long
    struct Step {
        const char* order;
        std::function<void(CCharacterAction&)> run;
        float speed;
    };
    const Step steps[] = {
        // The attack row's phases are 300 and 300 long, the third has no body animation.
        {"attack in 900 ms", [](CCharacterAction& a) { a.m_dwAttackTime = 900; a.Attack(); }, 600.0f / 900.0f},
        {"attack time 0", [](CCharacterAction& a) { a.m_dwAttackTime = 0; a.Attack(); }, 600.0f / 900.0f},
        {"stand", [](CCharacterAction& a) { a.Stop(); }, 1.0f},
        {"attack time 0 from standing", [](CCharacterAction& a) { a.Attack(); }, 1.0f},
        {"skill", [](CCharacterAction& a) { a.SetSkill(0, 0, 1); a.ApplyNextState(); }, 1500.0f * (1.0f / 1500.0f)},
        {"played action", [&](CCharacterAction& a) { a.Stop(); a.PlayAction(&played); }, static_cast<float>(1000 * 0.0004)},
        {"die", [](CCharacterAction& a) { a.Die(); }, 1.0f},
    };
    for (const Step& step : steps) {
        step.run(Action());
        EXPECT_EQ(Action().GetSpeed(), step.speed) << step.order;
    }

    // Without a model a skill runs at 1.0 and an attack keeps its speed.
    m_pModel = nullptr;
    Action().m_dwAttackTime = 900;
    Action().Attack();
    EXPECT_EQ(Action().GetSpeed(), 1.0f);
    Action().SetSkill(0, 1, 1);
    Action().ApplyNextState();
    EXPECT_EQ(Action().GetSpeed(), 1.0f);
}

// The attack's speed asks the model the length of each phase; a hit test before the next draw reads the
// record the model was given last, so it must still be there.
TEST_F(CharacterActionTest, TheRecordAnAttackWasMeasuredWithOutlivesTheMeasuring) {
    KeepingModel model;
    Model* const pOwn = m_pModel;
    m_pModel = &model;
    Action().m_dwAttackTime = 900;
    Action().Attack();
    EXPECT_EQ(Action().GetSpeed(), 600.0f / 900.0f);
    ASSERT_NE(model.kept, nullptr);
    EXPECT_EQ(RecordText(model.kept), model.Current());
    m_pModel = pOwn;
}

TEST_F(CharacterActionTest, TheThreeAttackPhasesTakeTheAttackTimeTogether) {
    // The wind-up is half the row's length, so the blow lands half way through the attack time.
    const std::pair<DWORD, int> cases[] = {{0, 3}, {300, 2}, {900, 5}, {1200, 6}};
    for (auto [attackTime, blowFrame] : cases) {
        Action().Stop();
        Action().m_dwAttackTime = attackTime;
        Action().Attack();
        EXPECT_EQ(UpdateUntil(100, [&] { return Action().GetPhase() == PHASE_LOOP; }), blowFrame) << attackTime;
    }
}

// Damaged data: the sword's set (weapon index 2) has attack and skill rows without any motion. Each such
// state ends as a motion that is done, and the log names each row once however often it is played.
TEST_F(CharacterActionTest, ARowWithoutLengthEndsItsStateAtOnceAndIsLoggedOncePerRow) {
    for (int row : {6, 7, 8, 9, 14})
        for (int phase = 0; phase < 3; ++phase) m_character.Motion(0, 2, 1, row, phase, {});
    m_pAction.reset();
    delete std::exchange(g_pCharacterState, nullptr);
    delete std::exchange(g_pVehicleState, nullptr);
    LoadTables();
    m_pAction.reset(new CCharacterAction);
    m_pAction->Init(&m_pModel, &m_world, &m_rider);
    m_pAction->SetKind(0);
    m_pAction->SetWeapon(1);  // the sword's type
    ASSERT_EQ(Action().m_wWeaponIndex, 2);
    struct Case {
        const char* order;
        std::function<void(CCharacterAction&)> run;
    };
    const Case cases[] = {
        {"attack", [](CCharacterAction& a) { a.m_dwAttackTime = 900; a.Attack(); }},
        {"skill", [](CCharacterAction& a) { a.SetSkill(0, 0, 1); a.ApplyNextState(); }},
    };
    std::set<WORD> rows;
    for (int round = 0; round < 12; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.order);
            Action().Stop();
            c.run(Action());
            rows.insert(Action().GetRow());
            EXPECT_EQ(Action().GetSpeed(), 0.0f);
            // Both phases of the attack, and the skill's three, each end on the update they begin.
            EXPECT_EQ(UpdateUntil(33, [&] { return Action().m_bFinished != 0; }, 5), c.order[0] == 'a' ? 2 : 3);
        }
    const std::vector<std::string> lines = LogTexts();
    EXPECT_EQ(lines.size(), rows.size()) << m_folder.ErrLog();
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("motion without length: kind 0 weapon 2 block 1 row ", 0), 0u) << line;
    EXPECT_GE(rows.size(), 2u);
}

TEST_F(CharacterActionTest, AStandOrderWhileMovingPlaysTheStopPhaseFirst) {
    StartMoving();
    EXPECT_EQ(Action().m_wReportedState, CREATURE_MOVE);
    m_log.Clear();
    Action().RequestState(ACTION_STAND);
    Action().Update(50);
    // The stop phase (300 long) plays and the creature stands at once; the state waits for its end.
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"sound.Play(stop.wav,1,30)", "rider.SetState(0)"}));
    EXPECT_EQ(Action().m_wState, ACTION_MOVE);
    EXPECT_EQ(Action().m_wNextState, ACTION_MOVE);
    EXPECT_EQ(Action().GetPhase(), PHASE_END);
    EXPECT_EQ(BoundHandle(), 5u);
    EXPECT_EQ(Action().GetMotionTime(), 50u);

    EXPECT_EQ(UpdateUntil(100, [&] { return Action().m_wState == ACTION_STAND; }), 3);
    EXPECT_EQ(BoundHandle(), 1u);
    EXPECT_EQ(m_rider.Log().Count("rider.SetState(0)"), 3);  // the stop, its end, and entering state 0
    Action().Update(0);
    EXPECT_EQ(Action().m_wReportedState, CREATURE_STAND);
}

TEST_F(CharacterActionTest, AnAttackWhileMovingWaitsForTheStopPhaseAndAMoveOrderIsThenDropped) {
    StartMoving();
    Action().Attack();
    EXPECT_EQ(Action().m_wState, ACTION_MOVE);
    EXPECT_EQ(Action().m_wNextState, ACTION_ATTACK);
    Action().RequestState(ACTION_MOVE);  // dropped: an attack is pending
    EXPECT_EQ(Action().m_wNextState, ACTION_ATTACK);
    Action().Update(50);
    EXPECT_EQ(Action().GetPhase(), PHASE_END);
    EXPECT_EQ(Action().m_wNextState, ACTION_ATTACK);
    m_log.Clear();
    EXPECT_EQ(UpdateUntil(100, [&] { return Action().m_wState == ACTION_ATTACK; }), 3);
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"rider.SetState(0)", "rider.SetState(2)", "sound.Play(swing.wav,1,30)"}));
    EXPECT_EQ(Action().GetMode(), ACTION_MODE_BATTLE);
    EXPECT_GE(Action().GetRow(), 6);
    EXPECT_LE(Action().GetRow(), 9);

    // The attack ends with its last frame held and stays until the character orders otherwise.
    Action().RequestState(ACTION_MOVE);
    EXPECT_GT(UpdateUntil(100, [&] { return Action().m_bFinished == 1; }), 0);
    Action().Update(100);
    EXPECT_EQ(Action().m_wState, ACTION_ATTACK);
    EXPECT_EQ(RecordText(Action().GetAction()), "{19,19,1,8}");
}

TEST_F(CharacterActionTest, TheAttackRowIsOneOfFourByTheSharedGenerator) {
    for (unsigned seed : {1u, 7u, 12345u, 99u}) {
        Common::srand(seed);
        const int expected = 6 + Common::rand() * 4 / 32768;
        Common::srand(seed);
        Action().Stop();
        Action().Attack();
        EXPECT_EQ(Action().GetRow(), expected) << seed;
    }
}

TEST_F(CharacterActionTest, RepeatCountsOutside1To100Become1) {
    const std::pair<int, int> cases[] = {{0, 1}, {-3, 1}, {101, 1}, {1000, 1}, {1, 1}, {3, 3}, {100, 100}};
    for (auto [count, kept] : cases) {
        Action().SetSkill(0, 0, count);
        EXPECT_EQ(Action().GetRepeatCount(), kept) << count;
        EXPECT_EQ(Action().m_wNextState, ACTION_SKILL);
        EXPECT_EQ(Action().GetMode(), ACTION_MODE_BATTLE);
    }
}

TEST_F(CharacterActionTest, ARepeatCountKeepsTheLoopPhaseThatManyUpdatesLonger) {
    auto loopUpdates = [&](int count) {
        Action().Stop();
        Action().SetSkill(0, 0, count);
        Action().Update(0);  // enters the skill
        EXPECT_EQ(Action().m_wState, ACTION_SKILL);
        EXPECT_GT(UpdateUntil(100, [&] { return Action().GetPhase() == PHASE_LOOP; }), 0);
        EXPECT_EQ(Action().m_wReportedState, CREATURE_SKILL);
        const int updates = UpdateUntil(100, [&] { return Action().GetPhase() == PHASE_END; });
        // The end phase sets stand as the next state and reports the skill finished; the character applies it.
        EXPECT_GT(UpdateUntil(100, [&] { return Action().m_bFinished == 1; }), 0);
        EXPECT_EQ(Action().m_wNextState, ACTION_STAND);
        EXPECT_EQ(Action().m_wState, ACTION_SKILL);
        return updates;
    };
    const int once = loopUpdates(1);
    EXPECT_EQ(once, 4);  // 450 long, from a motion time of 100
    EXPECT_EQ(loopUpdates(3), once + 2);
    EXPECT_EQ(loopUpdates(10), once + 9);
}

TEST_F(CharacterActionTest, FiveSecondsIdleInBattleReturnToPeaceOnTheNextUpdate) {
    const std::pair<DWORD, WORD> cases[] = {{4999, ACTION_MODE_BATTLE}, {5000, ACTION_MODE_PEACE}, {7000, ACTION_MODE_PEACE}};
    for (auto [idle, mode] : cases) {
        Action().Attack();
        Action().Stop();
        ASSERT_EQ(Action().GetMode(), ACTION_MODE_BATTLE);
        Action().Update(idle);
        EXPECT_EQ(Action().GetMode(), ACTION_MODE_BATTLE) << idle;
        Action().Update(0);
        EXPECT_EQ(Action().GetMode(), mode) << idle;
        EXPECT_EQ(BoundHandle(), mode == ACTION_MODE_PEACE ? 1u : 13u) << idle;
    }
    // Moving keeps battle mode: the move step clears the idle time.
    Action().Attack();
    Action().Stop();
    StartMoving();
    for (int i = 0; i < 60; ++i) Action().Update(100);
    EXPECT_EQ(Action().GetMode(), ACTION_MODE_BATTLE);
}

TEST_F(CharacterActionTest, ASkillInTheBattleStanceStartsItsFiveSecondsAgain) {
    for (bool bBattle : {true, false}) {
        SCOPED_TRACE(bBattle ? "in battle" : "in peace");
        if (bBattle) {
            Action().Attack();
            Action().Stop();
            ASSERT_EQ(Action().GetMode(), ACTION_MODE_BATTLE);
        }
        Action().Update(4000);  // standing: idle for four seconds
        Action().SetSkill(0, 0, 1);
        Action().ApplyNextState();
        ASSERT_GT(UpdateUntil(100, [&] { return Action().m_bFinished != 0; }), 0);
        Action().ApplyNextState();
        ASSERT_EQ(Action().m_wState, ACTION_STAND);
        Action().Update(4900);
        Action().Update(0);
        EXPECT_EQ(Action().GetMode(), ACTION_MODE_BATTLE);
        Action().Update(100);
        Action().Update(0);
        EXPECT_EQ(Action().GetMode(), ACTION_MODE_PEACE);
    }
}

TEST_F(CharacterActionTest, HeldItemTypesGiveTheirWeaponIndex) {
    const std::pair<WORD, WORD> cases[] = {
        {1, 2},   {2, 4},   {3, 5},   {4, 6},   {5, 6},   {6, 9},   {7, 10},  {8, 12},  {9, 5},  {10, 14},
        {11, 15}, {12, 15}, {13, 17}, {14, 18}, {16, 19}, {17, 20}, {18, 21}, {48, 24}, {0, 0},  {15, 0},
        {19, 0},  {47, 0},  {49, 0},  {0xffff, 0},
    };
    Action().SetMode(3);  // mounted: every index rides on an existing set
    for (auto [type, index] : cases) {
        Action().SetWeapon(type);
        EXPECT_EQ(Action().m_wWeaponIndex, index) << type;
    }
    EXPECT_EQ(m_folder.ErrLog(), "");
}

TEST_F(CharacterActionTest, MountedModesUseSet15ForWeaponIndex15AndSet0ForAnyOther) {
    const std::pair<WORD, DWORD> cases[] = {{11, 21}, {12, 21}, {1, 20}, {10, 20}, {0, 20}, {48, 20}};
    Action().SetMode(3);
    for (auto [type, handle] : cases) {
        Action().SetWeapon(type);
        EXPECT_EQ(BoundHandle(), handle) << type;
    }
    // Back on foot, the weapon's own set.
    Action().SetWeapon(1);
    Action().SetMode(ACTION_MODE_PEACE);
    EXPECT_EQ(Action().m_pWeapon, g_pCharacterState->GetMotionSet(0, 2));
}

TEST_F(CharacterActionTest, SkillRowsPast49AreRefusedAndTheRowKept) {
    const std::string kinds = "btKind <= 4 && btKind2 <= 4";
    const std::string row = "wRow < MotionFile::ROWS";
    struct Case {
        BYTE kind, kind2;
        WORD row;
        int kindLogs, rowLogs;
    };
    const Case cases[] = {{4, 4, 34, 0, 0}, {8, 3, 49, 1, 0}, {8, 4, 2, 1, 1}, {255, 255, 2, 1, 1}, {0, 200, 2, 1, 1}};
    for (const Case& c : cases) {
        ClearErrLog();
        StartMoving();
        Action().RequestState(ACTION_STAND);
        Action().Update(0);  // the stop phase: the row stays 2
        Action().SetSkill(c.kind, c.kind2, 1);
        Action().ApplyNextState();
        EXPECT_EQ(Action().m_wState, ACTION_SKILL);
        EXPECT_EQ(Action().GetRow(), c.row) << int(c.kind) << " " << int(c.kind2);
        EXPECT_EQ(CountLog(kinds), c.kindLogs);
        EXPECT_EQ(CountLog(row), c.rowLogs);
        Action().Stop();
    }
}

TEST_F(CharacterActionTest, TheBlowLandsOnceOnTheListedTargetsInIdOrder) {
    Target t3(3, 30, 1), t7(7, 45, 0);
    Action().AddTarget(&t7.creature);
    Action().AddTarget(&t3.creature);
    Action().AddTarget(&t7.creature);  // listed once
    ASSERT_EQ(Action().GetTargets().size(), 2u);
    Action().Attack();
    m_log.Clear();
    std::vector<int> frames;
    for (int frame = 1; frame <= 12; ++frame) {
        const size_t mark = m_log.Size();
        Action().Update(100);
        for (const std::string& line : m_log.Since(mark))
            if (line.find("Damage(") != std::string::npos) frames.push_back(frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{3, 3, 3, 3}));  // the wind-up is 300 long
    EXPECT_EQ(Hits(), (std::vector<std::string>{"t3.SetDamage(30,1)", "t3.ShowDamage(0,0)", "t7.SetDamage(45,0)",
                                                "t7.ShowDamage(0,0)"}));
    EXPECT_TRUE(Action().GetTargets().empty());
    EXPECT_EQ(Action().m_wState, ACTION_ATTACK);
    EXPECT_EQ(Action().m_bFinished, 1);
}

TEST_F(CharacterActionTest, ARangedBlowFliesAsAnEffectAndItsTargetsWaitForTheHitsToBeFlushed) {
    Target t5(5, 12, 0);
    Action().AddTarget(&t5.creature);
    Action().m_bRanged = 1;
    Action().Attack();
    m_log.Clear();
    for (int frame = 1; frame <= 12; ++frame) Action().Update(100);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"world.PlayEffect(" + DEFAULT_EFFECT + ",ptr,ptr,1)"}));
    EXPECT_EQ(Action().m_bFinished, 1);
    EXPECT_EQ(Action().GetTargets().size(), 1u);
    // The character's FlushHits when the missile arrives.
    Action().FireTargets();
    Action().ClearTargets();
    EXPECT_EQ(m_log.Count("t5.SetDamage(12,0)"), 1);
    EXPECT_TRUE(Action().GetTargets().empty());
}

TEST_F(CharacterActionTest, TargetsWithoutAPendingHitAreNotListed) {
    Target t4(4, 0, 0, false), t6(6, 9, 0);
    Action().AddTarget(nullptr);
    Action().AddTarget(&t4.creature);  // no pending hit
    Action().AddTarget(&t6.creature);
    EXPECT_EQ(CountLog("pTarget"), 1);
    EXPECT_EQ(CountLog("pDamage"), 1);
    ASSERT_EQ(Action().GetTargets().size(), 1u);
    EXPECT_EQ(Action().GetTargets().begin()->first, 6u);
    Action().RemoveTarget(nullptr);
    Action().RemoveTarget(&t6.creature);
    EXPECT_TRUE(Action().GetTargets().empty());
    // With no current target left, a ranged blow plays nothing.
    Action().m_bRanged = 1;
    Action().Attack();
    m_log.Clear();
    for (int frame = 1; frame <= 5; ++frame) Action().Update(100);
    EXPECT_EQ(Hits(), std::vector<std::string>{});
}

TEST_F(CharacterActionTest, APlayedActionRunsTwoAndAHalfSecondsAndCannotBeInterruptedByAnother) {
    const AnimRecord played{5, 14, 10, 2};  // 1000 long
    EXPECT_EQ(Action().PlayAction(&played), 1);
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"rider.SetState(6)"}));
    EXPECT_EQ(Action().m_wState, ACTION_PLAY);
    EXPECT_EQ(RecordText(Action().GetAction()), "{5,14,10,2}");
    EXPECT_EQ(Action().PlayAction(&played), 0);
    EXPECT_EQ(UpdateUntil(100, [&] { return Action().m_wState == ACTION_STAND; }), 25);
    EXPECT_EQ(Action().m_bFirstStep, 0);

    // A null record is logged and the previous one plays again.
    EXPECT_EQ(Action().PlayAction(nullptr), 1);
    EXPECT_EQ(CountLog("pAction"), 1);
    EXPECT_EQ(RecordText(Action().GetAction()), "{0,29,30,1}");
}

TEST_F(CharacterActionTest, DeathHoldsItsLastFrameAndHoldReportsState14) {
    Action().Die();
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"rider.SetState(5)"}));
    EXPECT_EQ(Action().m_bFinished, 0);
    EXPECT_EQ(UpdateUntil(100, [&] { return RecordText(Action().GetAction()) == "{9,9,1,6}"; }), 5);
    EXPECT_EQ(Action().m_wState, ACTION_DIE);
    EXPECT_EQ(Action().m_wReportedState, CREATURE_DEAD);
    // The character learns that the death is over, and it stays over.
    EXPECT_EQ(Action().m_bFinished, 1);
    for (int i = 0; i < 10; ++i) Action().Update(1000);
    EXPECT_EQ(Action().m_bFinished, 1);
    EXPECT_EQ(RecordText(Action().GetAction()), "{9,9,1,6}");
    Action().Hold();
    Action().Update(0);
    EXPECT_EQ(Action().GetRow(), 1);
    EXPECT_EQ(Action().m_wReportedState, CREATURE_HOLD);
    EXPECT_TRUE(m_log.Has("rider.SetState(14)"));
}

// The length a motion is measured against is asked of the model again whenever the slot holds
// another model or the record has changed, and only then.
TEST_F(CharacterActionTest, AMotionEndsByTheLengthOfTheModelInTheSlotAndTheRecordNow) {
    struct TwiceAsLong : LengthModel {
        DWORD GetAnimationLength() override { return 2 * LengthModel::GetAnimationLength(); }
    };
    // The death (500 long) ends on the fifth update of 100 ms; a model twice as slow takes ten.
    TwiceAsLong slower;
    Action().Die();
    const auto dead = [&] { return Action().m_bFinished == 1; };
    m_log.Clear();
    EXPECT_EQ(UpdateUntil(100, dead, 2), 0);
    m_pModel = &slower;
    EXPECT_EQ(UpdateUntil(100, dead), 8);
    m_pModel = &m_model;

    // The same model, the record rewritten in place: the wind-up (300 long) is over at 300 ms.
    Action().Die();
    EXPECT_EQ(UpdateUntil(100, dead, 2), 0);
    *Action().m_pAction = AnimRecord{0, 9, 10, 7};
    EXPECT_EQ(UpdateUntil(100, dead), 1);

    // Unchanged, the model is asked once.
    Action().Die();
    m_log.Clear();
    m_log.RecordDefault();
    m_log.RecordQueries({"model.GetAnimationLength"});
    EXPECT_EQ(UpdateUntil(100, dead), 5);
    EXPECT_EQ(m_log.Starting("model.GetAnimationLength").size(), 1u);
}

// A motion's end and the frame drawn are the single-precision sums of the motion time and speed,
// whatever their size: at the speed of 1 and below 2^23 they are also the whole numbers' sums, above it
// the sums round.
TEST_F(CharacterActionTest, AMotionEndsAndIsDrawnAtItsSinglePrecisionSums) {
    const auto expectedUpdates = [](DWORD length, DWORD elapsed, float speed) {
        DWORD time = 0;
        for (int update = 1; update <= 200; ++update) {
            // The update asks with the time before it and its own elapsed time.
            if (static_cast<float>(length) <=
                std::trunc(static_cast<float>(time) * speed) + static_cast<float>(elapsed) * speed)
                return update;
            time += elapsed;
        }
        return 0;
    };
    struct Case {
        DWORD length, elapsed;
    };
    const Case cases[] = {
        {500, 100},           {500, 33},           {1, 0},
        {0, 0},               {8388607, 4194303},  {8388608, 4194304},  // the last whole sum, the first past it
        {8388609, 8388608},   {16777217, 8388608},  // rounds down to 2^24: ends a sum early
        {16777219, 5592405},  {4294967295u, 900000000}, {50000000, 33}, {12345678, 6172839},
    };
    const std::map<DWORD, DWORD> lengths = g_mapAnimationLength;
    std::vector<std::unique_ptr<LengthModel>> models;  // each case's model not asked before: measured again
    for (const Case& c : cases) {
        m_pModel = models.emplace_back(std::make_unique<LengthModel>()).get();
        Action().Die();
        g_mapAnimationLength[BoundHandle()] = c.length;
        ASSERT_EQ(Action().GetSpeed(), 1.0f);
        const auto dead = [&] { return Action().m_bFinished == 1; };
        EXPECT_EQ(UpdateUntil(c.elapsed, dead), expectedUpdates(c.length, c.elapsed, 1.0f))
            << c.length << " long, " << c.elapsed << " ms";
    }
    g_mapAnimationLength = lengths;
    m_pModel = &m_model;

    // The frame of every motion time, at the speed of 1 and of an attack, against the plain product.
    const DWORD steps[] = {0, 1, 33, 4096, 8388607, 8388608, 16777215, 16777216, 16777217, 33554433, 2147483647u};
    for (const bool attack : {false, true}) {
        Action().m_dwAttackTime = 900;
        if (attack)
            Action().Attack();
        else
            Action().Stop();
        for (const DWORD step : steps) {
            Action().Update(step);
            const DWORD time = Action().GetMotionTime();
            EXPECT_EQ(Action().GetFrame(), static_cast<DWORD>(static_cast<float>(time) * Action().GetSpeed()))
                << time << " ms at " << Action().GetSpeed();
        }
    }
}

TEST_F(CharacterActionTest, EveryChangeIsForwardedToTheLinkedMountAction) {
    LengthModel horse(m_log, "horse.");
    CVehicleAction mount;
    mount.Init(&horse);
    mount.SetKind(0);
    mount.SetVehicleType(1);
    Action().m_pVehicleAction = &mount;
    Action().SetKind(0);
    EXPECT_EQ(mount.GetKind(), 0);
    Action().SetWeapon(11);
    EXPECT_EQ(mount.GetWeaponIndex(), 15);
    Action().SetMode(ACTION_MODE_MOUNTED + mount.GetMode());
    EXPECT_EQ(BoundHandle(), 21u);
    Action().SetWeapon(1);
    EXPECT_EQ(mount.GetWeaponIndex(), 0);

    Action().Attack();
    EXPECT_EQ(mount.GetRow(), Action().GetRow());
    EXPECT_EQ(mount.GetPhase(), 0);
    Action().Update(0);  // the empty mounted attack row is done at once
    EXPECT_EQ(Action().GetPhase(), PHASE_LOOP);
    EXPECT_EQ(mount.GetPhase(), 1);
    Action().Stop();
    EXPECT_EQ(mount.GetRow(), 0);
    EXPECT_EQ(mount.GetPhase(), 0);
    Action().m_pVehicleAction = nullptr;
}

TEST_F(CharacterActionTest, FootstepsFollowTheLoopAndWadeInWaterButNotWhileRiding) {
    struct Case {
        BOOL wading;
        bool riding;
        const char* sound;
    };
    const Case cases[] = {{0, false, "step.wav"}, {1, false, "etc_nul_0012.wav"}, {0, true, "none"}};
    for (const Case& c : cases) {
        CVehicleAction mount;
        Action().Stop();
        Action().m_bWading = c.wading;
        Action().m_pVehicleAction = c.riding ? &mount : nullptr;
        m_log.Clear();
        StartMoving();
        std::vector<int> steps;
        for (int frame = 1; frame <= 12; ++frame) {
            const size_t mark = m_log.Size();
            Action().Update(100);
            for (const std::string& line : m_log.Since(mark))
                if (line.rfind("sound.Play(", 0) == 0) {
                    EXPECT_EQ(line, std::string("sound.Play(") + c.sound + ",1,30)");
                    steps.push_back(frame);
                }
        }
        // The loop (400 long) starts stepping once it has played, then every 400 ms.
        EXPECT_EQ(steps, c.riding ? std::vector<int>{} : (std::vector<int>{3, 7, 11})) << c.wading << c.riding;
        Action().m_pVehicleAction = nullptr;
    }
}

TEST_F(CharacterActionTest, MissingSetsModelsAndMotionsAreLoggedAndTheBoundMotionKept) {
    // Weapon index 5 has no set in the file.
    Action().SetWeapon(3);
    EXPECT_EQ(CountLog("m_pWeapon"), 1);
    EXPECT_EQ(Action().m_wWeaponIndex, 5);
    EXPECT_EQ(BoundHandle(), 1u);
    Action().SetMode(1);
    EXPECT_EQ(CountLog("m_pWeapon"), 2);
    EXPECT_EQ(Action().GetMode(), ACTION_MODE_PEACE);
    Action().SetWeapon(0);
    Action().SetMode(12);
    EXPECT_EQ(CountLog("mode < MotionFile::CHARACTER_BLOCKS"), 1);
    Action().SetKind(3);
    EXPECT_EQ(CountLog("m_pWeapon"), 3);
    EXPECT_EQ(BoundHandle(), 1u);
    Action().RequestState(11);
    EXPECT_EQ(CountLog("state < NUM_ACTION_STATES"), 1);
    EXPECT_EQ(Action().m_wNextState, ACTION_STAND);

    // Without a model no motion ends by itself.
    Action().SetKind(0);
    m_pModel = nullptr;
    Action().Attack();
    for (int frame = 0; frame < 50; ++frame) Action().Update(100);
    EXPECT_EQ(Action().GetPhase(), PHASE_BEGIN);

    // Before the first binding, and before Init.
    ClearErrLog();
    CCharacterAction fresh;
    EXPECT_EQ(fresh.GetAction(), nullptr);
    fresh.Update(16);
    fresh.Stand();
    fresh.Attack();
    fresh.Die();
    fresh.Update(16);
    EXPECT_EQ(fresh.PlayAction(nullptr), 0);
    fresh.Init(&m_pModel, &m_world, nullptr);
    fresh.Stop();
    fresh.Update(16);
    EXPECT_GE(CountLog("m_pAction"), 2);
    EXPECT_GE(CountLog("m_pWeapon"), 1);
    EXPECT_GE(CountLog("m_pCreature"), 1);

    delete g_pCharacterState;
    g_pCharacterState = nullptr;
    ClearErrLog();
    CCharacterAction noTable;
    EXPECT_EQ(CountLog("g_pCharacterState"), 1);
}

TEST_F(CharacterActionTest, TheUnusedOperations) {
    Target dead(1, 1, 0), alive(2, 2, 0);
    dead.creature.Returns("IsDead", 1);
    Action().AddTarget(&dead.creature);
    Action().AddTarget(&alive.creature);
    m_log.Clear();
    Action().ShowDeadTargets();
    EXPECT_EQ(m_log.Starting("t1.Show"), std::vector<std::string>{"t1.ShowDamage(0,0)"});
    EXPECT_EQ(m_log.Starting("t2.Show"), std::vector<std::string>{});

    Action().SetEffect("arrow2");
    EXPECT_STREQ(Action().GetEffect(), "arrow2");
    Action().SetEffect(nullptr);
    EXPECT_EQ(CountLog("szEffect"), 1);
    EXPECT_STREQ(Action().GetEffect(), "arrow2");

    Action().m_bRanged = 1;
    struct Case {
        WORD itemType, index;
        BOOL ranged;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{2, 4, 1}, Case{7, 10, 0}, Case{48, 24, 0}}) {
        Action().SetWeapon(c.itemType);
        EXPECT_EQ(Action().m_wWeaponIndex, c.index);
        EXPECT_EQ(Action().IsRangedWeapon(), c.ranged) << c.index;
    }
    Action().m_bRanged = 0;
    Action().SetWeapon(0);
    EXPECT_EQ(Action().IsRangedWeapon(), 0);
}

}  // namespace
}  // namespace actions_test
