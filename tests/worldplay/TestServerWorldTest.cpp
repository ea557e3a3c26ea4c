// The game test server's world on its own: the bytes of the messages it writes, the walkers' walk over
// the town's walkable cells, its options and script lines.
#include <gtest/gtest.h>

#include "TestServerWorld.h"

namespace server_world_test {
namespace {

// The world's own messages: the entry, and the others' comings, goings and walks.
const std::vector<uint16_t> kWorldsOwn = {SC_ENTER_WORLD,        SC_CHARACTER_APPEAR, SC_CHARACTER_MOVE,
                                          SC_CHARACTER_DISAPPEAR, SC_MONSTER_APPEAR,   SC_MONSTER_MOVE,
                                          SC_MONSTER_BATTLE,      SC_MONSTER_DISAPPEAR};

// Enters, answers the map-loaded request (keeping the world's own messages, not its themes') and runs
// steps, one period apart.
void Walk(World& world, RecordingSession& session, int steps) {
    const auto start = worldplay::EnterAndLoad(world, session);
    // Drops what the themes sent while the map was loaded. The ticks below append to the same list
    // unfiltered, so other messages a step causes, such as a name flag, do stay in it.
    session.sent = session.Among(kWorldsOwn);
    const auto period = std::chrono::milliseconds(world.Options().stepMs);
    // Counts from 1 because the first step is due one period after the map was loaded, not at
    // once. Each tick lands on its due time, so a tick makes one step.
    for (int i = 1; i <= steps; ++i) world.Tick(&session, start + i * period);
}


// Gives the fields values that differ from one another, so two swapped fields would show. The
// second guild goes out before the first, and the negative y of -5 travels as its 32-bit two's
// complement, 0xFFFFFFFB.
TEST(WorldMessagesTest, TheWorldEntryHoldsItsEightFields) {
    WorldOptions o;
    o.mapId = 0x0102;
    o.layer = 2;
    o.mapKind = 3;
    o.warFlag = 1;
    o.warGuild1 = 0x11223344;
    o.warGuild2 = 0x55667788;
    const Bytes expected = Expect().W(0x0102).D(300).D(0xFFFFFFFB).B(2).B(3).B(1).D(0x55667788).D(0x11223344).bytes;
    EXPECT_EQ(testserver::EnterWorldFields(o, 300, -5).Bytes(), expected);
}

// Builds the whole appear by hand and compares it byte for byte, so a field added, dropped or
// moved in AppearFields fails here. The cell's y is negative to cover the signed case.
TEST(WorldMessagesTest, AnAppearHoldsItsThirtyNineFields) {
    testserver::Walker w;
    w.id = 2005;
    w.name = "Yara";
    w.body = 1;
    w.x = 251;
    w.y = -3;
    w.layer = 1;
    const uint16_t items[10] = {10011, 10002, 1101, 1001, 10091, 2101, 2001, 2002, 2201, 10094};
    std::copy(std::begin(items), std::end(items), w.items);
    w.weapon = 1001;
    w.speed = 45;
    w.guild = "Wardens";
    w.red = 0x12;
    w.green = 0x34;
    w.blue = 0x56;
    Expect e;
    // Fields 1-6: id, name, body, arrival effect, then the cell, whose y of -3 becomes 0xFFFFFFFD.
    // The ten items below are fields 7-16.
    e.D(2005).S("Yara").B(1).B(1).D(251).D(0xFFFFFFFD);
    for (uint16_t item : items) e.W(item);
    e.B(0).B(1).W(1001).W(0).B(45).B(0);    // 17-22: -, layer, held weapon, on foot, speed, -
    e.S("Wardens").W(0).B(0).B(0);          // 23-26: guild name and value, no ghost, -
    e.B(0).D(0).D(0).S("");                 // 27-30: no held motion, its point, -
    e.B(0).D(0).B(0).B(0).S("");            // 31-35: the list's values, guild rank, no shop title
    e.D(1).B(0x12).B(0x34).B(0x56);         // 36-39: guild id, name colour
    EXPECT_EQ(testserver::AppearFields(w, true).Bytes(), e.bytes);

    // Without a guild its id is 0; without the effect its byte is 0.
    w.guild.clear();
    const Bytes plain = testserver::AppearFields(w, false).Bytes();
    // Only the seven letters of "Wardens" go. The empty guild name keeps its length, and the guild
    // id is still written, as 0.
    ASSERT_EQ(plain.size(), e.bytes.size() - 7);
    // The arrival effect's byte: behind the id (4), the name's length (2), "Yara" (4) and the body
    // (1), so at index 11.
    EXPECT_EQ(plain[4 + 2 + 4 + 1], 0);
    // The last seven bytes are the guild id (4) and the three colour bytes, which shows that the
    // colour stays when the guild is gone.
    EXPECT_EQ(Bytes(plain.end() - 7, plain.end()), Expect().D(0).B(0x12).B(0x34).B(0x56).bytes);
}

// The byte behind the id of a disappear is the effect, 1 or 0. A move's cell is signed like that
// of an appear, so a y of -1 is written as 0xFFFFFFFF.
TEST(WorldMessagesTest, DisappearAndMoveHoldTheirFields) {
    EXPECT_EQ(testserver::DisappearFields(2002, true).Bytes(), Expect().D(2002).B(1).bytes);
    EXPECT_EQ(testserver::DisappearFields(2002, false).Bytes(), Expect().D(2002).B(0).bytes);
    EXPECT_EQ(testserver::MoveFields(2003, 499, -1, 2).Bytes(), Expect().D(2003).D(499).D(0xFFFFFFFF).B(2).bytes);
}

TEST(WorldMessagesTest, TheWalkersWearItemsOfTheCatalogue) {
    const char* source = std::getenv("VD_SOURCE");
    // The catalogue is read from the source tree, so the test fails at once when VD_SOURCE is not
    // set, before the null pointer could reach std::string.
    ASSERT_NE(source, nullptr);
    const std::string catalogue = support::ReadFile(std::string(source) + "/tools/itemmaker/ItemInfo.txt");
    ASSERT_FALSE(catalogue.empty());
    // Looks for the id with its brackets, so that a short id is not found inside a longer one:
    // "[1001]" does not match "[10011]".
    auto listed = [&](uint16_t id) { return catalogue.find("[" + std::to_string(id) + "]") != std::string::npos; };
    World world;
    InTown(world, [](WorldOptions& o) {
        o.walkers = testserver::kMaxWalkers;
    });
    RecordingSession session;
    // Entering is enough to make the walkers; they are only sent to the client once it has loaded
    // the map.
    world.OnEnterGame(session);
    ASSERT_EQ(world.Walkers().size(), size_t(testserver::kMaxWalkers));
    for (const testserver::Walker& w : world.Walkers()) {
        // An item of 0 is let through here as nothing worn, but the first two, hair and face, must
        // be set for every walker.
        for (uint16_t item : w.items) EXPECT_TRUE(item == 0 || listed(item)) << w.name << " " << item;
        EXPECT_TRUE(w.weapon == 0 || listed(w.weapon)) << w.name;
        EXPECT_NE(w.items[0], 0) << "hair";
        EXPECT_NE(w.items[1], 0) << "face";
    }
}

TEST(TestServerWorldTest, EnteringTheTownSendsTheEntryForTheStartCellAndWaitsForTheMap) {
    World world;
    world.SetOptions(TownWorld());
    RecordingSession session;
    world.OnEnterGame(session);
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0].type, SC_ENTER_WORLD);
    EXPECT_EQ(session.sent[0].fields, Expect().W(1).D(250).D(240).B(0).B(0).B(0).D(0).D(0).bytes);
    EXPECT_TRUE(TownGround(250, 240)) << "the default start cell is the town's open ground";
    // Nobody walks before the client has the map.
    EXPECT_LT(world.Tick(&session, Clock::now() + 1h), 0);
    EXPECT_EQ(session.sent.size(), 1u);

    world.OnMapLoaded(session, Clock::now());
    const auto appears = session.Of(SC_CHARACTER_APPEAR);
    ASSERT_EQ(appears.size(), 3u);
    // A set, so that two walkers with the same id would leave it one short of the three expected
    // below.
    std::set<uint32_t> ids;
    for (const Sent& a : appears) {
        testserver::FieldReader r(a.fields);
        ids.insert(r.Dword());
        EXPECT_FALSE(r.String().empty());
        r.Byte();
        EXPECT_EQ(r.Byte(), 0) << "those already about come without the arrival effect";
        const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
        EXPECT_TRUE(TownGround(x, y)) << x << "," << y;
        // No walker may stand on the cell where the player enters.
        EXPECT_FALSE(x == 250 && y == 240);
    }
    EXPECT_EQ(ids, (std::set<uint32_t>{2001, 2002, 2003}));
    // A second answer adds nobody.
    world.OnMapLoaded(session, Clock::now());
    EXPECT_EQ(session.Of(SC_CHARACTER_APPEAR).size(), 3u);
    // Each answer is counted, even the second one that sends no appears, while the entries count
    // stays at the one OnEnterGame.
    EXPECT_EQ(world.Counts().mapLoaded, 2);
    EXPECT_EQ(world.Counts().entries, 1);
}

// The entry must carry the cell the world moved to and not the one in the options, or the client
// would start inside an obstacle. Both closed cells have open ground right beside them, hence the
// distance of at most 1.
TEST(TestServerWorldTest, AnUnwalkableStartMovesToTheNearestWalkableCell) {
    // The well on the square closes its cell; the lamp beside the road closes another.
    for (auto [x, y] : {std::pair{254, 254}, std::pair{243, 243}}) {
        ASSERT_FALSE(TownGround(x, y));
        World world;
        InTown(world, [&](WorldOptions& o) {
            o.startX = x;
            o.startY = y;
        });
        RecordingSession session;
        world.OnEnterGame(session);
        const testserver::PositionReport start = world.StartCell();
        EXPECT_TRUE(TownGround(start.x, start.y));
        EXPECT_LE(std::max(std::abs(start.x - x), std::abs(start.y - y)), 1);
        EXPECT_EQ(session.sent.at(0).fields, testserver::EnterWorldFields(world.Options(), start.x, start.y).Bytes());
    }
}

// Replays the recorded messages as a client would, keeping each walker's last cell and whether it
// is present, and checks each message against that state. An appear sets the cell, a move starts
// from it, and a disappear must find its walker present.
TEST(TestServerWorldTest, WalkersStayOnWalkableCellsWithinTheirRoam) {
    World world;
    InTown(world, [](WorldOptions& o) {
        o.walkers = testserver::kMaxWalkers;
        o.stride = 4;
        o.roam = 9;
        o.comeAndGo = 5;
        // The square, with its lamps, its well and the houses' walls about it.
        o.startX = 250;
        o.startY = 250;
    });
    RecordingSession session;
    Walk(world, session, 400);
    std::map<uint32_t, std::pair<int32_t, int32_t>> at;
    std::map<uint32_t, bool> present;
    int moves = 0, flags = 0, keeperAppears = 0;
    for (const Sent& s : session.sent) {
        testserver::FieldReader r(s.fields);
        const uint32_t id = r.Dword();
        if (s.type == SC_CHARACTER_APPEAR) {
            r.String();
            r.Byte();
            r.Byte();
            const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
            ASSERT_TRUE(TownGround(x, y)) << x << "," << y;
            at[id] = {x, y};
            // The map makes a missing entry false, so a walker's first appear passes and only a
            // second one without a disappear between them fails.
            EXPECT_FALSE(present[id]) << "appears twice without leaving";
            present[id] = true;
            if (id == testserver::kFirstWalkerId) ++keeperAppears;
        } else if (s.type == SC_CHARACTER_MOVE) {
            ASSERT_TRUE(present[id]) << "an absent walker moves";
            const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
            EXPECT_EQ(r.Byte(), 0);
            auto [fx, fy] = at[id];
            const int dx = x - fx, dy = y - fy;
            // The larger of the two distances is the number of cells walked, since a diagonal step
            // covers one cell both ways.
            const int n = std::max(std::abs(dx), std::abs(dy));
            // One of the eight directions, at most the stride, every cell on the way open.
            ASSERT_TRUE(n >= 1 && n <= 4 && (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy))) << dx << "," << dy;
            for (int i = 1; i <= n; ++i) {
                // dx / n and dy / n are each -1, 0 or 1, because a distance that is not 0 equals
                // n. A move of (-3, 3) has n = 3 and is checked at (-1, 1), (-2, 2) and (-3, 3)
                // from the last cell.
                const int cx = fx + dx / n * i, cy = fy + dy / n * i;
                ASSERT_TRUE(TownGround(cx, cy)) << cx << "," << cy;
                // On a diagonal these are the two cells beside the step, and both must be open. On
                // a straight move they are the cell itself and the one before it, so the check
                // adds nothing there.
                ASSERT_TRUE(TownGround(cx, cy - dy / n) && TownGround(cx - dx / n, cy)) << "slips between corners";
            }
            // Roam is measured from the start cell, again by the larger of the two distances, so
            // the walkers keep to a square of 19 by 19 cells.
            EXPECT_LE(std::max(std::abs(x - 250), std::abs(y - 250)), 9);
            at[id] = {x, y};
            ++moves;
        } else if (s.type == SC_CHARACTER_DISAPPEAR) {
            EXPECT_TRUE(present[id]);
            EXPECT_EQ(r.Byte(), 1) << "leaving shows the effect";
            present[id] = false;
        } else if (s.type == SC_NAME_FLAG_ON) {
            // The shop keeper's flag, right behind its coming back.
            EXPECT_EQ(s.fields, testserver::NameFlagFields("Maren").Bytes());
            // Makes sure there is a message before this one, since the next two checks step back
            // from s inside the vector. The loop must keep taking s by reference for that.
            ASSERT_GT(&s - &session.sent[0], 0);
            EXPECT_EQ((&s - 1)->type, SC_CHARACTER_APPEAR);
            EXPECT_EQ(testserver::FieldReader((&s - 1)->fields).Dword(), testserver::kFirstWalkerId);
            ++flags;
        } else if (s.type != SC_ENTER_WORLD) {
            ADD_FAILURE() << "type " << s.type;
        }
    }
    // Eight walkers over 400 steps could make 3200 moves at most; half of that must be passed,
    // which leaves room for walkers that are away or do not move in a step.
    EXPECT_GT(moves, 400 * 4);  // most of them walk every step
    EXPECT_GT(keeperAppears, 5);
    // The keeper's first appear was sent while the map was loaded, and Walk filters out name flags
    // from that time, so the flags are one fewer than the appears.
    EXPECT_EQ(flags, keeperAppears - 1) << "each time the shop keeper came back";
    const testserver::WorldCounts counts = world.Counts();
    EXPECT_EQ(counts.steps, 400);
    // One walker leaves every fifth step: 400 / 5 = 80.
    EXPECT_EQ(counts.disappears, 80);
    EXPECT_EQ(counts.moves, moves);
}

// With comeAndGo at 4, one walker leaves at step 4 and the next at step 8, and each stays away for
// 4 / 2 = 2 steps. The effect byte tells these comings from the first appears, which carry 0.
TEST(TestServerWorldTest, LeavingWalkersComeBackAfterHalfTheirPeriodWithTheEffect) {
    World world;
    InTown(world, [](WorldOptions& o) {
        o.walkers = 2;
        o.comeAndGo = 4;
    });
    RecordingSession session;
    Walk(world, session, 4);
    ASSERT_EQ(session.Of(SC_CHARACTER_DISAPPEAR).size(), 1u);
    EXPECT_EQ(session.Of(SC_CHARACTER_DISAPPEAR)[0].fields, testserver::DisappearFields(2001, true).Bytes());
    const size_t mark = session.sent.size();
    const auto start = Clock::now();
    // Step 5: still away; step 6: back, with the arrival effect; step 8: the second one leaves.
    world.Tick(&session, start + 5s + 100ms);
    // Still the two appears from the loading of the map.
    EXPECT_EQ(session.Of(SC_CHARACTER_APPEAR).size(), 2u);
    world.Tick(&session, start + 6s + 200ms);
    const auto appears = session.Of(SC_CHARACTER_APPEAR);
    ASSERT_EQ(appears.size(), 3u);
    testserver::FieldReader r(appears[2].fields);
    EXPECT_EQ(r.Dword(), 2001u);
    r.String();
    r.Byte();
    EXPECT_EQ(r.Byte(), 1);
    world.Tick(&session, start + 7s + 300ms);
    world.Tick(&session, start + 8s + 400ms);
    ASSERT_EQ(session.Of(SC_CHARACTER_DISAPPEAR).size(), 2u);
    EXPECT_EQ(session.Of(SC_CHARACTER_DISAPPEAR)[1].fields, testserver::DisappearFields(2002, true).Bytes());
    EXPECT_GT(session.sent.size(), mark);
}

TEST(TestServerWorldTest, ASeedGivesTheSameWalkAndAnotherSeedAnother) {
    auto walk = [](uint32_t seed) {
        World world;
        InTown(world, [seed](WorldOptions& o) {
            o.seed = seed;
        });
        RecordingSession session;
        Walk(world, session, 30);
        std::vector<Bytes> all;
        // Only the fields are compared. They hold ids and cells but no times, so two runs that
        // begin at different clock times can still be equal, and the walk must depend on the seed
        // alone.
        for (const Sent& s : session.sent) all.push_back(s.fields);
        return all;
    };
    EXPECT_EQ(walk(7), walk(7));
    EXPECT_NE(walk(7), walk(8));
}

TEST(TestServerWorldTest, StepsFollowThePeriodOneAtATime) {
    World world;
    InTown(world, [](WorldOptions& o) {
        o.stepMs = 250;
        o.comeAndGo = 0;
    });
    RecordingSession session;
    const auto start = Clock::now();
    world.OnEnterGame(session);
    world.OnMapLoaded(session, start);
    // Tick returns the milliseconds until the next step: 250 - 100 = 150 with nothing done yet,
    // then a full period once the step has been made.
    EXPECT_EQ(world.Tick(&session, start + 100ms), 150);
    EXPECT_EQ(world.Counts().steps, 0);
    EXPECT_EQ(world.Tick(&session, start + 250ms), 250);
    EXPECT_EQ(world.Counts().steps, 1);
    // A pass long after takes one step, not a burst.
    world.Tick(&session, start + 10s);
    EXPECT_EQ(world.Counts().steps, 2);
}

TEST(TestServerWorldTest, TheWorldWaitsWhileItIsOffOrTheConnectionIsAnother) {
    World off;
    RecordingSession session;
    off.OnEnterGame(session);
    EXPECT_TRUE(session.sent.empty()) << "off by default";

    World world;
    world.SetOptions(TownWorld());
    world.OnEnterGame(session);
    world.OnMapLoaded(session, Clock::now());
    // Stands for another connection, told apart from the first by its number.
    RecordingSession next(2);
    // The client came back on a new connection: nothing walks there until it enters again.
    EXPECT_LT(world.Tick(&next, Clock::now() + 1h), 0);
    // The tick for the new connection has stopped the walk on the old one too, so the order of
    // these two ticks matters: asked first, the old session would still have had a step due.
    EXPECT_LT(world.Tick(&session, Clock::now() + 2h), 0);
    EXPECT_TRUE(next.sent.empty());
    // A map-loaded answer counts only after an entry on the same connection, so this one brings no
    // walkers.
    world.OnMapLoaded(next, Clock::now());
    EXPECT_TRUE(next.sent.empty());
}

// A missing zone file is no error for the client: it gets its entry into the world, and only the
// walkers, which need the zone's cells, stay out. ZoneReady gives the reason and names the file.
TEST(TestServerWorldTest, WithoutItsZoneTheWorldEntersAndNobodyWalks) {
    World world;
    InTown(world, [](WorldOptions& o) {
        o.zoneFile = support::StageFolder() + "/Map/none.map";
    });
    std::string why;
    EXPECT_FALSE(world.ZoneReady(&why));
    EXPECT_NE(why.find("none.map"), std::string::npos) << why;
    RecordingSession session;
    Walk(world, session, 3);
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0].type, SC_ENTER_WORLD);
}

// The zone is chosen by map id and kind together: map 3 is found as kind 2 but not as kind 0. Each
// Change must make the world look again, as an answer kept from the call before would still say
// ready in the last check.
TEST(TestServerWorldTest, TheZoneOfAMapIdIsFoundInTheInstallation) {
    World world;
    world.Change([](WorldOptions& o) {
        o.installation = support::StageFolder();
        o.mapId = 2;
    });
    EXPECT_TRUE(world.ZoneReady());
    world.Change([](WorldOptions& o) {
        o.mapId = 3;
        o.mapKind = 2;
    });
    EXPECT_TRUE(world.ZoneReady()) << "the indoor zone bi_0003";
    world.Change([](WorldOptions& o) { o.mapKind = 0; });
    EXPECT_FALSE(world.ZoneReady());
}

// A report is exactly nine bytes: x, y and one more byte. The third is one byte short and the
// fourth one byte long; both go into badReports and leave the recorded list as it was.
TEST(TestServerWorldTest, PositionReportsAreRecordedAndOthersCounted) {
    World world;
    // The world is off here and nobody has entered, and the reports are recorded all the same.
    RecordingSession session;
    testserver::Request report;
    report.type = testserver::kMoveReport;
    report.fields = Expect().D(251).D(186).B(0).bytes;
    world.OnMoveReport(session, report);
    report.fields = Expect().D(252).D(187).B(1).bytes;
    world.OnMoveReport(session, report);
    report.fields = Expect().D(252).D(187).bytes;
    world.OnMoveReport(session, report);
    report.fields = Expect().D(252).D(187).B(1).B(0).bytes;
    world.OnMoveReport(session, report);
    EXPECT_EQ(world.Reports(), (std::vector<testserver::PositionReport>{{251, 186, 0}, {252, 187, 1}}));
    EXPECT_EQ(world.Counts().badReports, 2);
    EXPECT_TRUE(session.sent.empty()) << "reports are accepted without an answer";
}

struct ScriptCase {
    const char* line;
    // A plain function pointer, so the lambdas in the table cannot capture anything and see only
    // the options they are given.
    bool (*check)(const WorldOptions&);
};

TEST(WorldScriptTest, WorldLinesSetTheOptions) {
    // Lines that differ only in their optional last value come in pairs, which pins what is set
    // without it: kind 0, layer 0 and monster type 1.
    const ScriptCase cases[] = {
        {"world on", [](const WorldOptions& o) { return o.enabled; }},
        {"world map 2", [](const WorldOptions& o) { return o.mapId == 2 && o.mapKind == 0; }},
        {"world map 3 2", [](const WorldOptions& o) { return o.mapId == 3 && o.mapKind == 2; }},
        {"world start 250 184", [](const WorldOptions& o) { return o.startX == 250 && o.startY == 184 && o.layer == 0; }},
        {"world start 10 20 1", [](const WorldOptions& o) { return o.startX == 10 && o.startY == 20 && o.layer == 1; }},
        {"world walkers 0", [](const WorldOptions& o) { return o.walkers == 0; }},
        {"world walkers 8", [](const WorldOptions& o) { return o.walkers == 8; }},
        {"world step 300", [](const WorldOptions& o) { return o.stepMs == 300; }},
        {"world stride 1", [](const WorldOptions& o) { return o.stride == 1; }},
        {"world roam 5", [](const WorldOptions& o) { return o.roam == 5; }},
        {"world comeandgo 0", [](const WorldOptions& o) { return o.comeAndGo == 0; }},
        {"world seed 0xDEADBEEF", [](const WorldOptions& o) { return o.seed == 0xDEADBEEFu; }},
        {"world zone \"/tmp/a zone.map\"", [](const WorldOptions& o) { return o.zoneFile == "/tmp/a zone.map"; }},
        {"world monsters 2", [](const WorldOptions& o) { return o.monsters == 2 && o.monsterType == 1; }},
        {"world monsters 8 2", [](const WorldOptions& o) { return o.monsters == 8 && o.monsterType == 2; }},
        {"world monsters 0", [](const WorldOptions& o) { return o.monsters == 0; }},
        {"world monsterarea 240 230 6",
         [](const WorldOptions& o) { return o.monsterX == 240 && o.monsterY == 230 && o.monsterRadius == 6; }},
        {"world monstersight 7", [](const WorldOptions& o) { return o.monsterSight == 7; }},
    };
    for (const ScriptCase& c : cases) {
        // A fresh server for each line, so that no option set by an earlier case can make a later
        // check pass.
        testserver::TestServer server;
        std::string error;
        ASSERT_TRUE(testserver::LoadScript(server, c.line, &error)) << c.line << ": " << error;
        EXPECT_TRUE(c.check(server.GetWorld().Options())) << c.line;
    }
    testserver::TestServer server;
    std::string error;
    // The lines are applied in order, so the later one wins.
    ASSERT_TRUE(testserver::LoadScript(server, "world on\nworld off\n", &error)) << error;
    EXPECT_FALSE(server.GetWorld().Options().enabled);
}

TEST(WorldScriptTest, BadWorldLinesNameTheirLineAndChangeNothing) {
    // Most of the values lie just outside their range, such as 9 walkers where 8 is the most, or
    // cell 500 where 499 is the last. Kind and speed stop at 255 because each is sent as a single
    // byte.
    const std::pair<const char*, const char*> cases[] = {
        {"world", "line 1: expected on, off or a world setting"},
        {"world on now", "line 1: expected nothing after on"},
        {"world map", "line 1: expected <map id> [<kind>]"},
        {"world map 1 256", "line 1: expected <map id> [<kind>]"},
        {"world start 500 1", "line 1: expected <x> <y> [<layer>] (cells 0-499, layer 0-3)"},
        {"world start 1 1 4", "line 1: expected <x> <y> [<layer>] (cells 0-499, layer 0-3)"},
        {"world walkers 9", "line 1: expected walkers 0 to 8"},
        {"world step 5", "line 1: expected step 10 to 600000"},
        {"world stride 0", "line 1: expected stride 1 to 10"},
        {"world seed x", "line 1: expected a seed"},
        {"world zone", "line 1: expected a zone file"},
        {"world fly 1", "line 1: unknown world setting 'fly'"},
        {"world monsters 9", "line 1: expected monsters 0 to 8 [<type 1-65535>]"},
        {"world monsters 1 0", "line 1: expected monsters 0 to 8 [<type 1-65535>]"},
        {"world monsters", "line 1: expected monsters 0 to 8 [<type 1-65535>]"},
        {"world monsterarea 1 2", "line 1: expected <x> <y> <radius> (cells 0-499, radius 1 or more)"},
        {"world monsterarea 1 2 0", "line 1: expected <x> <y> <radius> (cells 0-499, radius 1 or more)"},
        {"world monstersight 0", "line 1: expected monstersight 1 to 499"},
        {"speed", "line 1: expected a speed"},
        {"speed 256", "line 1: expected a speed"},
    };
    for (auto [line, message] : cases) {
        testserver::TestServer server;
        std::string error;
        EXPECT_FALSE(testserver::LoadScript(server, line, &error)) << line;
        // Compares the whole text, so a change to a message or a range in the script reader has to
        // be made here as well.
        EXPECT_EQ(error, message) << line;
        // Three walkers and no monsters are what a new server starts with, so a refused value that
        // had been stored before its check would show here.
        EXPECT_EQ(server.GetWorld().Options().walkers, 3) << line;
        EXPECT_EQ(server.GetWorld().Options().monsters, 0) << line;
    }
}

}  // namespace
}  // namespace server_world_test
