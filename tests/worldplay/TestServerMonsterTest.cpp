// The game test server's monsters: the bytes of their messages, their wander over their area, their chase
// of the own character and their going.
#include <gtest/gtest.h>

#include "TestServerWorld.h"

namespace server_world_test {
namespace {

// A monster's cell as the messages tell it.
struct Cell {
    // Signed, because a cell can be negative: the fields carry -2 as the Dword 0xFFFFFFFE, and the
    // cast back to int32_t gives -2 again.
    int32_t x, y;
};

// Follows the monsters through the messages sent; checks each step is one of a walk on town ground.
class MonsterTracker {
public:
    // May be called over and over with the same growing list: m_next keeps the place, so each
    // message is taken once and in the order it was sent. One tracker belongs to one session. An
    // ASSERT that fails returns from here without moving m_next on, so the next call meets the
    // same message again.
    void Take(const std::vector<Sent>& sent) {
        for (; m_next < sent.size(); ++m_next) {
            const Sent& s = sent[m_next];
            testserver::FieldReader r(s.fields);
            // Read before the type is looked at, since the four monster messages all begin with
            // the id. For any other message the word is simply dropped.
            const uint16_t id = r.Word();
            if (s.type == SC_MONSTER_APPEAR) {
                EXPECT_EQ(r.Word(), testserver::kWolf);
                const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
                EXPECT_TRUE(TownGround(x, y)) << x << "," << y;
                at[id] = {x, y};
            } else if (s.type == SC_MONSTER_MOVE) {
                // Stops here for an id that never appeared; at[id] below would otherwise make a
                // cell at 0,0 and measure the step from there.
                ASSERT_EQ(at.count(id), 1u) << id;
                const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
                EXPECT_TRUE(TownGround(x, y)) << x << "," << y;
                // Measured from the cell of the message before, so both checks must come before
                // at[id] is overwritten. A move of no cells fails as much as one of three.
                EXPECT_LE(Far(x, y, at[id].x, at[id].y), 2) << id;
                EXPECT_GE(Far(x, y, at[id].x, at[id].y), 1) << id;
                at[id] = {x, y};
            } else if (s.type == SC_MONSTER_BATTLE) {
                ASSERT_EQ(at.count(id), 1u) << id;
                battle[id] = r.Byte() != 0;
            } else if (s.type == SC_MONSTER_DISAPPEAR) {
                // erase gives the number of entries removed, so going twice, or going without
                // having appeared, gives 0 and fails. The entry in battle stays.
                EXPECT_EQ(at.erase(id), 1u) << id;
            }
        }
    }
    std::map<uint16_t, Cell> at;
    std::map<uint16_t, bool> battle;

private:
    // Index of the first message not yet taken.
    size_t m_next = 0;
};

// The values are picked so that a mix-up shows: hp and maxHp have eight different bytes between
// them, speed and battleSpeed differ, and y is negative. The last byte is 0 although no member set
// here stands for it.
TEST(MonsterMessagesTest, TheFourMessagesHoldTheirFields) {
    testserver::Monster m;
    m.id = 0x0BB9;
    m.type = testserver::kDireWolf;
    m.x = 251;
    m.y = -2;
    m.speed = 15;
    m.battleSpeed = 30;
    m.battle = true;
    m.hp = 0x01020304;
    m.maxHp = 0x05060708;
    EXPECT_EQ(testserver::MonsterAppearFields(m).Bytes(),
              Expect().W(0x0BB9).W(2).D(251).D(0xFFFFFFFE).B(15).B(30).B(1).D(0x01020304).D(0x05060708).B(0).bytes);
    EXPECT_EQ(testserver::MonsterIdFields(0x0BBA).Bytes(), Expect().W(0x0BBA).bytes);
    EXPECT_EQ(testserver::MonsterMoveFields(0x0BBB, -1, 230).Bytes(), Expect().W(0x0BBB).D(0xFFFFFFFF).D(230).bytes);
    EXPECT_EQ(testserver::MonsterBattleFields(0x0BBC, true).Bytes(), Expect().W(0x0BBC).B(1).bytes);
    EXPECT_EQ(testserver::MonsterBattleFields(0x0BBC, false).Bytes(), Expect().W(0x0BBC).B(0).bytes);
}

TEST(TestServerMonsterTest, TheLibrarysWorldHasNoMonstersUnlessAsked) {
    EXPECT_EQ(WorldOptions().monsters, 0);
    World world;
    // The count is set back to 0 by hand, as this helper otherwise gives a world with three
    // monsters, the number the tests below count on.
    AmongMonsters(world, [](WorldOptions& o) { o.monsters = 0; });
    RecordingSession session;
    world.OnEnterGame(session);
    world.OnMapLoaded(session, Clock::now());
    EXPECT_TRUE(world.Monsters().empty());
    // A whole hour ahead, so that any step would be due by then. A negative result means there is
    // nothing to wait for; a positive one comes while a step is still ahead.
    EXPECT_LT(world.Tick(&session, Clock::now() + 1h), 0) << "nothing to step";
    EXPECT_TRUE(session.Of(SC_MONSTER_APPEAR).empty());
}

TEST(TestServerMonsterTest, MonstersAppearAfterTheMapAndWanderOnWalkableCellsOfTheirArea) {
    // The default area, south of the start; and one on the square among its lamps, well and walls.
    for (auto [x, y] : {std::pair{-1, -1}, std::pair{250, 250}}) {
        World world;
        AmongMonsters(world, [&](WorldOptions& o) {
            o.monsters = testserver::kMaxMonsters;
            o.monsterX = x;
            o.monsterY = y;
            o.monsterRadius = 5;
            // The sight is kept at one cell so that the own character goes unnoticed; the check
            // after the loop wants no battle message at all.
            o.monsterSight = 1;
        });
        RecordingSession session;
        const auto start = Clock::now();
        world.OnEnterGame(session);
        EXPECT_TRUE(session.Of(SC_MONSTER_APPEAR).empty()) << "not before the client has the map";
        world.OnMapLoaded(session, start);
        const std::vector<Sent> appears = session.Of(SC_MONSTER_APPEAR);
        ASSERT_EQ(appears.size(), size_t(testserver::kMaxMonsters));
        std::set<uint16_t> ids;
        for (const Sent& a : appears) {
            testserver::FieldReader r(a.fields);
            ids.insert(r.Word());
            // The type and the cell are only passed over to reach the bytes behind them; the
            // tracker checks both further down.
            r.Word();
            r.Dword();
            r.Dword();
            EXPECT_EQ(r.Byte(), 15);
            EXPECT_EQ(r.Byte(), 30);
            EXPECT_EQ(r.Byte(), 0) << "at peace";
            EXPECT_EQ(r.Dword(), 100u);
            EXPECT_EQ(r.Dword(), 100u);
        }
        // The set swallows repeats, so equal sizes mean no id was given twice. It is also sorted,
        // which makes its first entry the lowest id.
        EXPECT_EQ(ids.size(), appears.size());
        EXPECT_EQ(*ids.begin(), testserver::kFirstMonsterId);
        MonsterTracker track;
        const auto period = std::chrono::milliseconds(world.Options().stepMs);
        // The centre the world should have used: -1 stands for the default, so the first round
        // expects 250 and 240 less kMonsterOffset, the second 250,250.
        const int cx = x >= 0 ? x : 250, cy = y >= 0 ? y : 240 - testserver::kMonsterOffset;
        for (int i = 1; i <= 200; ++i) {
            // The time is handed in, so 200 steps run without waiting, one period apart.
            world.Tick(&session, start + i * period);
            track.Take(session.sent);
            // Made anew for each step: a cell may be used again later, but not by two monsters at
            // the same time.
            std::set<std::pair<int, int>> cells;
            for (const auto& [id, cell] : track.at) {
                EXPECT_LE(Far(cell.x, cell.y, cx, cy), 5) << id;
                EXPECT_TRUE(cells.insert({cell.x, cell.y}).second) << "two on one cell";
                EXPECT_TRUE(world.Ground(cell.x, cell.y));
            }
        }
        // Counted over all the monsters together: on average at least one move for each of the 200
        // steps.
        EXPECT_GE(world.Counts().monsterMoves, 200) << "they wander";
        EXPECT_TRUE(session.Of(SC_MONSTER_BATTLE).empty()) << "nobody near them";
        // What the world holds is what it told.
        for (const testserver::Monster& m : world.Monsters()) {
            // at() throws for an id that was never told, where [] would quietly give 0,0.
            EXPECT_EQ(track.at.at(m.id).x, m.x);
            EXPECT_EQ(track.at.at(m.id).y, m.y);
        }
    }
}

TEST(TestServerMonsterTest, TheOwnCharacterNearbyBringsThemToBattleAndTheyChaseItUntilItIsFar) {
    World world;
    AmongMonsters(world, [](WorldOptions& o) {
        o.startX = 250;
        o.startY = 184;  // the open south road
        o.monsterX = 250;
        o.monsterY = 178;
        // The area's centre is 184 - 178 = 6 cells from the character, one more than the sight,
        // but its near edge at y 180 is only 4 away. So wandering brings the monsters into sight.
        o.monsterRadius = 2;
        o.monsterSight = 5;
    });
    RecordingSession session;
    const auto start = worldplay::EnterAndLoad(world, session);
    const auto period = std::chrono::milliseconds(world.Options().stepMs);
    MonsterTracker track;
    int step = 0;
    // Leaves step at 20, so the ++step below goes on with 21 and the time never runs backwards.
    for (; step < 20; ++step) world.Tick(&session, start + (step + 1) * period);
    track.Take(session.sent);
    ASSERT_EQ(track.at.size(), 3u);
    for (const auto& [id, cell] : track.at) {
        // An id without a battle message gets false from [], so a monster that stayed at peace
        // fails here.
        EXPECT_TRUE(track.battle[id]) << id;
        // Beside the own character, never on it.
        EXPECT_EQ(Far(cell.x, cell.y, 250, 184), 1) << id << " at " << cell.x << "," << cell.y;
    }
    // The battle switch comes once per monster, before its first chasing step.
    EXPECT_EQ(session.Of(SC_MONSTER_BATTLE).size(), 3u);
    // The character walks off by fifty cells: they give up and go back to peace.
    testserver::Request report;
    report.type = testserver::kMoveReport;
    report.fields = Expect().D(250).D(134).B(0).bytes;
    // The report only moves the character, 184 - 134 = 50 cells off; the monsters answer to it in
    // the Tick that follows.
    world.OnMoveReport(session, report);
    world.Tick(&session, start + (++step) * period);
    track.Take(session.sent);
    // Three switches into battle and three back out of it.
    EXPECT_EQ(session.Of(SC_MONSTER_BATTLE).size(), 6u);
    for (const auto& [id, cell] : track.at) EXPECT_FALSE(track.battle[id]) << id;
    // And wander back into their area.
    for (int i = 0; i < 30; ++i) world.Tick(&session, start + (++step) * period);
    track.Take(session.sent);
    for (const auto& [id, cell] : track.at) EXPECT_LE(Far(cell.x, cell.y, 250, 178), 2) << id;
}

TEST(TestServerMonsterTest, AMonsterTakenAwayDisappearsAtOnceAndOnlyOnce) {
    World world;
    // A step of a minute keeps the monsters still, so whatever the next few milliseconds bring
    // comes from the killing alone.
    AmongMonsters(world, [](WorldOptions& o) { o.stepMs = 60000; });
    RecordingSession session;
    const auto start = worldplay::EnterAndLoad(world, session);
    const uint16_t id = testserver::kFirstMonsterId + 1;
    EXPECT_TRUE(world.KillMonster(id));
    EXPECT_FALSE(world.KillMonster(id)) << "gone already";
    // One past the last id that kMaxMonsters monsters, numbered on from the first, could have.
    EXPECT_FALSE(world.KillMonster(testserver::kFirstMonsterId + testserver::kMaxMonsters));
    // Long before the next step.
    EXPECT_GT(world.Tick(&session, start + 1ms), 0);
    const std::vector<Sent> gone = session.Of(SC_MONSTER_DISAPPEAR);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].fields, Expect().W(id).bytes);
    world.Tick(&session, start + 2ms);
    EXPECT_EQ(session.Of(SC_MONSTER_DISAPPEAR).size(), 1u);
    EXPECT_EQ(world.Monsters().size(), 2u);
    EXPECT_EQ(world.Counts().monsterDisappears, 1);
    // It makes no more moves; the others go on.
    for (int i = 1; i <= 20; ++i) world.Tick(&session, start + i * 60s);
    for (const Sent& s : session.Of(SC_MONSTER_MOVE)) EXPECT_NE(testserver::FieldReader(s.fields).Word(), id);
    // Taken away before the client had the map: it never appears and nothing goes.
    RecordingSession next;
    world.OnEnterGame(next);
    EXPECT_TRUE(world.KillMonster(testserver::kFirstMonsterId));
    world.OnMapLoaded(next, start);
    world.Tick(&next, start + 1ms);
    // Two and not one: the monster killed in the first session is back for this entry, and only
    // the one just killed is lacking.
    EXPECT_EQ(next.Of(SC_MONSTER_APPEAR).size(), 2u);
    EXPECT_TRUE(next.Of(SC_MONSTER_DISAPPEAR).empty());
}

TEST(TestServerMonsterTest, WithoutItsZoneTheWorldHasNoMonsters) {
    World world;
    // Monsters are still asked for here; it is the zone, which cannot be read from this path, that
    // keeps them away.
    AmongMonsters(world, [](WorldOptions& o) { o.zoneFile = "/nonexistent/land0001.map"; });
    RecordingSession session;
    world.OnEnterGame(session);
    world.OnMapLoaded(session, Clock::now());
    EXPECT_TRUE(world.Monsters().empty());
    EXPECT_TRUE(session.Of(SC_MONSTER_APPEAR).empty());
}

}  // namespace
}  // namespace server_world_test
