// The test server's trades and shops on their own: the bytes of the messages it writes, and the world's
// shop-keeping walker, whose shop and name flag follow the others' appearance after the map is loaded
// and whose wares answer a look into it, only while the world is on.
#include <gtest/gtest.h>

#include "RecordingSession.h"
#include "GameReplies.h"
#include "World.h"
#include "net/GameProtocol.h"

namespace {

using testserver::Fields;
using worldplay::Bytes;
using worldplay::RecordingSession;
using worldplay::TownWorld;

// The call's parentheses keep a braced list's commas from being read as separate arguments of
// EXPECT_EQ.
Bytes B(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }

// The world's own messages and the shop keeper's.
const std::vector<uint16_t> kShops = {SC_ENTER_WORLD, SC_CHARACTER_APPEAR, SC_PERSONALSHOP_STATE, SC_NAME_FLAG_ON};

TEST(TradeMessagesTest, TheTradeMessagesHoldTheirFields) {
    using namespace testserver;
    // Numbers go out lowest byte first: 2001 is 0x07D1, so its four bytes are D1 07 00 00, and
    // 1000 is 0x03E8.
    EXPECT_EQ(DealRequestFields(2001, 1000).Bytes(), B({0xD1, 0x07, 0, 0, 0xE8, 0x03, 0, 0}));
    // Four different bytes in the second number would show a swapped order. The widths are 4, 4,
    // 2, 1 and 1, twelve bytes in all.
    EXPECT_EQ(DealItemFields(2001, {0xA1B2C3D4, 0x0102, 7, 255}).Bytes(),
              B({0xD1, 0x07, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1, 0x02, 0x01, 7, 255}));
    EXPECT_EQ(DealValueFields(1000, 0xFFFFFFFF).Bytes(), B({0xE8, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A text carries its length in two bytes ahead of its characters and has no closing zero.
    EXPECT_EQ(NameFlagFields("Maren").Bytes(), B({5, 0, 'M', 'a', 'r', 'e', 'n'}));
}

TEST(TradeMessagesTest, TheShopMessagesHoldTheirFieldsAndAListMayCountOtherwise) {
    using namespace testserver;
    const std::vector<ShopItem> items = {{1, 2, 3, 4}, {0x01020304, 0, 0xFFFFFFFF, 255}};
    // Each entry takes 13 bytes, three four-byte numbers and one single byte, so the two items
    // make 26 behind the two-byte count.
    const Bytes entries = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 4, 3, 2, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 255};
    Bytes list = {2, 0};
    list.insert(list.end(), entries.begin(), entries.end());
    EXPECT_EQ(PersonalShopListFields(items).Bytes(), list);
    // Only the low byte of the count changes. The message then claims nine entries but still
    // carries two, because a count passed in replaces the real one without adding or dropping
    // entries.
    list[0] = 9;
    EXPECT_EQ(PersonalShopListFields(items, 9).Bytes(), list);
    EXPECT_EQ(PersonalShopListFields({}).Bytes(), B({0, 0}));
    EXPECT_EQ(PersonalShopStateFields(2001, true, "Ab").Bytes(), B({0xD1, 0x07, 0, 0, 1, 2, 0, 'A', 'b'}));
    // A closed shop keeps the same layout: the flag is 0 and the empty title still writes its two
    // length bytes.
    EXPECT_EQ(PersonalShopStateFields(2001, false, "").Bytes(), B({0xD1, 0x07, 0, 0, 0, 0, 0}));
}

TEST(TradeWorldTest, TheFirstWalkerOpensItsShopAndIsFlaggedRightBehindTheAppearances) {
    testserver::TestServer server;
    testserver::InstallGameReplies(server);
    testserver::World& world = server.GetWorld();
    world.SetOptions(TownWorld(2));
    RecordingSession session;
    world.OnEnterGame(session);
    // The walkers are there from the entry on, before the map is loaded. The check stops the test
    // here because the first walker is read by index below.
    ASSERT_EQ(world.Walkers().size(), 2u);
    world.OnMapLoaded(session, std::chrono::steady_clock::now());
    const std::vector<worldplay::Sent> sent = session.Among(kShops);
    EXPECT_EQ(worldplay::TypesOf(sent), (std::vector<uint16_t>{SC_ENTER_WORLD, SC_CHARACTER_APPEAR, SC_CHARACTER_APPEAR,
                                                               SC_PERSONALSHOP_STATE, SC_NAME_FLAG_ON}));
    const testserver::Walker keeper = world.Walkers()[0];
    // Stops the test if messages are lacking, since the fourth and fifth are read by index next.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[3].fields, testserver::PersonalShopStateFields(keeper.id, true, testserver::kShopTitle).Bytes());
    EXPECT_EQ(sent[4].fields, testserver::NameFlagFields(keeper.name).Bytes());
    // Once an entry: a second map-loaded request sends nothing more.
    const size_t all = session.sent.size();
    world.OnMapLoaded(session, std::chrono::steady_clock::now());
    // Counts the whole recording, not just the kShops types, so a repeated message of any type
    // would fail.
    EXPECT_EQ(session.sent.size(), all);
}

TEST(TradeWorldTest, ALookIntoTheKeepersShopIsAnsweredWithItsWares) {
    testserver::TestServer server;
    testserver::InstallGameReplies(server);
    testserver::World& world = server.GetWorld();
    world.SetOptions(TownWorld(2));
    RecordingSession entry;
    world.OnEnterGame(entry);
    world.OnMapLoaded(entry, std::chrono::steady_clock::now());
    // The reply is fetched by server and request type and called directly, so no client connection
    // is needed.
    const testserver::ReplyFunction look = server.GetReply(testserver::GAME, CS_PERSONALSHOP_OPEN);
    ASSERT_TRUE(look);
    for (const testserver::Walker& w : world.Walkers()) {
        // A new recording for each walker, so that an earlier answer can't pass for this one's.
        RecordingSession session;
        look(session, worldplay::RequestOf(CS_PERSONALSHOP_OPEN, Fields().Dword(w.id).Bytes()));
        if (w.id == world.Walkers()[0].id) {
            ASSERT_EQ(session.Types(), std::vector<uint16_t>{SC_PERSONALSHOP_LIST});
            EXPECT_EQ(session.sent[0].fields, testserver::PersonalShopListFields(testserver::kShopWares).Bytes());
        } else {
            EXPECT_TRUE(session.sent.empty()) << w.id;  // keeps no shop
        }
    }
}

// The keeper leaves and comes back with its shop: its appearance carries the title and its name flag
// follows; while it is away nobody else answers for its shop.
TEST(TradeWorldTest, TheKeeperComesBackWithItsShopWhichStaysItsOwn) {
    testserver::TestServer server;
    testserver::InstallGameReplies(server);
    testserver::World& world = server.GetWorld();
    testserver::WorldOptions o = TownWorld(2);
    o.comeAndGo = 2;  // the keeper leaves at the second step, for one
    o.walkersStill = true;  // where it comes back is where it stays
    world.SetOptions(o);
    RecordingSession session;
    const auto start = worldplay::EnterAndLoad(world, session);
    const testserver::ReplyFunction look = server.GetReply(testserver::GAME, CS_PERSONALSHOP_OPEN);
    // Gives only the types of the answer; an empty list means the look got no answer.
    auto lookInto = [&](uint32_t id) {
        RecordingSession answer;
        look(answer, worldplay::RequestOf(CS_PERSONALSHOP_OPEN, Fields().Dword(id).Bytes()));
        return answer.Types();
    };
    // Copies, so the keeper's id and name can still be used after it has left the world's list.
    const testserver::Walker keeper = world.Walkers()[0], other = world.Walkers()[1];
    EXPECT_EQ(keeper.shop, testserver::kShopTitle);
    EXPECT_TRUE(other.shop.empty());
    // The world is handed computed times, so the test never sleeps: step 3 is simply the start
    // plus three times stepMs.
    const auto step = [&](int n) { world.Tick(&session, start + n * std::chrono::milliseconds(o.stepMs)); };
    step(1);
    step(2);
    ASSERT_FALSE(world.HasWalker(keeper.id));
    EXPECT_TRUE(lookInto(keeper.id).empty()) << "away";
    EXPECT_TRUE(lookInto(other.id).empty()) << "not the keeper";
    // Drops what came before, or the keeper's first appearance and name flag from the entry would
    // be found among those of its return.
    session.sent.clear();
    step(3);
    ASSERT_TRUE(world.HasWalker(keeper.id));
    const std::vector<worldplay::Sent> back = session.Among({SC_CHARACTER_APPEAR, SC_NAME_FLAG_ON});
    ASSERT_EQ(worldplay::TypesOf(back), (std::vector<uint16_t>{SC_CHARACTER_APPEAR, SC_NAME_FLAG_ON}));
    // Read again, because the earlier copy dates from before the keeper left and the appearance
    // must match the walker as it is now.
    testserver::Walker now = world.Walkers()[0];
    EXPECT_EQ(back[0].fields, testserver::AppearFields(now, true).Bytes());
    EXPECT_EQ(back[1].fields, testserver::NameFlagFields(keeper.name).Bytes());
    // The title stands near the appearance's end: flag, title, guild id, colour.
    const std::string title = testserver::kShopTitle;
    const Bytes& fields = back[0].fields;
    // Counted back from the end: seven bytes of guild id and colour, the title, its two length
    // bytes and the flag. With a ten-character title the flag stands 20 bytes before the end.
    const size_t at = fields.size() - 4 - 3 - title.size() - 2 - 1;
    EXPECT_EQ(fields[at], 1);
    // The three bytes skipped are the flag and the title's length.
    EXPECT_EQ(std::string(fields.begin() + long(at) + 3, fields.begin() + long(at) + 3 + long(title.size())), title);
    EXPECT_EQ(lookInto(keeper.id), std::vector<uint16_t>{SC_PERSONALSHOP_LIST});
}

TEST(TradeWorldTest, WithoutWalkersOrWithTheWorldTurnedOffNoShopOpens) {
    struct Case {
        const char* name;
        int walkers;
        bool offBeforeTheMap;
        std::vector<uint16_t> types;
    };
    const Case cases[] = {
        {"no walkers", 0, false, {SC_ENTER_WORLD}},
        {"turned off after the entry", 1, true, {SC_ENTER_WORLD, SC_CHARACTER_APPEAR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so that options changed in one don't carry over into the
        // next.
        testserver::TestServer server;
        testserver::InstallGameReplies(server);
        testserver::World& world = server.GetWorld();
        world.SetOptions(TownWorld(c.walkers));
        RecordingSession session;
        world.OnEnterGame(session);
        // The change comes after the entry, so what the entry sent is already recorded and must
        // still be in the expected list.
        if (c.offBeforeTheMap) world.Change([](testserver::WorldOptions& o) { o.enabled = false; });
        world.OnMapLoaded(session, std::chrono::steady_clock::now());
        // Turned off, no theme says anything at all.
        EXPECT_EQ(c.offBeforeTheMap ? session.Types() : worldplay::TypesOf(session.Among(kShops)), c.types);
    }
}

}  // namespace
