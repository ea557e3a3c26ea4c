// The game test server's fight: the bytes of its messages, hits and kills, the dead's return, experience
// and levels, refused attacks, magic, the wolves' blows and the own character's death and return.
#include <gtest/gtest.h>

#include "TestServerWorld.h"

namespace server_world_test {
namespace {

// Connection 1 is the default here, unlike the 0 of RequestOf, because it matches the number a
// RecordingSession has by default. The fight compares connections: a request under another number
// is refused.
testserver::Request Ask(uint16_t type, const Bytes& fields, int connection = 1) {
    return worldplay::RequestOf(type, fields, connection);
}

// The messages after a mark, which is the size of the sent list taken before the action under
// test. The list only grows, so an earlier size is a valid start; a mark equal to the present size
// gives an empty result.
std::vector<Sent> Since(const RecordingSession& session, size_t mark) {
    return std::vector<Sent>(session.sent.begin() + long(mark), session.sent.end());
}

std::vector<uint16_t> Types(const std::vector<Sent>& sent) {
    std::vector<uint16_t> types;
    for (const Sent& s : sent) types.push_back(s.type);
    return types;
}

// What a fight test sets: the world's options, the fight's and the own character as selected.
struct FightSetup {
    // The three are references to what ArmedAmongMonsters is putting together. They hold only
    // while the arranging function runs, so it must change them in place and not keep them.
    WorldOptions& world;
    testserver::FightOptions& fight;
    testserver::OwnCharacter& own;
};
using Arrange = std::function<void(FightSetup&)>;

// Among the town's monsters, with the test's settings.
void ArmedAmongMonsters(World& world, const Arrange& more) {
    // Fight options start from their defaults and the own character from a copy of the world's.
    // The arranging function changes both while AmongMonsters sets the world's options.
    testserver::FightOptions fight;
    testserver::OwnCharacter own = world.Own();
    AmongMonsters(world, [&](WorldOptions& o) {
        FightSetup setup{o, fight, own};
        more(setup);
    });
    // Handed over only now, after the arranging function has run; set any earlier, the world would
    // get the values from before the test's changes.
    world.Fight().SetOptions(fight);
    world.Select(own);
}

// One wolf on the open south road two cells north of the own character, which it has not noticed.
void BesideOneWolf(World& world, const Arrange& more = [](FightSetup&) {}) {
    // The caller's function runs last, after the settings made here, so a test can override any of
    // them, such as the radius or the wolf's place, and leave the others as they are.
    ArmedAmongMonsters(world, [&](FightSetup& s) {
        WorldOptions& o = s.world;
        o.monsters = 1;
        o.startX = 250;
        o.startY = 184;
        o.monsterX = 250;
        o.monsterY = 182;
        o.monsterRadius = 1;
        o.monsterSight = 1;
        o.stepMs = 1000;
        more(s);
    });
}

// A second monster has the next id, kWolfId + 1, which the test with two wolves relies on.
constexpr uint16_t kWolfId = testserver::kFirstMonsterId;

// The world entered and its map loaded; Step(n) runs the n-th step, a period after the one before.
class Fighting {
public:
    // Building this enters the world and reports the map, so the world's options must be complete
    // before. The period is read once here; a later change of stepMs would not reach Step.
    explicit Fighting(World& world)
        : m_world(world), m_start(worldplay::EnterAndLoad(world, session)), m_period(world.Options().stepMs) {}
    // The time is worked out and not waited for: with a period of 1000 ms, Step(3) ticks the world
    // at three seconds after the start, at once. The number counts from the start and not from the
    // last call, so a test has to keep raising it.
    void Step(int n) { m_world.Tick(&session, m_start + n * m_period); }
    // Declared before m_start on purpose: members are built in the order of their declaration, and
    // the initializer of m_start already sends the entry through this session. Moved below it, the
    // session would be used before it exists.
    RecordingSession session;

private:
    World& m_world;
    Clock::time_point m_start;
    std::chrono::milliseconds m_period;
};

TEST(FightMessagesTest, TheFightsMessagesHoldTheirFields) {
    using namespace testserver;
    // The monster's id is four bytes wide in this message but two in the hit and hit point
    // messages below, so the width has to be looked at for each message by itself.
    EXPECT_EQ(CharacterAttackFields(0x0BB9, 1000, 1, 1000).Bytes(), Expect().D(0x0BB9).D(1000).W(0).B(1).D(1000).bytes);
    EXPECT_EQ(CharacterHitMonsterFields(0x0BB9, 1000, 60, 1).Bytes(), Expect().W(0x0BB9).D(1000).W(60).B(1).bytes);
    EXPECT_EQ(MonsterHitCharacterFields(0x0BBA, 1001, 6, 0, 800).Bytes(),
              Expect().W(0x0BBA).D(1001).W(6).B(0).W(0).W(0).D(800).bytes);
    EXPECT_EQ(MonsterHpFields(0x0BB9, 40, 100).Bytes(), Expect().W(0x0BB9).D(40).D(100).bytes);
    EXPECT_EQ(DwordFields(0x01020304).Bytes(), Expect().D(0x01020304).bytes);
    EXPECT_EQ(MaxHpMpFields(100, 50).Bytes(), Expect().D(100).D(50).bytes);
    EXPECT_EQ(AttackRangeFields(2).Bytes(), Expect().B(2).bytes);
    // Experience can be negative and goes out as its 32-bit two's complement: -20 is 0x100000000 -
    // 20 = 0xFFFFFFEC.
    EXPECT_EQ(ClassExpFields(2, -20).Bytes(), Expect().B(2).D(0xFFFFFFEC).bytes);
    EXPECT_EQ(ClassLevelUpFields(0, 2, 100, 20).Bytes(), Expect().B(0).W(2).D(100).D(20).bytes);
    EXPECT_EQ(TotalLevelFields(5, 5, 400).Bytes(), Expect().D(5).D(5).D(400).bytes);
    EXPECT_EQ(SkillCastFields(2501, 1000, 0x0BB9, 1, 0).Bytes(), Expect().W(2501).D(1000).D(0x0BB9).B(1).W(0).bytes);
    EXPECT_EQ(SkillListFields({2501, 0x0102}).Bytes(), Expect().B(2).W(2501).W(0x0102).bytes);
    // The count is a single byte, so 300 skills are cut to 255: one byte of count and two for each
    // skill, 511 in all.
    EXPECT_EQ(SkillListFields(std::vector<uint16_t>(300, 7)).Bytes().size(), 1u + 2 * 255);
    EXPECT_EQ(SkillListFields({}).Bytes(), Expect().B(0).bytes);
}

TEST(FightWorldTest, TheMapIsFollowedByTheAttackRangeAndTheOwnHitPoints) {
    World world;
    BesideOneWolf(world, [](FightSetup& s) {
        s.fight.attackRange = 3;
        s.own.hp = s.own.maxHp = 120;
        s.own.mp = s.own.maxMp = 40;
    });
    Fighting fight(world);
    RecordingSession& session = fight.session;
    // Taken after the entry and the map report, so that only what SendFirst sends when called
    // directly is looked at.
    const size_t mark = session.sent.size();
    world.Fight().SendFirst(session);
    const std::vector<Sent> sent = Since(session, mark);
    // The maximum comes before the current hit points, and the skills come last.
    ASSERT_EQ(Types(sent), (std::vector<uint16_t>{SC_ATTACK_RANGE, SC_MAX_HP_MP, SC_HP, SC_SKILL_LIST}));
    EXPECT_EQ(sent[0].fields, Expect().B(3).bytes);
    EXPECT_EQ(sent[1].fields, Expect().D(120).D(40).bytes);
    EXPECT_EQ(sent[2].fields, Expect().D(120).bytes);
    EXPECT_EQ(sent[3].fields, Expect().B(1).W(2501).bytes);
    // Another connection, or a world turned off, hears nothing.
    RecordingSession other(2);
    // This session has connection 2, while the world was entered on connection 1.
    world.Fight().SendFirst(other);
    EXPECT_TRUE(other.sent.empty());
}

TEST(FightWorldTest, HitsLowerTheWolfsHitPointsUntilItDiesAndTheKillGivesExperience) {
    World world;
    BesideOneWolf(world);
    Fighting fight(world);
    RecordingSession& session = fight.session;
    ASSERT_EQ(world.Monsters().size(), 1u);
    const Bytes attack = Expect().D(kWolfId).bytes;

    // The first hit: the attack, the hit, the hit points twice over, and the wolf fights back.
    size_t mark = session.sent.size();
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, attack));
    std::vector<Sent> sent = Since(session, mark);
    ASSERT_EQ(Types(sent), (std::vector<uint16_t>{SC_CHARACTER_ATTACK, SC_CHARACTER_HIT_MONSTER, SC_MONSTER_HP,
                                                  SC_TARGET_HP, SC_MONSTER_BATTLE}));
    // The own character's id is 1000, as that of the first slot; the wolf is named first as the
    // target.
    EXPECT_EQ(sent[0].fields, Expect().D(kWolfId).D(1000).W(0).B(1).D(1000).bytes);
    // A plain hit of 30 with the critical byte at 0, which leaves 70 of the wolf's 100.
    EXPECT_EQ(sent[1].fields, Expect().W(kWolfId).D(1000).W(30).B(0).bytes);
    EXPECT_EQ(sent[2].fields, Expect().W(kWolfId).D(70).D(100).bytes);
    EXPECT_EQ(sent[3].fields, Expect().D(70).bytes);
    EXPECT_EQ(sent[4].fields, Expect().W(kWolfId).B(1).bytes);

    mark = session.sent.size();
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, attack));
    // No battle message this time: it is sent when the wolf turns to fight, and it has been
    // fighting since the first hit.
    EXPECT_EQ(Types(Since(session, mark)),
              (std::vector<uint16_t>{SC_CHARACTER_ATTACK, SC_CHARACTER_HIT_MONSTER, SC_MONSTER_HP, SC_TARGET_HP}));
    // 100 - 30 - 30 = 40, which is less than the doubled third hit will take.
    EXPECT_EQ(world.Monsters()[0].hp, 40u);

    // The third hit is critical and doubled: the wolf dies.
    mark = session.sent.size();
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, attack));
    sent = Since(session, mark);
    ASSERT_EQ(Types(sent), (std::vector<uint16_t>{SC_CHARACTER_ATTACK, SC_CHARACTER_HIT_MONSTER, SC_MONSTER_HP,
                                                  SC_TARGET_HP, SC_MONSTER_DIE, SC_CLASS_EXP}));
    // The message holds the full 60 of the critical hit though only 40 were left; the wolf's hit
    // points stop at 0 and do not wrap round.
    EXPECT_EQ(sent[1].fields, Expect().W(kWolfId).D(1000).W(60).B(1).bytes);
    EXPECT_EQ(sent[2].fields, Expect().W(kWolfId).D(0).D(100).bytes);
    EXPECT_EQ(sent[4].fields, Expect().W(kWolfId).bytes);
    EXPECT_EQ(sent[5].fields, Expect().B(0).D(40).bytes);
    ASSERT_EQ(world.Monsters().size(), 1u);
    // A killed wolf stays in the list, marked dead, for as long as it lies there. A test that
    // looks for a living one must check the mark and not only the size.
    EXPECT_TRUE(world.Monsters()[0].dead);
    EXPECT_EQ(world.Fight().Progress().exp, 40u);

    // The dead are not attacked.
    mark = session.sent.size();
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, attack));
    EXPECT_EQ(session.sent.size(), mark);
    const testserver::WorldCounts c = world.Counts();
    // The blow at the dead wolf is counted as refused only, so attacks and hits stay at the three
    // that landed.
    EXPECT_EQ(c.attacks, 3);
    EXPECT_EQ(c.hits, 3);
    EXPECT_EQ(c.monsterDeaths, 1);
    EXPECT_EQ(c.refusedAttacks, 1);
}

TEST(FightWorldTest, TheDeadLieAWhileAreTakenAwayAndComeBackWholeElsewhereInTheirArea) {
    World world;
    BesideOneWolf(world, [](FightSetup& s) {
        // More than the wolf's 100 hit points, so one blow kills it and the steps can be counted
        // from there.
        s.fight.hitDamage = 1000;
        s.fight.corpseSteps = 2;
        s.fight.respawnSteps = 3;
        s.world.monsterRadius = 3;
    });
    Fighting fight(world);
    RecordingSession& session = fight.session;
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes));
    ASSERT_EQ(session.Of(SC_MONSTER_DIE).size(), 1u);
    // It lies there (and does not move) for two steps, then goes.
    fight.Step(1);
    EXPECT_TRUE(session.Of(SC_MONSTER_DISAPPEAR).empty());
    fight.Step(2);
    ASSERT_EQ(session.Of(SC_MONSTER_DISAPPEAR).size(), 1u);
    EXPECT_EQ(session.Of(SC_MONSTER_DISAPPEAR)[0].fields, Expect().W(kWolfId).bytes);
    EXPECT_TRUE(session.Of(SC_MONSTER_MOVE).empty());
    // Once taken away it is missing from the list altogether, unlike the corpse before.
    EXPECT_TRUE(world.Monsters().empty());
    // Away for three steps: an attack meanwhile is refused.
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes));
    // The one attack message is that of the killing blow; the refused attack added none.
    EXPECT_EQ(session.Of(SC_CHARACTER_ATTACK).size(), 1u);
    // The wolf already appeared when the map was loaded, so its return is told by one more message
    // than now.
    const size_t appearsBefore = session.Of(SC_MONSTER_APPEAR).size();
    fight.Step(3);
    fight.Step(4);
    EXPECT_EQ(session.Of(SC_MONSTER_APPEAR).size(), appearsBefore);
    // Two steps as a corpse and three away make step 5 the first on which it is back; steps 3 and
    // 4 must bring nothing.
    fight.Step(5);
    const std::vector<Sent> back = session.Of(SC_MONSTER_APPEAR);
    ASSERT_EQ(back.size(), appearsBefore + 1);
    // The reader moves on with each call, so the fields must be read in the order of the message:
    // id, kind, x, y, two bytes passed over, battle, hit points and their maximum.
    testserver::FieldReader r(back.back().fields);
    EXPECT_EQ(r.Word(), kWolfId);
    EXPECT_EQ(r.Word(), testserver::kWolf);
    const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
    EXPECT_TRUE(TownGround(x, y)) << x << "," << y;
    EXPECT_LE(Far(x, y, 250, 182), 3);
    // With a radius of 3 about (250,182) the own character's cell at (250,184) lies within the
    // area, so the wolf could come back onto it if the cell were not kept free.
    EXPECT_FALSE(x == 250 && y == 184) << "not on the own character";
    r.Byte();
    r.Byte();
    EXPECT_EQ(r.Byte(), 0) << "at peace";
    EXPECT_EQ(r.Dword(), 100u);
    EXPECT_EQ(r.Dword(), 100u);
    ASSERT_EQ(world.Monsters().size(), 1u);
    EXPECT_FALSE(world.Monsters()[0].dead);
    EXPECT_EQ(world.Monsters()[0].hp, 100u);
    EXPECT_EQ(world.Counts().monsterReturns, 1);
}

TEST(FightWorldTest, EnoughExperienceRaisesTheCloseAttackLevelWithItsEffect) {
    World world;
    BesideOneWolf(world, [](FightSetup& s) {
        s.fight.hitDamage = 1000;
        s.fight.killExp = 40;
        s.fight.expMax = 100;
        s.fight.corpseSteps = 1;
        s.fight.respawnSteps = 1;
    });
    Fighting fight(world);
    RecordingSession& session = fight.session;
    // Counted on through all three kills, since Step takes a number from the start and the time
    // must not run backwards.
    int step = 0;
    for (int kill = 1; kill <= 3; ++kill) {
        SCOPED_TRACE(kill);
        world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes));
        ASSERT_EQ(session.Of(SC_MONSTER_DIE).size(), size_t(kill));
        // Taken away, then back.
        while (world.Monsters().empty() || world.Monsters()[0].dead) {
            // Ends the test if the wolf does not come back, where the loop would otherwise run for
            // ever.
            ASSERT_LT(step, 20);
            fight.Step(++step);
        }
    }
    const std::vector<Sent> up = session.Of(SC_CLASS_LEVEL_UP);
    ASSERT_EQ(up.size(), 1u);
    // Three kills of 40 give 120; the level takes 100 of it and the remaining 20 carry over into
    // level 2.
    EXPECT_EQ(up[0].fields, Expect().B(0).W(2).D(100).D(20).bytes);
    ASSERT_EQ(session.Of(SC_LEVEL_UP_EFFECT).size(), 1u);
    EXPECT_EQ(session.Of(SC_LEVEL_UP_EFFECT)[0].fields, Expect().D(1000).bytes);
    ASSERT_EQ(session.Of(SC_TOTAL_LEVEL).size(), 1u);
    EXPECT_EQ(session.Of(SC_TOTAL_LEVEL)[0].fields, Expect().D(5).D(5).D(400).bytes);
    // The kill that raises the level sends its experience message like the other two.
    EXPECT_EQ(session.Of(SC_CLASS_EXP).size(), 3u);
    EXPECT_EQ(world.Fight().Progress().levels[0], 2);
    EXPECT_EQ(world.Fight().Progress().exp, 20u);
    EXPECT_EQ(world.Counts().levelUps, 1);
}

TEST(FightWorldTest, AttacksAreRefusedOffTheWorldTooFarOrMalformed) {
    // Each row differs in one thing from an attack that would succeed. The options are applied as
    // the caller's function of BesideOneWolf, and loaded tells whether the map is reported before
    // the request is made.
    struct Case {
        const char* name;
        Arrange options;
        testserver::Request request;
        bool loaded;
    };
    const Case cases[] = {
        {"no such monster", [](FightSetup&) {}, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId + 1).bytes), true},
        {"out of reach", [](FightSetup& s) { s.fight.reach = 1; }, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes), true},
        {"a short request", [](FightSetup&) {}, Ask(CS_ATTACK_MONSTER, Expect().W(kWolfId).bytes), true},
        {"another connection", [](FightSetup&) {}, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes, 2), true},
        {"before the map", [](FightSetup&) {}, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes), false},
        {"the magic hit of a character", [](FightSetup&) {}, Ask(CS_MAGIC_HIT, Expect().D(kWolfId).D(0).bytes), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        BesideOneWolf(world, c.options);
        // The entry is made by hand and not through Fighting, which always reports the map; one
        // row needs the state before that.
        RecordingSession session;
        world.OnEnterGame(session);
        if (c.loaded) world.OnMapLoaded(session, Clock::now());
        RecordingSession other(2);
        // The request goes in on the session whose number it carries, so the row for another
        // connection is refused for its number and not for a mismatch of the two.
        RecordingSession& asked = c.request.connection == 2 ? other : session;
        const size_t mark = asked.sent.size();
        if (c.request.type == CS_MAGIC_HIT)
            world.Fight().OnMagicHit(asked, c.request);
        else
            world.Fight().OnAttackMonster(asked, c.request);
        EXPECT_EQ(asked.sent.size(), mark);
        // Silence alone would not show that nothing happened; the count shows that no attack was
        // carried out either.
        EXPECT_EQ(world.Counts().attacks, 0);
    }
    // A world that is off answers nothing at all.
    World off;
    // Turned off in the arranging function, so not even the entry and the map report send
    // anything, and the whole list can be checked instead of what follows a mark.
    BesideOneWolf(off, [](FightSetup& s) { s.world.enabled = false; });
    RecordingSession session;
    off.OnEnterGame(session);
    off.OnMapLoaded(session, Clock::now());
    off.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes));
    off.Fight().SendFirst(session);
    EXPECT_TRUE(session.sent.empty());
}

TEST(FightWorldTest, MagicHitsAndSkillCastsHitTheWolfToo) {
    World world;
    BesideOneWolf(world);
    Fighting fight(world);
    RecordingSession& session = fight.session;
    size_t mark = session.sent.size();
    // The second number is 1 for a monster; with 0, as in the test of refused attacks, the target
    // is a character and nothing is hit. No attack message precedes the hit here.
    world.Fight().OnMagicHit(session, Ask(CS_MAGIC_HIT, Expect().D(kWolfId).D(1).bytes));
    EXPECT_EQ(Types(Since(session, mark)), (std::vector<uint16_t>{SC_CHARACTER_HIT_MONSTER, SC_MONSTER_HP, SC_TARGET_HP,
                                                                  SC_MONSTER_BATTLE}));
    mark = session.sent.size();
    world.Fight().OnSkillCast(session, Ask(CS_SKILL_CAST, Expect().W(2501).D(kWolfId).B(1).bytes));
    std::vector<Sent> sent = Since(session, mark);
    // The cast takes the place of the attack message, and the battle message is missing because
    // the magic hit has already set the wolf fighting.
    ASSERT_EQ(Types(sent), (std::vector<uint16_t>{SC_SKILL_CAST, SC_CHARACTER_HIT_MONSTER, SC_MONSTER_HP, SC_TARGET_HP}));
    EXPECT_EQ(sent[0].fields, Expect().W(2501).D(1000).D(kWolfId).B(1).W(0).bytes);
    EXPECT_EQ(world.Monsters()[0].hp, 40u);
    // A cast on the own character shows and hits nothing.
    mark = session.sent.size();
    // The target is the own id, 1000, with a 0 in the byte that is 1 for a monster, so the answer
    // names 1000 both as caster and as target.
    world.Fight().OnSkillCast(session, Ask(CS_SKILL_CAST, Expect().W(2502).D(1000).B(0).bytes));
    sent = Since(session, mark);
    ASSERT_EQ(Types(sent), std::vector<uint16_t>{SC_SKILL_CAST});
    EXPECT_EQ(sent[0].fields, Expect().W(2502).D(1000).D(1000).B(0).W(0).bytes);
    EXPECT_EQ(world.Monsters()[0].hp, 40u);
}

TEST(FightWorldTest, WolvesInBattleBesideTheOwnCharacterStrikeNowAndThenAndItNeverDies) {
    World world;
    ArmedAmongMonsters(world, [](FightSetup& s) {
        WorldOptions& o = s.world;
        o.monsters = 2;
        o.startX = 250;
        o.startY = 184;
        o.monsterX = 250;
        o.monsterY = 180;
        o.monsterRadius = 1;
        // The wolves stand within one cell of (250,180), at most five from the own character, so a
        // sight of 6 notices it without an attack.
        o.monsterSight = 6;
        s.fight.monsterDamage = 9;
        s.fight.strikeSteps = 2;
        // With death turned off the hit points stop at 1, which lets the strikes go on through all
        // thirty steps.
        s.fight.ownDeath = false;
        s.own.hp = s.own.maxHp = 40;
    });
    Fighting fight(world);
    RecordingSession& session = fight.session;
    for (int step = 1; step <= 30; ++step) fight.Step(step);
    const std::vector<Sent> strikes = session.Of(SC_MONSTER_HIT_CHARACTER);
    std::vector<Sent> hp = session.Of(SC_HP);
    ASSERT_FALSE(hp.empty());
    EXPECT_EQ(hp.front().fields, Expect().D(40).bytes) << "the entry's";
    // Without the entry's message each strike has exactly one hit point message after it, and both
    // lists can be walked with the same index.
    hp.erase(hp.begin());
    ASSERT_GE(strikes.size(), 4u);
    ASSERT_EQ(hp.size(), strikes.size());
    int32_t expected = 40;
    std::map<uint16_t, int> perWolf;
    for (size_t i = 0; i < strikes.size(); ++i) {
        testserver::FieldReader r(strikes[i].fields);
        const uint16_t id = r.Word();
        EXPECT_TRUE(id == kWolfId || id == kWolfId + 1) << id;
        ++perWolf[id];
        EXPECT_EQ(strikes[i].fields, Expect().W(id).D(1000).W(9).B(0).W(0).W(0).D(800).bytes);
        // From 40 the hit points go 31, 22, 13, 4 and then stay at 1. The sum is signed, so 4 - 9
        // gives -5 and is raised to 1, not wrapped to a huge number.
        expected = std::max(expected - 9, 1);
        EXPECT_EQ(hp[i].fields, Expect().D(uint32_t(expected)).bytes) << i;
    }
    EXPECT_EQ(perWolf.size(), 2u);
    // Each strikes at most every second step.
    for (const auto& [id, n] : perWolf) EXPECT_LE(n, 15) << id;
    EXPECT_EQ(world.Own().hp, 1);
    EXPECT_EQ(world.Counts().strikes, int(strikes.size()));
    // Far away, they strike no more.
    testserver::Request report = Ask(testserver::kMoveReport, Expect().D(250).D(134).B(0).bytes);
    // The report moves the own character to (250,134), fifty cells away from where the wolves were
    // fighting it.
    world.OnMoveReport(session, report);
    const size_t before = session.Of(SC_MONSTER_HIT_CHARACTER).size();
    for (int step = 31; step <= 40; ++step) fight.Step(step);
    EXPECT_EQ(session.Of(SC_MONSTER_HIT_CHARACTER).size(), before);
}

// Struck to 0 the own character dies; it strikes and is struck no more until its death option has made
// it a ghost and the ghost has come back whole: at once to the village, after the ghost's steps as a ghost.
TEST(FightWorldTest, TheOwnCharacterDiesAtNoHitPointsAndComesBackAfterItsDeathOption) {
    const struct {
        uint8_t option;
        // Counts the step of the return itself: 1 means the very next step, and 4 is the
        // ghostSteps set below.
        int backAfter;  // steps after the option
    } cases[] = {{testserver::kDeathToVillage, 1}, {testserver::kDeathAsGhost, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.option));
        World world;
        // Right beside it.
        BesideOneWolf(world, [](FightSetup& s) {
            // With a radius of 0 and no wandering the wolf stands exactly one cell north, so it
            // can strike at every step without having to walk first.
            s.world.monsterY = 183;
            s.world.monsterRadius = 0;
            s.world.monstersStill = true;
            s.fight.monsterDamage = 15;
            s.fight.strikeSteps = 1;
            s.fight.ghostSteps = 4;
            s.own.hp = s.own.maxHp = 40;
        });
        Fighting fight(world);
        RecordingSession& session = fight.session;
        ASSERT_EQ(world.Monsters().size(), 1u);
        world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes));
        int step = 0;
        while (!world.Fight().Progress().dead && step < 20) fight.Step(++step);
        ASSERT_TRUE(world.Fight().Progress().dead);
        // 40, 25, 10, then 0 and the death.
        std::vector<Sent> hp = session.Of(SC_HP);
        // The first of the four is the entry's 40. The last blow takes 15 from 10 and the hit
        // points stop at 0.
        ASSERT_GE(hp.size(), 4u);
        EXPECT_EQ(hp.back().fields, Expect().D(0).bytes);
        const std::vector<Sent> deaths = session.Of(SC_CHARACTER_DIE);
        ASSERT_EQ(deaths.size(), 1u);
        EXPECT_EQ(deaths[0].fields, Expect().D(1000).bytes);
        EXPECT_EQ(world.Own().hp, 0);

        // Dead: no strike and no attack; the option makes it a ghost.
        const int strikes = world.Counts().strikes;
        const int refused = world.Counts().refusedAttacks;
        // Alive, the character would be struck on each of these steps, as strikeSteps is 1; the
        // unchanged count shows that the dead are left alone.
        for (int i = 0; i < 3; ++i) fight.Step(++step);
        world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes));
        EXPECT_EQ(world.Counts().strikes, strikes);
        EXPECT_EQ(world.Counts().refusedAttacks, refused + 1);
        // Waiting does not make a ghost; only the death option does.
        EXPECT_TRUE(session.Of(SC_GHOST).empty());
        size_t mark = session.sent.size();
        world.Fight().OnDeathOption(session, Ask(CS_DEATH_OPTION, Expect().B(c.option).bytes));
        std::vector<Sent> sent = Since(session, mark);
        ASSERT_EQ(Types(sent), (std::vector<uint16_t>{SC_GHOST, SC_CHARACTER_GHOST}));
        EXPECT_EQ(sent[0].fields, Expect().B(1).bytes);
        EXPECT_EQ(sent[1].fields, Expect().D(1000).B(1).bytes);
        // A second option changes nothing.
        mark = session.sent.size();
        world.Fight().OnDeathOption(session, Ask(CS_DEATH_OPTION, Expect().B(c.option).bytes));
        EXPECT_TRUE(Since(session, mark).empty());

        // Runs one step fewer than backAfter, none for the village and three for the ghost, so
        // that the step after the loop is the one that must bring the return.
        for (int i = 1; i < c.backAfter; ++i) fight.Step(++step);
        EXPECT_EQ(world.Fight().Progress().returns, 0);
        mark = session.sent.size();
        fight.Step(++step);
        sent = Since(session, mark);
        // Must stop the test when it fails, since the first three messages are read by index and
        // the rest is copied from the fourth on.
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(sent[0].type, SC_GHOST);
        EXPECT_EQ(sent[0].fields, Expect().B(0).bytes);
        EXPECT_EQ(sent[1].type, SC_CHARACTER_GHOST);
        EXPECT_EQ(sent[1].fields, Expect().D(1000).B(0).bytes);
        EXPECT_EQ(sent[2].type, SC_HP);
        EXPECT_EQ(sent[2].fields, Expect().D(40).bytes);
        EXPECT_FALSE(world.Fight().Progress().dead);
        EXPECT_EQ(world.Fight().Progress().returns, 1);
        // The wolf beside it fights on.
        EXPECT_EQ(TypesOf(std::vector<Sent>(sent.begin() + 3, sent.end())),
                  (std::vector<uint16_t>{SC_MONSTER_HIT_CHARACTER, SC_HP}));
        // Healed to its full 40 and struck for 15 within the same step.
        EXPECT_EQ(world.Own().hp, 25);
    }
}

TEST(FightWorldTest, AnAttackedWolfChasesTheOwnCharacterFromAsFarAsTheAttackReachedAndStrikes) {
    World world;
    BesideOneWolf(world, [](FightSetup& s) {
        s.world.monsterX = 250;
        s.world.monsterY = 180;  // three to five cells off: far beyond its sight of one cell
        // Covers the five cells the wolf can be away at most, so the attack lands while the wolf
        // cannot see the attacker.
        s.fight.reach = 6;
        s.fight.strikeSteps = 1;
        // Keeps the wolf from wandering but not from chasing, so any movement after the attack is
        // the chase.
        s.world.monstersStill = true;
    });
    Fighting fight(world);
    RecordingSession& session = fight.session;
    fight.Step(1);
    EXPECT_TRUE(session.Of(SC_MONSTER_MOVE).empty()) << "at peace it stands still";
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes));
    // Five steps are enough: from five cells off the wolf needs four moves to stand beside the
    // character.
    for (int step = 2; step <= 6; ++step) fight.Step(step);
    ASSERT_FALSE(world.Monsters().empty());
    const testserver::Monster wolf = world.Monsters()[0];
    EXPECT_TRUE(wolf.battle);
    // One cell away means it stopped next to the character and not on its cell.
    EXPECT_EQ(Far(wolf.x, wolf.y, 250, 184), 1);
    EXPECT_GT(world.Counts().strikes, 0);
}

TEST(FightWorldTest, TheServersFightAnswersOnTheWire) {
    testserver::TestServer server;
    // A minute between steps keeps the world's own movements and strikes out of this short
    // exchange.
    BesideOneWolf(server.GetWorld(), [](FightSetup& s) { s.world.stepMs = 60000; });
    ASSERT_TRUE(server.Start());
    Wire wire(server.Port(GAME));
    ASSERT_TRUE(wire.Ok());
    wire.Send(CS_SELECT_CHARACTER, Expect().D(0).bytes);
    // Each wait lets the server finish one stage before the next request: the map is reported only
    // after the entry, and the attack comes only once the fight's first messages are there.
    ASSERT_TRUE(wire.Until(SC_ENTER_WORLD));
    wire.Send(CS_MAP_LOADED);
    ASSERT_TRUE(wire.Until(SC_HP));
    wire.Send(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes);
    ASSERT_TRUE(wire.Until(SC_TARGET_HP));
    std::vector<uint16_t> fight;
    // The connection also brings messages that are not the fight's, so only the listed types are
    // kept, in the order they arrived.
    for (const Sent& s : wire.messages)
        if (s.type == SC_ATTACK_RANGE || s.type == SC_MAX_HP_MP || s.type == SC_HP || s.type == SC_CHARACTER_ATTACK ||
            s.type == SC_CHARACTER_HIT_MONSTER || s.type == SC_MONSTER_HP || s.type == SC_TARGET_HP)
            fight.push_back(s.type);
    EXPECT_EQ(fight, (std::vector<uint16_t>{SC_ATTACK_RANGE, SC_MAX_HP_MP, SC_HP, SC_CHARACTER_ATTACK,
                                            SC_CHARACTER_HIT_MONSTER, SC_MONSTER_HP, SC_TARGET_HP}));
    EXPECT_EQ(server.GetWorld().Counts().hits, 1);
    server.Stop();
}

}  // namespace
}  // namespace server_world_test
