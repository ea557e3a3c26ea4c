// The test server's items and chat on their own: the bytes of the messages they write, what goes out
// after the map is loaded, and the answer to a pick-up, near and far.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Items.h"
#include "RecordingSession.h"
#include "GameReplies.h"
#include "World.h"
#include "net/GameProtocol.h"

namespace {

using testserver::Fields;
using testserver::GAME;
using worldplay::Bytes;
using worldplay::Expect;
using worldplay::RecordingSession;

// The body is the item's id and nothing else; the test of a malformed request appends one byte to
// what this builds.
testserver::Request Pickup(uint32_t id) { return worldplay::RequestOf(CS_PICKUP_ITEM, Expect().D(id).bytes); }

// The expected bytes are spelled out field by field, apart from the writers, so a field that
// changes its place or its width in a writer shows up here.
TEST(ItemsWriters, MessagesAreWrittenInTheirFieldOrder) {
    testserver::GroundItemSpot spot;
    spot.id = 5001;
    spot.type = 2201;
    spot.x = -3;
    spot.y = 240;
    spot.z = 1;
    spot.value = 7;
    // A cell west of zero goes out in two's complement: -3 is written as 0xFFFFFFFD.
    EXPECT_EQ(testserver::GroundItemAppearFields(spot).Bytes(), Expect().D(5001).W(2201).D(uint32_t(-3)).D(240).D(1).W(7).bytes);
    EXPECT_EQ(testserver::GroundItemDisappearFields(5001).Bytes(), Expect().D(5001).bytes);
    // The type 70000 is above 65535, so the check fails if this message ever narrows the type to
    // sixteen bits. The four place bytes differ from each other, so a swap among them shows too.
    testserver::OwnItem item{9001, 70000, {1, 2, 3, 4}, false};
    EXPECT_EQ(testserver::ItemAddFields(item).Bytes(), Expect().D(9001).D(70000).B(1).B(2).B(3).B(4).bytes);
    // The first and third entries have their last flag set, the second has not. The list therefore
    // ends with a second part: the count 2, then uid and type again for 101 and 103 alone, in list
    // order.
    const std::vector<testserver::OwnItem> list = {{101, 1001, {1, 0, 0, 0}, true}, {102, 2001, {2, 0, 0, 9}, false},
                                                   {103, 2101, {0, 0, 0, 0}, true}};
    EXPECT_EQ(testserver::InventoryListFields(list).Bytes(),
              Expect().W(3).D(101).W(1001).B(1).B(0).B(0).B(0).D(102).W(2001).B(2).B(0).B(0).B(9).D(103).W(2101).B(0).B(0).B(0).B(0)
                  .B(2).D(101).W(1001).D(103).W(2101).bytes);
    // An empty inventory still carries both counts, each zero.
    EXPECT_EQ(testserver::InventoryListFields({}).Bytes(), Expect().W(0).B(0).bytes);
    EXPECT_EQ(testserver::EquipFields(101).Bytes(), Expect().D(101).bytes);
    // The two bytes of 0x0102 differ, so a swapped byte order would not pass.
    EXPECT_EQ(testserver::CharacterWeaponFields(1001, 0x0102).Bytes(), Expect().D(1001).W(0x0102).bytes);
    EXPECT_EQ(testserver::ChatFields(2001, "hi").Bytes(), Expect().D(2001).S("hi").bytes);
    EXPECT_EQ(testserver::WhisperFields("Maren", "psst").Bytes(), Expect().S("Maren").S("psst").bytes);
    // An empty name is still written as a string of its own ahead of the text, not left out.
    EXPECT_EQ(testserver::ChannelFields("", "x").Bytes(), Expect().S("").S("x").bytes);
    EXPECT_EQ(testserver::SystemMessageFields("gates").Bytes(), Expect().S("gates").bytes);
}

// A server that is not started, with its game replies installed by hand; the world entered by one
// character and its map loaded on the recorded session.
class ItemsServer : public ::testing::Test {
protected:
    void SetUp() override {
        testserver::InstallGameReplies(m_server);
        // Points into the world that m_server holds; the fixture does not own it.
        m_items = &m_server.GetWorld().Items();
    }
    // Turns the world on with that many walkers, then plays the entry and the map load on the
    // session. Item options that the entry should use have to be set before this call.
    void Enter(int walkers) {
        m_server.GetWorld().Change([&](testserver::WorldOptions& o) {
            o.enabled = true;
            o.walkers = walkers;
        });
        ASSERT_TRUE(m_server.GetWorld().ZoneReady());
        worldplay::EnterAndLoad(m_server.GetWorld(), m_session);
    }
    // Calls the installed reply directly, with no connection between, so whatever it answers is
    // already in m_session.sent when this returns.
    void PickUp(uint32_t id) { m_server.GetReply(GAME, CS_PICKUP_ITEM)(m_session, Pickup(id)); }

    testserver::TestServer m_server;
    testserver::WorldItems* m_items = nullptr;
    // Gathers everything sent, the entry's messages included; tests clear it before a step whose
    // answer they check alone.
    RecordingSession m_session;
};

// The world's own messages and those of the items and the chat, as the entry sends them.
const std::vector<uint16_t> kItemsAndChat = {SC_ENTER_WORLD,        SC_CHARACTER_APPEAR, SC_INVENTORY_LIST,
                                             SC_CHARACTER_WEAPON,   SC_GROUND_ITEM_APPEAR, SC_WELCOME,
                                             SC_SYSTEM_MESSAGE,     SC_CHAT_TAB3,        SC_CHAT};

TEST_F(ItemsServer, AfterTheMapIsLoadedComeTheInventoryTheWeaponTheGroundItemsAndTheChatLinesInOrder) {
    Enter(1);
    const testserver::PositionReport start = m_server.GetWorld().StartCell();
    const std::vector<uint16_t> expected = {SC_ENTER_WORLD,        SC_CHARACTER_APPEAR,   SC_INVENTORY_LIST,
                                            SC_CHARACTER_WEAPON,   SC_GROUND_ITEM_APPEAR, SC_GROUND_ITEM_APPEAR,
                                            SC_GROUND_ITEM_APPEAR, SC_GROUND_ITEM_APPEAR, SC_WELCOME,
                                            SC_SYSTEM_MESSAGE,     SC_CHAT_TAB3,          SC_CHAT};
    // Messages of types outside the list are left out, so the entry may send others in between
    // without upsetting the order checked here.
    const std::vector<worldplay::Sent> sent = m_session.Among(kItemsAndChat);
    // The checks below index into sent up to 11, so the test must stop here if the sequence
    // differs.
    ASSERT_EQ(worldplay::TypesOf(sent), expected);
    const testserver::ItemOptions options = testserver::ItemOptions::Default();
    EXPECT_EQ(sent[2].fields, testserver::InventoryListFields(options.inventory).Bytes());
    // The sword is carried, not held: bare hands.
    EXPECT_EQ(sent[3].fields, Expect().D(testserver::kFirstCharacterId).W(0).bytes);
    const std::vector<testserver::GroundItemSpot> ground = m_items->Ground();
    ASSERT_EQ(ground.size(), options.ground.size());
    for (size_t i = 0; i < ground.size(); ++i) {
        // Ids count up from the first ground id in the order of the options, and each place is the
        // start cell plus the option's offset.
        EXPECT_EQ(ground[i].id, testserver::kFirstGroundItemId + i);
        EXPECT_EQ(ground[i].x, start.x + options.ground[i].dx);
        EXPECT_EQ(ground[i].y, start.y + options.ground[i].dy);
        // Four messages precede the ground items, so items 0 to 3 are found at 4 to 7 and the
        // welcome at 8.
        EXPECT_EQ(sent[4 + i].fields, testserver::GroundItemAppearFields(ground[i]).Bytes());
    }
    EXPECT_TRUE(sent[8].fields.empty());
    EXPECT_EQ(sent[9].fields, testserver::SystemMessageFields(testserver::kNoticeLine).Bytes());
    EXPECT_EQ(sent[10].fields, testserver::ChannelFields(testserver::kChannelName, testserver::kChannelLine).Bytes());
    EXPECT_EQ(sent[11].fields, testserver::ChatFields(testserver::kFirstWalkerId, testserver::kGreeting).Bytes());
    EXPECT_EQ(m_items->Counts().lists, 1);
    EXPECT_EQ(m_items->Counts().grounded, 4);
}

TEST_F(ItemsServer, WithoutOthersAboutNobodyGreetsAndWithTheWorldOffNothingGoesOut) {
    Enter(0);
    EXPECT_EQ(m_session.Among(kItemsAndChat).back().type, SC_CHAT_TAB3);
    m_session.sent.clear();
    // Turned off only after the entry, so the id asked for is one that was laid out, and the
    // request itself is well formed.
    m_server.GetWorld().Change([](testserver::WorldOptions& o) { o.enabled = false; });
    PickUp(testserver::kFirstGroundItemId);
    EXPECT_TRUE(m_session.sent.empty());
    EXPECT_EQ(m_items->Counts().pickups, 0);
}

TEST_F(ItemsServer, APickUpNearTheCharacterMovesTheItemIntoTheInventoryOnce) {
    Enter(0);
    m_session.sent.clear();
    // A copy, since the pick-up takes the item off the ground while its id and type are still
    // needed for the checks.
    const testserver::GroundItemSpot first = m_items->Ground().front();
    PickUp(first.id);
    ASSERT_EQ(m_session.Types(), (std::vector<uint16_t>{SC_GROUND_ITEM_DISAPPEAR, SC_ITEM_ADD}));
    EXPECT_EQ(m_session.sent[0].fields, Expect().D(first.id).bytes);
    // The shield, with its equipment place as its first byte.
    EXPECT_EQ(m_session.sent[1].fields, Expect().D(testserver::kFirstPickedUid).D(first.type).B(9).B(0).B(0).B(0).bytes);
    // One of the four ground items has moved: three are left, and the three carried at the entry
    // become four.
    EXPECT_EQ(m_items->Ground().size(), 3u);
    ASSERT_EQ(m_items->Inventory().size(), 4u);
    EXPECT_EQ(m_items->Inventory().back().uid, testserver::kFirstPickedUid);
    // Gone from the ground: a second pick-up, an unknown id and a malformed request are refused.
    m_session.sent.clear();
    PickUp(first.id);
    PickUp(1);
    // This item still lies on the ground, so the extra byte alone is the reason to refuse the
    // request.
    testserver::Request bad = Pickup(m_items->Ground().front().id);
    bad.fields.push_back(0);
    m_server.GetReply(GAME, CS_PICKUP_ITEM)(m_session, bad);
    EXPECT_TRUE(m_session.sent.empty());
    EXPECT_EQ(m_items->Counts().pickups, 1);
    EXPECT_EQ(m_items->Counts().refused, 3);
}

TEST_F(ItemsServer, AnItemOutOfReachStaysOnTheGround) {
    testserver::ItemOptions options = testserver::ItemOptions::Default();
    // One item lies a cell beyond the reach and the other exactly at it: the limit itself still
    // counts as near. They get the first and second ground ids in this order.
    options.ground = {{testserver::kPickupReach + 1, 0, testserver::items::kSword}, {testserver::kPickupReach, 0, testserver::items::kShield}};
    m_items->SetOptions(options);
    Enter(0);
    m_session.sent.clear();
    PickUp(testserver::kFirstGroundItemId);
    EXPECT_TRUE(m_session.sent.empty());
    PickUp(testserver::kFirstGroundItemId + 1);
    EXPECT_EQ(m_session.Types(), (std::vector<uint16_t>{SC_GROUND_ITEM_DISAPPEAR, SC_ITEM_ADD}));
    EXPECT_EQ(m_items->Counts().refused, 1);
}

TEST_F(ItemsServer, ANewEntryStartsTheItemsAfresh) {
    Enter(0);
    // One item is taken first, so that anything kept over the second entry would show as three on
    // the ground and four carried.
    PickUp(testserver::kFirstGroundItemId);
    m_session.sent.clear();
    m_server.GetWorld().OnEnterGame(m_session);
    m_server.GetWorld().OnMapLoaded(m_session, std::chrono::steady_clock::now());
    EXPECT_EQ(m_items->Ground().size(), 4u);
    EXPECT_EQ(m_items->Inventory().size(), 3u);
    // The same ground id can be picked up again, and the uids of picked items start over from the
    // first one as well.
    PickUp(testserver::kFirstGroundItemId);
    // The session also holds the second entry's messages here, so only the last one, the added
    // item, is compared.
    EXPECT_EQ(m_session.sent.back().fields,
              Expect().D(testserver::kFirstPickedUid).D(m_items->Options().ground[0].type).B(9).B(0).B(0).B(0).bytes);
}

}  // namespace
