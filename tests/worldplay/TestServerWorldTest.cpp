// The game test server's world on its own: the bytes of the messages it writes, the walkers' walk over
// the town's walkable cells, the monsters' wander, chase and going, its options and script lines, and
// the messages on the wire through a plain socket deciphered here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "Conversation.h"
#include "OpenSslAes.h"
#include "Packages/World/Zone.h"
#include "Platform/Socket.h"
#include "RecordingSession.h"
#include "ServerScript.h"
#include "World.h"
#include "net/GameProtocol.h"
#include "support/Folders.h"
#include "support/Wait.h"

namespace {

using namespace std::chrono_literals;
using testserver::Fields;
using testserver::GAME;
using testserver::World;
using testserver::WorldOptions;
using Clock = std::chrono::steady_clock;
using worldplay::Bytes;
using worldplay::Expect;
using worldplay::RecordingSession;
using worldplay::Sent;
using worldplay::TownWorld;
using worldplay::TownZoneFile;

// The town as the map maker wrote it, read here on its own.
const world::Zone& Town() {
    static const world::Zone zone = [] {
        world::Zone z;
        std::string error;
        EXPECT_TRUE(z.Parse(support::ReadFile(TownZoneFile()), &error)) << error;
        return z;
    }();
    return zone;
}

bool TownGround(int x, int y) {
    return Town().OnGrid(x, y) && Town().IsWalkable(x, y, 0, false) && Town().StandingLayer(x, y, 0) == 0;
}

// The town's options, then the test's own.
void InTown(World& world, const std::function<void(WorldOptions&)>& more) {
    world.Change([&](WorldOptions& o) {
        o = TownWorld();
        more(o);
    });
}

// The world's own messages: the entry, and the others' comings, goings and walks.
const std::vector<uint16_t> kWorldsOwn = {SC_ENTER_WORLD,        SC_CHARACTER_APPEAR, SC_CHARACTER_MOVE,
                                          SC_CHARACTER_DISAPPEAR, SC_MONSTER_APPEAR,   SC_MONSTER_MOVE,
                                          SC_MONSTER_BATTLE,      SC_MONSTER_DISAPPEAR};

// Enters, answers the map-loaded request (keeping the world's own messages, not its themes') and runs
// steps, one period apart.
void Walk(World& world, RecordingSession& session, int steps) {
    const auto start = worldplay::EnterAndLoad(world, session);
    session.sent = session.Among(kWorldsOwn);
    const auto period = std::chrono::milliseconds(world.Options().stepMs);
    for (int i = 1; i <= steps; ++i) world.Tick(&session, start + i * period);
}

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
    ASSERT_EQ(plain.size(), e.bytes.size() - 7);
    EXPECT_EQ(plain[4 + 2 + 4 + 1], 0);
    EXPECT_EQ(Bytes(plain.end() - 7, plain.end()), Expect().D(0).B(0x12).B(0x34).B(0x56).bytes);
}

TEST(WorldMessagesTest, DisappearAndMoveHoldTheirFields) {
    EXPECT_EQ(testserver::DisappearFields(2002, true).Bytes(), Expect().D(2002).B(1).bytes);
    EXPECT_EQ(testserver::DisappearFields(2002, false).Bytes(), Expect().D(2002).B(0).bytes);
    EXPECT_EQ(testserver::MoveFields(2003, 499, -1, 2).Bytes(), Expect().D(2003).D(499).D(0xFFFFFFFF).B(2).bytes);
}

TEST(WorldMessagesTest, TheWalkersWearItemsOfTheCatalogue) {
    const char* source = std::getenv("VD_SOURCE");
    ASSERT_NE(source, nullptr);
    const std::string catalogue = support::ReadFile(std::string(source) + "/tools/itemmaker/ItemInfo.txt");
    ASSERT_FALSE(catalogue.empty());
    auto listed = [&](uint16_t id) { return catalogue.find("[" + std::to_string(id) + "]") != std::string::npos; };
    World world;
    InTown(world, [](WorldOptions& o) {
        o.walkers = testserver::kMaxWalkers;
    });
    RecordingSession session;
    world.OnEnterGame(session);
    ASSERT_EQ(world.Walkers().size(), size_t(testserver::kMaxWalkers));
    for (const testserver::Walker& w : world.Walkers()) {
        for (uint16_t item : w.items) EXPECT_TRUE(item == 0 || listed(item)) << w.name << " " << item;
        EXPECT_TRUE(w.weapon == 0 || listed(w.weapon)) << w.name;
        EXPECT_NE(w.items[0], 0) << "hair";
        EXPECT_NE(w.items[1], 0) << "face";
    }
}

TEST(WorldTest, EnteringTheTownSendsTheEntryForTheStartCellAndWaitsForTheMap) {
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
    std::set<uint32_t> ids;
    for (const Sent& a : appears) {
        testserver::FieldReader r(a.fields);
        ids.insert(r.Dword());
        EXPECT_FALSE(r.String().empty());
        r.Byte();
        EXPECT_EQ(r.Byte(), 0) << "those already about come without the arrival effect";
        const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
        EXPECT_TRUE(TownGround(x, y)) << x << "," << y;
        EXPECT_FALSE(x == 250 && y == 240);
    }
    EXPECT_EQ(ids, (std::set<uint32_t>{2001, 2002, 2003}));
    // A second answer adds nobody.
    world.OnMapLoaded(session, Clock::now());
    EXPECT_EQ(session.Of(SC_CHARACTER_APPEAR).size(), 3u);
    EXPECT_EQ(world.Counts().mapLoaded, 2);
    EXPECT_EQ(world.Counts().entries, 1);
}

TEST(WorldTest, AnUnwalkableStartMovesToTheNearestWalkableCell) {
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

TEST(WorldTest, WalkersStayOnWalkableCellsWithinTheirRoam) {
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
            EXPECT_FALSE(present[id]) << "appears twice without leaving";
            present[id] = true;
            if (id == testserver::kFirstWalkerId) ++keeperAppears;
        } else if (s.type == SC_CHARACTER_MOVE) {
            ASSERT_TRUE(present[id]) << "an absent walker moves";
            const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
            EXPECT_EQ(r.Byte(), 0);
            auto [fx, fy] = at[id];
            const int dx = x - fx, dy = y - fy;
            const int n = std::max(std::abs(dx), std::abs(dy));
            // One of the eight directions, at most the stride, every cell on the way open.
            ASSERT_TRUE(n >= 1 && n <= 4 && (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy))) << dx << "," << dy;
            for (int i = 1; i <= n; ++i) {
                const int cx = fx + dx / n * i, cy = fy + dy / n * i;
                ASSERT_TRUE(TownGround(cx, cy)) << cx << "," << cy;
                ASSERT_TRUE(TownGround(cx, cy - dy / n) && TownGround(cx - dx / n, cy)) << "slips between corners";
            }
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
            ASSERT_GT(&s - &session.sent[0], 0);
            EXPECT_EQ((&s - 1)->type, SC_CHARACTER_APPEAR);
            EXPECT_EQ(testserver::FieldReader((&s - 1)->fields).Dword(), testserver::kFirstWalkerId);
            ++flags;
        } else if (s.type != SC_ENTER_WORLD) {
            ADD_FAILURE() << "type " << s.type;
        }
    }
    EXPECT_GT(moves, 400 * 4);  // most of them walk every step
    EXPECT_GT(keeperAppears, 5);
    EXPECT_EQ(flags, keeperAppears - 1) << "each time the shop keeper came back";
    const testserver::WorldCounts counts = world.Counts();
    EXPECT_EQ(counts.steps, 400);
    EXPECT_EQ(counts.disappears, 80);
    EXPECT_EQ(counts.moves, moves);
}

TEST(WorldTest, LeavingWalkersComeBackAfterHalfTheirPeriodWithTheEffect) {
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

TEST(WorldTest, ASeedGivesTheSameWalkAndAnotherSeedAnother) {
    auto walk = [](uint32_t seed) {
        World world;
        InTown(world, [seed](WorldOptions& o) {
            o.seed = seed;
        });
        RecordingSession session;
        Walk(world, session, 30);
        std::vector<Bytes> all;
        for (const Sent& s : session.sent) all.push_back(s.fields);
        return all;
    };
    EXPECT_EQ(walk(7), walk(7));
    EXPECT_NE(walk(7), walk(8));
}

TEST(WorldTest, StepsFollowThePeriodOneAtATime) {
    World world;
    InTown(world, [](WorldOptions& o) {
        o.stepMs = 250;
        o.comeAndGo = 0;
    });
    RecordingSession session;
    const auto start = Clock::now();
    world.OnEnterGame(session);
    world.OnMapLoaded(session, start);
    EXPECT_EQ(world.Tick(&session, start + 100ms), 150);
    EXPECT_EQ(world.Counts().steps, 0);
    EXPECT_EQ(world.Tick(&session, start + 250ms), 250);
    EXPECT_EQ(world.Counts().steps, 1);
    // A pass long after takes one step, not a burst.
    world.Tick(&session, start + 10s);
    EXPECT_EQ(world.Counts().steps, 2);
}

TEST(WorldTest, TheWorldWaitsWhileItIsOffOrTheConnectionIsAnother) {
    World off;
    RecordingSession session;
    off.OnEnterGame(session);
    EXPECT_TRUE(session.sent.empty()) << "off by default";

    World world;
    world.SetOptions(TownWorld());
    world.OnEnterGame(session);
    world.OnMapLoaded(session, Clock::now());
    RecordingSession next(2);
    // The client came back on a new connection: nothing walks there until it enters again.
    EXPECT_LT(world.Tick(&next, Clock::now() + 1h), 0);
    EXPECT_LT(world.Tick(&session, Clock::now() + 2h), 0);
    EXPECT_TRUE(next.sent.empty());
    world.OnMapLoaded(next, Clock::now());
    EXPECT_TRUE(next.sent.empty());
}

TEST(WorldTest, WithoutItsZoneTheWorldEntersAndNobodyWalks) {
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

TEST(WorldTest, TheZoneOfAMapIdIsFoundInTheInstallation) {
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

TEST(WorldTest, PositionReportsAreRecordedAndOthersCounted) {
    World world;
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
    bool (*check)(const WorldOptions&);
};

TEST(WorldScriptTest, WorldLinesSetTheOptions) {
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
        testserver::TestServer server;
        std::string error;
        ASSERT_TRUE(testserver::LoadScript(server, c.line, &error)) << c.line << ": " << error;
        EXPECT_TRUE(c.check(server.GetWorld().Options())) << c.line;
    }
    testserver::TestServer server;
    std::string error;
    ASSERT_TRUE(testserver::LoadScript(server, "world on\nworld off\n", &error)) << error;
    EXPECT_FALSE(server.GetWorld().Options().enabled);
}

TEST(WorldScriptTest, BadWorldLinesNameTheirLineAndChangeNothing) {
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
        EXPECT_EQ(error, message) << line;
        EXPECT_EQ(server.GetWorld().Options().walkers, 3) << line;
        EXPECT_EQ(server.GetWorld().Options().monsters, 0) << line;
    }
}

// The town with three monsters and no walkers, then the test's own options.
void AmongMonsters(World& world, const std::function<void(WorldOptions&)>& more) {
    InTown(world, [&](WorldOptions& o) {
        o.walkers = 0;
        o.monsters = 3;
        more(o);
    });
}

int Far(int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }

// A monster's cell as the messages tell it.
struct Cell {
    int32_t x, y;
};

// Follows the monsters through the messages sent; checks each step is one of a walk on town ground.
class MonsterTracker {
public:
    void Take(const std::vector<Sent>& sent) {
        for (; m_next < sent.size(); ++m_next) {
            const Sent& s = sent[m_next];
            testserver::FieldReader r(s.fields);
            const uint16_t id = r.Word();
            if (s.type == SC_MONSTER_APPEAR) {
                EXPECT_EQ(r.Word(), testserver::kWolf);
                const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
                EXPECT_TRUE(TownGround(x, y)) << x << "," << y;
                at[id] = {x, y};
            } else if (s.type == SC_MONSTER_MOVE) {
                ASSERT_EQ(at.count(id), 1u) << id;
                const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
                EXPECT_TRUE(TownGround(x, y)) << x << "," << y;
                EXPECT_LE(Far(x, y, at[id].x, at[id].y), 2) << id;
                EXPECT_GE(Far(x, y, at[id].x, at[id].y), 1) << id;
                at[id] = {x, y};
            } else if (s.type == SC_MONSTER_BATTLE) {
                ASSERT_EQ(at.count(id), 1u) << id;
                battle[id] = r.Byte() != 0;
            } else if (s.type == SC_MONSTER_DISAPPEAR) {
                EXPECT_EQ(at.erase(id), 1u) << id;
            }
        }
    }
    std::map<uint16_t, Cell> at;
    std::map<uint16_t, bool> battle;

private:
    size_t m_next = 0;
};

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

TEST(MonsterWorldTest, TheLibrarysWorldHasNoMonstersUnlessAsked) {
    EXPECT_EQ(WorldOptions().monsters, 0);
    World world;
    AmongMonsters(world, [](WorldOptions& o) { o.monsters = 0; });
    RecordingSession session;
    world.OnEnterGame(session);
    world.OnMapLoaded(session, Clock::now());
    EXPECT_TRUE(world.Monsters().empty());
    EXPECT_LT(world.Tick(&session, Clock::now() + 1h), 0) << "nothing to step";
    EXPECT_TRUE(session.Of(SC_MONSTER_APPEAR).empty());
}

TEST(MonsterWorldTest, MonstersAppearAfterTheMapAndWanderOnWalkableCellsOfTheirArea) {
    // The default area, south of the start; and one on the square among its lamps, well and walls.
    for (auto [x, y] : {std::pair{-1, -1}, std::pair{250, 250}}) {
        World world;
        AmongMonsters(world, [&](WorldOptions& o) {
            o.monsters = testserver::kMaxMonsters;
            o.monsterX = x;
            o.monsterY = y;
            o.monsterRadius = 5;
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
            r.Word();
            r.Dword();
            r.Dword();
            EXPECT_EQ(r.Byte(), 15);
            EXPECT_EQ(r.Byte(), 30);
            EXPECT_EQ(r.Byte(), 0) << "at peace";
            EXPECT_EQ(r.Dword(), 100u);
            EXPECT_EQ(r.Dword(), 100u);
        }
        EXPECT_EQ(ids.size(), appears.size());
        EXPECT_EQ(*ids.begin(), testserver::kFirstMonsterId);
        MonsterTracker track;
        const auto period = std::chrono::milliseconds(world.Options().stepMs);
        const int cx = x >= 0 ? x : 250, cy = y >= 0 ? y : 240 - testserver::kMonsterOffset;
        for (int i = 1; i <= 200; ++i) {
            world.Tick(&session, start + i * period);
            track.Take(session.sent);
            std::set<std::pair<int, int>> cells;
            for (const auto& [id, cell] : track.at) {
                EXPECT_LE(Far(cell.x, cell.y, cx, cy), 5) << id;
                EXPECT_TRUE(cells.insert({cell.x, cell.y}).second) << "two on one cell";
                EXPECT_TRUE(world.Ground(cell.x, cell.y));
            }
        }
        EXPECT_GE(world.Counts().monsterMoves, 200) << "they wander";
        EXPECT_TRUE(session.Of(SC_MONSTER_BATTLE).empty()) << "nobody near them";
        // What the world holds is what it told.
        for (const testserver::Monster& m : world.Monsters()) {
            EXPECT_EQ(track.at.at(m.id).x, m.x);
            EXPECT_EQ(track.at.at(m.id).y, m.y);
        }
    }
}

TEST(MonsterWorldTest, TheOwnCharacterNearbyBringsThemToBattleAndTheyChaseItUntilItIsFar) {
    World world;
    AmongMonsters(world, [](WorldOptions& o) {
        o.startX = 250;
        o.startY = 184;  // the open south road
        o.monsterX = 250;
        o.monsterY = 178;
        o.monsterRadius = 2;
        o.monsterSight = 5;
    });
    RecordingSession session;
    const auto start = worldplay::EnterAndLoad(world, session);
    const auto period = std::chrono::milliseconds(world.Options().stepMs);
    MonsterTracker track;
    int step = 0;
    for (; step < 20; ++step) world.Tick(&session, start + (step + 1) * period);
    track.Take(session.sent);
    ASSERT_EQ(track.at.size(), 3u);
    for (const auto& [id, cell] : track.at) {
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
    world.OnMoveReport(session, report);
    world.Tick(&session, start + (++step) * period);
    track.Take(session.sent);
    EXPECT_EQ(session.Of(SC_MONSTER_BATTLE).size(), 6u);
    for (const auto& [id, cell] : track.at) EXPECT_FALSE(track.battle[id]) << id;
    // And wander back into their area.
    for (int i = 0; i < 30; ++i) world.Tick(&session, start + (++step) * period);
    track.Take(session.sent);
    for (const auto& [id, cell] : track.at) EXPECT_LE(Far(cell.x, cell.y, 250, 178), 2) << id;
}

TEST(MonsterWorldTest, AMonsterTakenAwayDisappearsAtOnceAndOnlyOnce) {
    World world;
    AmongMonsters(world, [](WorldOptions& o) { o.stepMs = 60000; });
    RecordingSession session;
    const auto start = worldplay::EnterAndLoad(world, session);
    const uint16_t id = testserver::kFirstMonsterId + 1;
    EXPECT_TRUE(world.KillMonster(id));
    EXPECT_FALSE(world.KillMonster(id)) << "gone already";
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
    EXPECT_EQ(next.Of(SC_MONSTER_APPEAR).size(), 2u);
    EXPECT_TRUE(next.Of(SC_MONSTER_DISAPPEAR).empty());
}

TEST(MonsterWorldTest, WithoutItsZoneTheWorldHasNoMonsters) {
    World world;
    AmongMonsters(world, [](WorldOptions& o) { o.zoneFile = "/nonexistent/land0001.map"; });
    RecordingSession session;
    world.OnEnterGame(session);
    world.OnMapLoaded(session, Clock::now());
    EXPECT_TRUE(world.Monsters().empty());
    EXPECT_TRUE(session.Of(SC_MONSTER_APPEAR).empty());
}

// A game connection in the clear: requests framed as the client frames them, messages deciphered here.
class Wire {
public:
    explicit Wire(int port) : m_socket(Platform::CreateTcpSocket()) {
        uint32_t address = 0;
        m_ok = Platform::ResolveIPv4("127.0.0.1", &address) && Platform::ConnectSocket(m_socket, address, port);
    }
    ~Wire() { Platform::CloseSocket(m_socket); }
    bool Ok() const { return m_ok; }
    void Send(uint16_t type, const Bytes& fields = {}) {
        const size_t n = fields.size() + 4;
        Bytes frame{uint8_t(n), uint8_t(n >> 8), uint8_t(type), uint8_t(type >> 8)};
        frame.insert(frame.end(), fields.begin(), fields.end());
        ASSERT_EQ(Platform::SendSocket(m_socket, frame.data(), int(frame.size())), int(frame.size()));
    }
    // Messages until one of that type came (true) or the wait ran out.
    bool Until(uint16_t type, std::chrono::milliseconds wait = 30s) {
        return support::WaitFor(
            [&] {
                Take();
                return std::any_of(messages.begin(), messages.end(), [&](const Sent& s) { return s.type == type; });
            },
            wait);
    }
    // The messages that have come, into messages.
    void Take() {
        Platform::SocketPoll poll{m_socket, true, false};
        while (Platform::PollSockets(&poll, 1, 0) > 0 && poll.readable) {
            uint8_t buffer[4096];
            const int n = Platform::ReceiveSocket(m_socket, buffer, sizeof buffer);
            if (n <= 0) return;
            m_in.insert(m_in.end(), buffer, buffer + n);
        }
        const testserver::Key key = testserver::PacketKey();
        while (m_in.size() >= 2) {
            const size_t size = m_in[0] | (m_in[1] << 8);
            if (m_in.size() < size) return;
            ASSERT_EQ((size - 2) % 16, 0u);
            Bytes body(size - 2);
            ASSERT_TRUE(testserver::OpenSslEcb(false, key.data(), 128, m_in.data() + 2, body.data(), body.size()));
            messages.push_back({uint16_t(body[0] | (body[1] << 8)), Bytes(body.begin() + 2, body.end())});
            m_in.erase(m_in.begin(), m_in.begin() + long(size));
        }
    }
    std::vector<Sent> messages;

private:
    Platform::SocketHandle m_socket;
    bool m_ok = false;
    Bytes m_in;
};

// Fields padded with zeros to whole blocks, as a deciphered message holds them.
Bytes Padded(Bytes fields) {
    fields.resize((fields.size() + 2 + 15) / 16 * 16 - 2, 0);
    return fields;
}

TEST(WorldServerTest, TheServerEntersSelectedCharactersAndWalksOthersOnTheWire) {
    testserver::TestServer server;
    InTown(server.GetWorld(), [](WorldOptions& o) {
        o.walkers = 2;
        o.stepMs = 20;
        o.comeAndGo = 0;
        o.startX = 250;
        o.startY = 184;
    });
    server.GetConversation().SetOwnSpeed(testserver::kWalkingSpeed);
    server.GetConversation().AddAfterEnter(99, Fields().Byte(7));
    ASSERT_TRUE(server.Start());
    Wire wire(server.Port(GAME));
    ASSERT_TRUE(wire.Ok());
    wire.Send(CS_SELECT_CHARACTER, Expect().D(0).bytes);
    ASSERT_TRUE(wire.Until(99));
    ASSERT_EQ(wire.messages.size(), 4u);
    // The record, the entry into the game, the world's entry right behind it, then what the test added.
    EXPECT_EQ(wire.messages[0].type, SC_CHARACTER_INFO);
    EXPECT_EQ(wire.messages[0].fields, Padded(server.GetConversation().CharacterInfo(0).Bytes()));
    EXPECT_EQ(wire.messages[1].type, SC_ENTER_GAME);
    EXPECT_EQ(wire.messages[2].type, SC_ENTER_WORLD);
    EXPECT_EQ(wire.messages[2].fields, Padded(Expect().W(1).D(250).D(184).B(0).B(0).B(0).D(0).D(0).bytes));
    EXPECT_EQ(wire.messages[3].type, 99);
    // The own speed in the record: three cells a second.
    const Bytes& info = wire.messages[0].fields;
    const size_t speedAt = 2 + 6 + 1 + 4 + 16 + 6 + 8 + 32 + 4 + 2;
    EXPECT_EQ(info.at(speedAt), testserver::kWalkingSpeed);

    wire.Send(CS_MAP_LOADED);
    ASSERT_TRUE(support::WaitFor(
        [&] {
            wire.Take();
            return std::count_if(wire.messages.begin(), wire.messages.end(),
                                 [](const Sent& s) { return s.type == SC_CHARACTER_MOVE; }) >= 10;
        },
        30s));
    EXPECT_EQ(wire.messages[4].type, SC_CHARACTER_APPEAR);
    EXPECT_EQ(wire.messages[5].type, SC_CHARACTER_APPEAR);
    for (size_t i = 6; i < wire.messages.size(); ++i) {
        // The themes' first messages come between the walks.
        if (wire.messages[i].type != SC_CHARACTER_MOVE) continue;
        testserver::FieldReader r(wire.messages[i].fields);
        const uint32_t id = r.Dword();
        EXPECT_TRUE(id == 2001 || id == 2002) << id;
        const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
        EXPECT_TRUE(TownGround(x, y)) << x << "," << y;
    }

    wire.Send(testserver::kMoveReport, Expect().D(250).D(185).B(0).bytes);
    ASSERT_TRUE(support::WaitFor([&] { return !server.GetWorld().Reports().empty(); }, 30s));
    EXPECT_EQ(server.GetWorld().Reports()[0], (testserver::PositionReport{250, 185, 0}));
    EXPECT_EQ(server.GetWorld().Counts().mapLoaded, 1);
    server.Stop();
}

TEST(WorldServerTest, TheLibrarysServerHasNoWorldUnlessAsked) {
    testserver::TestServer server;
    ASSERT_TRUE(server.Start());
    Wire wire(server.Port(GAME));
    ASSERT_TRUE(wire.Ok());
    wire.Send(CS_SELECT_CHARACTER, Expect().D(1).bytes);
    ASSERT_TRUE(wire.Until(SC_ENTER_GAME));
    wire.Send(CS_MAP_LOADED);
    testserver::Request request;
    while (server.WaitRequest(GAME, &request, 30000) && request.type != CS_MAP_LOADED) {
    }
    EXPECT_EQ(request.type, CS_MAP_LOADED);
    EXPECT_EQ(wire.messages.size(), 2u);
    EXPECT_EQ(server.GetWorld().Counts().entries, 0);
    server.Stop();
}

// ---- The fight ----

testserver::Request Ask(uint16_t type, const Bytes& fields, int connection = 1) {
    return worldplay::RequestOf(type, fields, connection);
}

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
    WorldOptions& world;
    testserver::FightOptions& fight;
    testserver::OwnCharacter& own;
};
using Arrange = std::function<void(FightSetup&)>;

// Among the town's monsters, with the test's settings.
void ArmedAmongMonsters(World& world, const Arrange& more) {
    testserver::FightOptions fight;
    testserver::OwnCharacter own = world.Own();
    AmongMonsters(world, [&](WorldOptions& o) {
        FightSetup setup{o, fight, own};
        more(setup);
    });
    world.Fight().SetOptions(fight);
    world.Select(own);
}

// One wolf on the open south road two cells north of the own character, which it has not noticed.
void BesideOneWolf(World& world, const Arrange& more = [](FightSetup&) {}) {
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

constexpr uint16_t kWolfId = testserver::kFirstMonsterId;

// The world entered and its map loaded; Step(n) runs the n-th step, a period after the one before.
class Fighting {
public:
    explicit Fighting(World& world)
        : m_world(world), m_start(worldplay::EnterAndLoad(world, session)), m_period(world.Options().stepMs) {}
    void Step(int n) { m_world.Tick(&session, m_start + n * m_period); }
    RecordingSession session;

private:
    World& m_world;
    Clock::time_point m_start;
    std::chrono::milliseconds m_period;
};

TEST(FightMessagesTest, TheFightsMessagesHoldTheirFields) {
    using namespace testserver;
    EXPECT_EQ(CharacterAttackFields(0x0BB9, 1000, 1, 1000).Bytes(), Expect().D(0x0BB9).D(1000).W(0).B(1).D(1000).bytes);
    EXPECT_EQ(CharacterHitMonsterFields(0x0BB9, 1000, 60, 1).Bytes(), Expect().W(0x0BB9).D(1000).W(60).B(1).bytes);
    EXPECT_EQ(MonsterHitCharacterFields(0x0BBA, 1001, 6, 0, 800).Bytes(),
              Expect().W(0x0BBA).D(1001).W(6).B(0).W(0).W(0).D(800).bytes);
    EXPECT_EQ(MonsterHpFields(0x0BB9, 40, 100).Bytes(), Expect().W(0x0BB9).D(40).D(100).bytes);
    EXPECT_EQ(DwordFields(0x01020304).Bytes(), Expect().D(0x01020304).bytes);
    EXPECT_EQ(MaxHpMpFields(100, 50).Bytes(), Expect().D(100).D(50).bytes);
    EXPECT_EQ(AttackRangeFields(2).Bytes(), Expect().B(2).bytes);
    EXPECT_EQ(ClassExpFields(2, -20).Bytes(), Expect().B(2).D(0xFFFFFFEC).bytes);
    EXPECT_EQ(ClassLevelUpFields(0, 2, 100, 20).Bytes(), Expect().B(0).W(2).D(100).D(20).bytes);
    EXPECT_EQ(TotalLevelFields(5, 5, 400).Bytes(), Expect().D(5).D(5).D(400).bytes);
    EXPECT_EQ(SkillCastFields(2501, 1000, 0x0BB9, 1, 0).Bytes(), Expect().W(2501).D(1000).D(0x0BB9).B(1).W(0).bytes);
    EXPECT_EQ(SkillListFields({2501, 0x0102}).Bytes(), Expect().B(2).W(2501).W(0x0102).bytes);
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
    const size_t mark = session.sent.size();
    world.Fight().SendFirst(session);
    const std::vector<Sent> sent = Since(session, mark);
    ASSERT_EQ(Types(sent), (std::vector<uint16_t>{SC_ATTACK_RANGE, SC_MAX_HP_MP, SC_HP, SC_SKILL_LIST}));
    EXPECT_EQ(sent[0].fields, Expect().B(3).bytes);
    EXPECT_EQ(sent[1].fields, Expect().D(120).D(40).bytes);
    EXPECT_EQ(sent[2].fields, Expect().D(120).bytes);
    EXPECT_EQ(sent[3].fields, Expect().B(1).W(2501).bytes);
    // Another connection, or a world turned off, hears nothing.
    RecordingSession other(2);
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
    EXPECT_EQ(sent[0].fields, Expect().D(kWolfId).D(1000).W(0).B(1).D(1000).bytes);
    EXPECT_EQ(sent[1].fields, Expect().W(kWolfId).D(1000).W(30).B(0).bytes);
    EXPECT_EQ(sent[2].fields, Expect().W(kWolfId).D(70).D(100).bytes);
    EXPECT_EQ(sent[3].fields, Expect().D(70).bytes);
    EXPECT_EQ(sent[4].fields, Expect().W(kWolfId).B(1).bytes);

    mark = session.sent.size();
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, attack));
    EXPECT_EQ(Types(Since(session, mark)),
              (std::vector<uint16_t>{SC_CHARACTER_ATTACK, SC_CHARACTER_HIT_MONSTER, SC_MONSTER_HP, SC_TARGET_HP}));
    EXPECT_EQ(world.Monsters()[0].hp, 40u);

    // The third hit is critical and doubled: the wolf dies.
    mark = session.sent.size();
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, attack));
    sent = Since(session, mark);
    ASSERT_EQ(Types(sent), (std::vector<uint16_t>{SC_CHARACTER_ATTACK, SC_CHARACTER_HIT_MONSTER, SC_MONSTER_HP,
                                                  SC_TARGET_HP, SC_MONSTER_DIE, SC_CLASS_EXP}));
    EXPECT_EQ(sent[1].fields, Expect().W(kWolfId).D(1000).W(60).B(1).bytes);
    EXPECT_EQ(sent[2].fields, Expect().W(kWolfId).D(0).D(100).bytes);
    EXPECT_EQ(sent[4].fields, Expect().W(kWolfId).bytes);
    EXPECT_EQ(sent[5].fields, Expect().B(0).D(40).bytes);
    ASSERT_EQ(world.Monsters().size(), 1u);
    EXPECT_TRUE(world.Monsters()[0].dead);
    EXPECT_EQ(world.Fight().Progress().exp, 40u);

    // The dead are not attacked.
    mark = session.sent.size();
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, attack));
    EXPECT_EQ(session.sent.size(), mark);
    const testserver::WorldCounts c = world.Counts();
    EXPECT_EQ(c.attacks, 3);
    EXPECT_EQ(c.hits, 3);
    EXPECT_EQ(c.monsterDeaths, 1);
    EXPECT_EQ(c.refusedAttacks, 1);
}

TEST(FightWorldTest, TheDeadLieAWhileAreTakenAwayAndComeBackWholeElsewhereInTheirArea) {
    World world;
    BesideOneWolf(world, [](FightSetup& s) {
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
    EXPECT_TRUE(world.Monsters().empty());
    // Away for three steps: an attack meanwhile is refused.
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes));
    EXPECT_EQ(session.Of(SC_CHARACTER_ATTACK).size(), 1u);
    const size_t appearsBefore = session.Of(SC_MONSTER_APPEAR).size();
    fight.Step(3);
    fight.Step(4);
    EXPECT_EQ(session.Of(SC_MONSTER_APPEAR).size(), appearsBefore);
    fight.Step(5);
    const std::vector<Sent> back = session.Of(SC_MONSTER_APPEAR);
    ASSERT_EQ(back.size(), appearsBefore + 1);
    testserver::FieldReader r(back.back().fields);
    EXPECT_EQ(r.Word(), kWolfId);
    EXPECT_EQ(r.Word(), testserver::kWolf);
    const auto x = int32_t(r.Dword()), y = int32_t(r.Dword());
    EXPECT_TRUE(TownGround(x, y)) << x << "," << y;
    EXPECT_LE(Far(x, y, 250, 182), 3);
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
    int step = 0;
    for (int kill = 1; kill <= 3; ++kill) {
        SCOPED_TRACE(kill);
        world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes));
        ASSERT_EQ(session.Of(SC_MONSTER_DIE).size(), size_t(kill));
        // Taken away, then back.
        while (world.Monsters().empty() || world.Monsters()[0].dead) {
            ASSERT_LT(step, 20);
            fight.Step(++step);
        }
    }
    const std::vector<Sent> up = session.Of(SC_CLASS_LEVEL_UP);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].fields, Expect().B(0).W(2).D(100).D(20).bytes);
    ASSERT_EQ(session.Of(SC_LEVEL_UP_EFFECT).size(), 1u);
    EXPECT_EQ(session.Of(SC_LEVEL_UP_EFFECT)[0].fields, Expect().D(1000).bytes);
    ASSERT_EQ(session.Of(SC_TOTAL_LEVEL).size(), 1u);
    EXPECT_EQ(session.Of(SC_TOTAL_LEVEL)[0].fields, Expect().D(5).D(5).D(400).bytes);
    EXPECT_EQ(session.Of(SC_CLASS_EXP).size(), 3u);
    EXPECT_EQ(world.Fight().Progress().levels[0], 2);
    EXPECT_EQ(world.Fight().Progress().exp, 20u);
    EXPECT_EQ(world.Counts().levelUps, 1);
}

TEST(FightWorldTest, AttacksAreRefusedOffTheWorldTooFarOrMalformed) {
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
        RecordingSession session;
        world.OnEnterGame(session);
        if (c.loaded) world.OnMapLoaded(session, Clock::now());
        RecordingSession other(2);
        RecordingSession& asked = c.request.connection == 2 ? other : session;
        const size_t mark = asked.sent.size();
        if (c.request.type == CS_MAGIC_HIT)
            world.Fight().OnMagicHit(asked, c.request);
        else
            world.Fight().OnAttackMonster(asked, c.request);
        EXPECT_EQ(asked.sent.size(), mark);
        EXPECT_EQ(world.Counts().attacks, 0);
    }
    // A world that is off answers nothing at all.
    World off;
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
    world.Fight().OnMagicHit(session, Ask(CS_MAGIC_HIT, Expect().D(kWolfId).D(1).bytes));
    EXPECT_EQ(Types(Since(session, mark)), (std::vector<uint16_t>{SC_CHARACTER_HIT_MONSTER, SC_MONSTER_HP, SC_TARGET_HP,
                                                                  SC_MONSTER_BATTLE}));
    mark = session.sent.size();
    world.Fight().OnSkillCast(session, Ask(CS_SKILL_CAST, Expect().W(2501).D(kWolfId).B(1).bytes));
    std::vector<Sent> sent = Since(session, mark);
    ASSERT_EQ(Types(sent), (std::vector<uint16_t>{SC_SKILL_CAST, SC_CHARACTER_HIT_MONSTER, SC_MONSTER_HP, SC_TARGET_HP}));
    EXPECT_EQ(sent[0].fields, Expect().W(2501).D(1000).D(kWolfId).B(1).W(0).bytes);
    EXPECT_EQ(world.Monsters()[0].hp, 40u);
    // A cast on the own character shows and hits nothing.
    mark = session.sent.size();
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
        o.monsterSight = 6;
        s.fight.monsterDamage = 9;
        s.fight.strikeSteps = 2;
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
        int backAfter;  // steps after the option
    } cases[] = {{testserver::kDeathToVillage, 1}, {testserver::kDeathAsGhost, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.option));
        World world;
        // Right beside it.
        BesideOneWolf(world, [](FightSetup& s) {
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
        ASSERT_GE(hp.size(), 4u);
        EXPECT_EQ(hp.back().fields, Expect().D(0).bytes);
        const std::vector<Sent> deaths = session.Of(SC_CHARACTER_DIE);
        ASSERT_EQ(deaths.size(), 1u);
        EXPECT_EQ(deaths[0].fields, Expect().D(1000).bytes);
        EXPECT_EQ(world.Own().hp, 0);

        // Dead: no strike and no attack; the option makes it a ghost.
        const int strikes = world.Counts().strikes;
        const int refused = world.Counts().refusedAttacks;
        for (int i = 0; i < 3; ++i) fight.Step(++step);
        world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes));
        EXPECT_EQ(world.Counts().strikes, strikes);
        EXPECT_EQ(world.Counts().refusedAttacks, refused + 1);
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

        for (int i = 1; i < c.backAfter; ++i) fight.Step(++step);
        EXPECT_EQ(world.Fight().Progress().returns, 0);
        mark = session.sent.size();
        fight.Step(++step);
        sent = Since(session, mark);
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
        EXPECT_EQ(world.Own().hp, 25);
    }
}

TEST(FightWorldTest, AnAttackedWolfChasesTheOwnCharacterFromAsFarAsTheAttackReachedAndStrikes) {
    World world;
    BesideOneWolf(world, [](FightSetup& s) {
        s.world.monsterX = 250;
        s.world.monsterY = 180;  // three to five cells off: far beyond its sight of one cell
        s.fight.reach = 6;
        s.fight.strikeSteps = 1;
        s.world.monstersStill = true;
    });
    Fighting fight(world);
    RecordingSession& session = fight.session;
    fight.Step(1);
    EXPECT_TRUE(session.Of(SC_MONSTER_MOVE).empty()) << "at peace it stands still";
    world.Fight().OnAttackMonster(session, Ask(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes));
    for (int step = 2; step <= 6; ++step) fight.Step(step);
    ASSERT_FALSE(world.Monsters().empty());
    const testserver::Monster wolf = world.Monsters()[0];
    EXPECT_TRUE(wolf.battle);
    EXPECT_EQ(Far(wolf.x, wolf.y, 250, 184), 1);
    EXPECT_GT(world.Counts().strikes, 0);
}

TEST(FightWorldTest, TheServersFightAnswersOnTheWire) {
    testserver::TestServer server;
    BesideOneWolf(server.GetWorld(), [](FightSetup& s) { s.world.stepMs = 60000; });
    ASSERT_TRUE(server.Start());
    Wire wire(server.Port(GAME));
    ASSERT_TRUE(wire.Ok());
    wire.Send(CS_SELECT_CHARACTER, Expect().D(0).bytes);
    ASSERT_TRUE(wire.Until(SC_ENTER_WORLD));
    wire.Send(CS_MAP_LOADED);
    ASSERT_TRUE(wire.Until(SC_HP));
    wire.Send(CS_ATTACK_MONSTER, Expect().D(kWolfId).bytes);
    ASSERT_TRUE(wire.Until(SC_TARGET_HP));
    std::vector<uint16_t> fight;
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
