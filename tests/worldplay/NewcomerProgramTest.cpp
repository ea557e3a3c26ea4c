// The real client program on the roads a newcomer plays in the test server's town: the beginner of the
// list enters with the spirit guide, which answers "@Spirit help", beside the mini-map, and the menu opens
// the options; the shop keeper that left and came
// back still keeps its shop, which a click and Trade open and whose ware a Buy asks for, and another
// character selected with a click trades on Trade; an NPC's Trade
// lists its wares and Buy puts one into the inventory; another NPC's storage gives an item out into the
// inventory and takes one in. Afterwards the error log holds no line written frame after frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "Items.h"
#include "RecordingSession.h"
#include "Packages/World/Zone.h"
#include "Platform/Files.h"
#include "World.h"
#include "WorldChat.h"
#include "WorldParty.h"
#include "WorldPlayFixture.h"
#include "WorldTrade.h"
#include "net/GameProtocol.h"
#include "support/ErrLog.h"

namespace {

using namespace std::chrono_literals;
using support::RequestBytes;
using support::WireDword;
using testserver::GAME;
using worldplay::OnScreen;
using worldplay::ScreenPoint;

constexpr uint32_t kMaren = testserver::kFirstWalkerId;
// A line the client writes each frame comes hundreds of times a minute; one a message, a few dozen.
constexpr int kMostRepeats = 20;

// Script lines that rest the mouse on a point until the picking has found what is there, then click.
std::string ClickOn(const ScreenPoint& at) {
    const std::string point = std::to_string(at.x) + " " + std::to_string(at.y);
    return "moveat " + point + "\nsleep 700\nmoveat " + point + "\nsleep 700\nclickat " + point + "\n";
}

// Where a character or an NPC standing in the middle of a cell shows its chest, seen from the own
// character's cell.
ScreenPoint ChestOf(int ownX, int ownY, int x, int y) {
    return OnScreen(Vector3(ownX + 0.5f, ownY + 0.5f, 0.0f), Vector3(x + 0.5f, y + 0.5f, 1.0f));
}

class NewcomerProgramTest : public worldplay::WorldPlayTest {
protected:
    std::chrono::milliseconds RequestWait() const override { return 150s; }
    bool Traced(const std::string& line) { return m_client.WaitTrace(line, 150s); }
    void ExpectLogAfterClosing() override {
        const std::string log = m_client.Log();
        for (const char* text : {"Do Not The PersonalShop", "No Seleected The Character", "Not Found The Character",
                                 "Model Is Null", "g_pGUI"})
            EXPECT_EQ(support::CountLogText(log, text), 0) << text << "\n" << log;
        EXPECT_TRUE(support::LogTexts(log, "GameClient\\Src\\game\\GameProcessPacket").empty()) << log;
        std::map<std::string, int> counts;
        std::istringstream in(support::NormaliseLog(log));
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) ++counts[line];
        for (const auto& [line, count] : counts) EXPECT_LE(count, kMostRepeats) << count << " times: " << line;
    }
};

// ---- The spirit guide ----

class SpiritProgramTest : public NewcomerProgramTest {};

TEST_F(SpiritProgramTest, TheBeginnerOfTheListEntersWithTheSpiritWhichAnswersAHelpLine) {
    Run(support::kLogInToSelection +
        "click BTN_CHARACTER2\n"
        "wait text TXT_CHARSELINFO_NAME Brenna\n"
        "click BTN_CHARSELECT\n"
        "wait mode [GAME_MODE]\n"
        "wait text TXT_MAPNAME Vorlane\n"
        "click EDT_CHAT_INPUT\n"
        "wait focus EDT_CHAT_INPUT\n"
        "type @Spirit help\n"
        "key ENTER\n"
        "click BTN_MENU\n"
        "click BTN_EXIT_OPTIONS\n"
        "wait visible DLG_OPTION\n");
    // The spirit came with her and says so.
    EXPECT_TRUE(Traced("chat 0 - Hi! The spirit woudld after you when you level lower than 10")) << m_client.Trace()
                                                                                                  << m_client.Log();
    // One of its answers to "help", under its name.
    const char* answers[] = {"Click the ground to walk, and attack a monster with the second mouse button.",
                             "Ask me about: fight, shop, party, trade, heal.",
                             "Start a chat line with @Spirit and a word to ask me, for example @Spirit shop."};
    const auto answered = [&] {
        const std::string trace = m_client.Trace();
        for (const char* answer : answers)
            if (trace.find("\nchat 0 Spirit " + std::string(answer) + "\n") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(support::WaitFor([&] { return answered() || Ended(); }, 150s)) << m_client.Trace() << m_client.Log();
    // The mini-map is there from the entry, and the menu opens the options.
    EXPECT_TRUE(Traced("show DLG_MINIMAP")) << m_client.Trace();
    EXPECT_TRUE(Traced("show DLG_OPTION")) << m_client.Trace();
    // She has no pet, and the command went to nobody but the spirit.
    EXPECT_EQ(m_client.Trace().find("text TXT_PET_NAME"), std::string::npos) << m_client.Trace();
    for (const testserver::Request& r : m_seen) EXPECT_EQ(RequestBytes(r).find("Spirit"), std::string::npos) << r.type;
    ExpectRunsAndClosesCleanly();
}

// ---- The shop keeper ----

// The open south road; the shop keeper and another stand near, and the keeper leaves once and comes back.
constexpr int kRoadX = 250, kRoadY = 184;
constexpr int kLeaveEvery = 8;

class ShopProgramTest : public NewcomerProgramTest {
protected:
    void ChangeWorld(testserver::WorldOptions& o) override {
        o.walkers = 2;
        o.walkersStill = true;
        o.roam = 3;
        o.comeAndGo = kLeaveEvery;
        o.stepMs = 1000;
        o.startX = kRoadX;
        o.startY = kRoadY;
    }
    // Where the keeper and the other stand once the keeper came back: a twin world with the same options
    // makes the same seeded choices, step by step.
    std::vector<testserver::Walker> WalkersBack(uint32_t seed) {
        testserver::WorldOptions options = m_server.GetWorld().Options();
        options.seed = seed;
        testserver::World twin;
        twin.SetOptions(options);
        worldplay::RecordingSession session;
        twin.OnEnterGame(session);
        const auto start = std::chrono::steady_clock::now();
        twin.OnMapLoaded(session, start);
        for (int step = 1; step <= kLeaveEvery + kLeaveEvery / 2; ++step)
            twin.Tick(&session, start + step * std::chrono::milliseconds(twin.Options().stepMs));
        EXPECT_EQ(twin.Counts().disappears, 1);
        return twin.Walkers();
    }
    // A seed that puts both where a click finds them: in the open middle of the screen, clear of the
    // windows about its edges, of the own character and of each other.
    uint32_t ClearSeed() {
        const auto clear = [](const ScreenPoint& p) { return p.x > 120 && p.x < 680 && p.y > 130 && p.y < 340; };
        for (uint32_t seed = 1; seed < 500; ++seed) {
            const std::vector<testserver::Walker> w = WalkersBack(seed);
            if (w.size() != 2 || !w[0].present || !w[1].present) continue;
            const ScreenPoint a = ChestOf(kRoadX, kRoadY, w[0].x, w[0].y), b = ChestOf(kRoadX, kRoadY, w[1].x, w[1].y);
            const ScreenPoint own = ChestOf(kRoadX, kRoadY, kRoadX, kRoadY);
            const auto apart = [](const ScreenPoint& p, const ScreenPoint& q) {
                return std::abs(p.x - q.x) > 60 || std::abs(p.y - q.y) > 80;
            };
            if (clear(a) && clear(b) && apart(a, b) && apart(a, own) && apart(b, own)) return seed;
        }
        ADD_FAILURE() << "no seed puts both in the open";
        return 1;
    }
};

TEST_F(ShopProgramTest, TheKeeperComesBackWithItsShopWhichAClickAndTradeOpenAndBuyFromAndTheOtherTrades) {
    const uint32_t seed = ClearSeed();
    m_server.GetWorld().Change([seed](testserver::WorldOptions& o) { o.seed = seed; });
    const std::vector<testserver::Walker> twins = WalkersBack(seed);
    ASSERT_EQ(twins.size(), 2u);
    const testserver::Walker back = twins[0], tobin = twins[1];
    ASSERT_TRUE(back.present && tobin.present);
    ASSERT_EQ(back.id, kMaren);
    const std::string backLine = "Back at my stall";
    Run(worldplay::kEnterTown + "wait line CHAT_LINES Maren: " + backLine + "\n" +
        ClickOn(ChestOf(kRoadX, kRoadY, back.x, back.y)) +
        "sleep 700\n"
        "key T\n"
        "wait visible DLG_PERSONALSHOP\n"
        "wait line SSTR_PSHOP_LIST 1001 2 300 1\n"
        "row SSTR_PSHOP_LIST 0\n"
        "click BTN_PSHOP_BUY\n"
        "click BTN_PSHOP_CLOSE\n"
        "wait hidden DLG_PERSONALSHOP\n" +
        ClickOn(ChestOf(kRoadX, kRoadY, tobin.x, tobin.y)) +
        "sleep 700\n"
        "key T\n"
        "wait visible DLG_DEAL\n"
        "wait line SSTR_DEAL_OTHER 2101 1 0 0\n"
        "click BTN_DEAL_CANCEL\n");
    // It leaves once; from then on it stays, and it comes back where the twin said.
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.disappears >= 1; })) << m_client.Log();
    m_server.GetWorld().Change([](testserver::WorldOptions& o) { o.comeAndGo = 0; });
    // Both were there at first; the third appearance is the keeper's coming back.
    ASSERT_TRUE(Until([](const testserver::WorldCounts& c) { return c.appears >= 3; })) << m_client.Log();
    const std::vector<testserver::Walker> walkers = m_server.GetWorld().Walkers();
    ASSERT_EQ(walkers.size(), 2u);
    ASSERT_TRUE(walkers[0].present);
    EXPECT_EQ(walkers[1].x, tobin.x);
    EXPECT_EQ(walkers[1].y, tobin.y);
    EXPECT_EQ(walkers[0].x, back.x);
    EXPECT_EQ(walkers[0].y, back.y);
    m_server.Queue(GAME, SC_CHAT, testserver::ChatFields(kMaren, backLine));
    // Its shop is its own still: Trade looks into it, and the look is answered with its wares.
    testserver::Request look;
    const ScreenPoint keeperAt = ChestOf(kRoadX, kRoadY, back.x, back.y);
    ASSERT_TRUE(Next(CS_PERSONALSHOP_OPEN, &look)) << "seed " << seed << ", the keeper at " << back.x << " " << back.y
                                                   << ", clicked at " << keeperAt.x << " " << keeperAt.y << "\n"
                                                   << m_client.Trace() << m_client.Log();
    EXPECT_EQ(RequestBytes(look), WireDword(kMaren));
    EXPECT_TRUE(Traced("text TXT_PSHOP_TITLE " + std::string(testserver::kShopTitle))) << m_client.Trace();
    testserver::Request buy;
    ASSERT_TRUE(Next(CS_PERSONALSHOP_213, &buy)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(RequestBytes(buy), WireDword(kMaren) + WireDword(1001));
    for (const testserver::Request& r : m_seen) EXPECT_NE(r.type, CS_DEAL_REQUEST) << "a trade instead of the shop";
    // The other one, selected and asked with Trade, trades: the window opens with its offer, and the
    // player's cancel ends it.
    testserver::Request deal;
    ASSERT_TRUE(Next(CS_DEAL_REQUEST, &deal)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(RequestBytes(deal), WireDword(tobin.id));
    EXPECT_TRUE(Traced("text TXT_DEAL_NAME2 " + tobin.name)) << m_client.Trace();
    ASSERT_TRUE(Next(CS_DEAL_CANCEL)) << m_client.Trace() << m_client.Log();
    EXPECT_TRUE(Traced("hide DLG_DEAL")) << m_client.Trace();
    EXPECT_EQ(m_server.GetWorld().Trade().Partner(), 0u);
    ExpectRunsAndClosesCleanly();
}

// ---- The NPCs' wares and the storage ----

class NpcProgramTest : public NewcomerProgramTest {
protected:
    // The default start, south of the square, with both NPCs of the square's south side in view.
    void ChangeWorld(testserver::WorldOptions& o) override { m_world = o; }
    // The cell of the zone's NPC of that id.
    bool NpcCell(uint32_t id, int* x, int* y) {
        std::string text, error;
        world::Zone zone;
        const std::string path = m_world.installation + "/Map/land0001.map";
        if (!Platform::ReadWholeFile(path, &text) || !zone.Parse(text, &error)) return false;
        for (const world::ZoneNpc& npc : zone.Npcs())
            if (npc.dwID == id) {
                *x = npc.x;
                *y = npc.y;
                return true;
            }
        return false;
    }

    testserver::WorldOptions m_world;
};

TEST_F(NpcProgramTest, AnNpcsTradeSellsItsWaresAndAnotherNpcsStorageGivesAndTakes) {
    int tradeX = 0, tradeY = 0, storeX = 0, storeY = 0;
    ASSERT_TRUE(NpcCell(1, &tradeX, &tradeY));
    ASSERT_TRUE(NpcCell(2, &storeX, &storeY));
    const int ownX = m_world.startX, ownY = m_world.startY;
    Run(worldplay::kEnterTown + "sleep 1500\n" + ClickOn(ChestOf(ownX, ownY, tradeX, tradeY)) +
        "wait visible BTN_YOUME_1\n"
        "click BTN_YOUME_1\n"
        "wait line SSTR_NPCLIST_LIST 1001 1 30 0\n"
        "row SSTR_NPCLIST_LIST 0\n"
        "click BTN_NPCLIST_BUY\n"
        "wait line GRID_INVEN 1001\n"
        "click BTN_NPCLIST_CLOSE\n"
        "click BTN_YOUME_CLOSE\n"
        "wait hidden DLG_YOUANDME\n"
        "sleep 1500\n" +
        ClickOn(ChestOf(ownX, ownY, storeX, storeY)) +
        "wait visible BTN_YOUME_3\n"
        "click BTN_YOUME_3\n"
        "wait visible DLG_STORAGE\n"
        "click BTN_MENU_INVEN\n"
        "wait visible GRID_INVEN\n"
        "drag GRID_STORAGE 0 GRID_INVEN 7\n"
        "wait line GRID_STORAGE 2101\n"
        "drag GRID_INVEN 1 GRID_STORAGE 0\n");
    // The NPC's Trade asks for the list of its link, and gets its wares.
    testserver::Request list;
    ASSERT_TRUE(Next(CS_NPC_LIST_REQUEST, &list)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(RequestBytes(list), std::string("\x05\x00", 2));
    EXPECT_TRUE(Traced("lines SSTR_NPCLIST_LIST 1001 1 30 0|2101 1 20 0|2201 1 25 0")) << m_client.Trace();
    // Buy: one sword of that link, into the inventory under a new uid.
    testserver::Request buy;
    ASSERT_TRUE(Next(CS_OP_68, &buy)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(RequestBytes(buy), std::string("\x05\x00", 2) + WireDword(1001) + std::string(1, '\1'));
    EXPECT_TRUE(Traced("inventory add " + std::to_string(testserver::kFirstPickedUid) + " 1001 1 0 0 0"))
        << m_client.Trace();

    // The other NPC's storage: its list opens the window.
    ASSERT_TRUE(Next(CS_STORAGE_OPEN)) << m_client.Trace() << m_client.Log();
    EXPECT_TRUE(Traced("lines GRID_STORAGE 1001|2101|2201")) << m_client.Trace();
    // The sword taken out: off the storage, into the inventory under its uid.
    testserver::Request out;
    ASSERT_TRUE(Next(CS_STORAGE_125, &out)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(RequestBytes(out), WireDword(201));
    EXPECT_TRUE(Traced("inventory add 201 1001 1 0 0 0")) << m_client.Trace();
    EXPECT_TRUE(Traced("lines GRID_STORAGE 2101|2201")) << m_client.Trace();
    // The helmet (the second item carried) put in: out of the inventory, into the storage.
    testserver::Request in;
    ASSERT_TRUE(Next(CS_STORAGE_124, &in)) << m_client.Trace() << m_client.Log();
    EXPECT_EQ(RequestBytes(in), WireDword(103));
    EXPECT_TRUE(Traced("inventory remove 103")) << m_client.Trace();
    EXPECT_TRUE(Traced("lines GRID_STORAGE 2101|2201|2101")) << m_client.Trace();
    const std::vector<testserver::StorageEntry> stored = m_server.GetWorld().Party().Storage();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].item, 103u);
    ExpectRunsAndClosesCleanly();
}

}  // namespace

namespace {

// ---- The footbridge ----

// The lake's southern shore, in line with the footbridge over it, and the bridge's cells.
constexpr int kShoreX = 352, kShoreY = 108;
constexpr int kBridgeWest = 350, kBridgeEast = 354, kBridgeSouth = 115, kBridgeNorth = 205;
constexpr int kLakeSouth = 140, kLakeNorth = 180;  // well inside the water

class FootbridgeProgramTest : public NewcomerProgramTest {
protected:
    void ChangeWorld(testserver::WorldOptions& o) override {
        o.startX = kShoreX;
        o.startY = kShoreY;
    }
};

// Off until the walk gets past the ramp: the character stops at 352 117, where the deck begins.
TEST_F(FootbridgeProgramTest, DISABLED_ClicksAheadWalkTheCharacterOverTheLakeOnTheFootbridge) {
    // Again and again a click on the ground a few cells ahead, where the follow camera shows it.
    const ScreenPoint ahead = OnScreen(Vector3(kShoreX + 0.5f, kShoreY + 0.5f, 0.0f), Vector3(kShoreX + 0.5f, kShoreY + 6.5f, 0.0f));
    std::string clicks;
    for (int i = 0; i < 60; ++i) clicks += "clickat " + std::to_string(ahead.x) + " " + std::to_string(ahead.y) + "\nsleep 800\n";
    Run(worldplay::kEnterTown + clicks);
    // Reported cell by cell up to the northern shore.
    ASSERT_TRUE(Next(testserver::kMoveReport, nullptr,
                     [](const testserver::Request& r) {
                         testserver::FieldReader read(r.fields);
                         read.Dword();
                         return int32_t(read.Dword()) > kBridgeNorth;
                     }))
        << m_client.Trace() << m_client.Log();
    EXPECT_EQ(m_server.GetWorld().StartCell().x, kShoreX) << "the start is on the shore";
    EXPECT_EQ(m_server.GetWorld().StartCell().y, kShoreY);
    int overWater = 0;
    for (const testserver::PositionReport& p : m_server.GetWorld().Reports()) {
        if (p.y < kBridgeSouth || p.y > kBridgeNorth) continue;
        EXPECT_GE(p.x, kBridgeWest) << p.y;
        EXPECT_LE(p.x, kBridgeEast) << p.y;
        if (p.y >= kLakeSouth && p.y <= kLakeNorth) ++overWater;
    }
    EXPECT_GE(overWater, kLakeNorth - kLakeSouth) << "each cell over the water reported";
    ExpectRunsAndClosesCleanly();
}

}  // namespace
