// The test server's town on its own: the bytes of the messages it writes, the NPCs it links as the town's
// zone file places them, what an entering character is told and in which order (the invitation once,
// nothing while the world is off), and the answers to the town's requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingSession.h"
#include "World.h"
#include "WorldTown.h"
#include "net/GameProtocol.h"

namespace {

using testserver::Fields;
using testserver::GAME;
using testserver::WorldTown;
using testserver::TownOptions;
using testserver::World;
using testserver::WorldOptions;
using worldplay::Bytes;
using worldplay::RecordingSession;
using worldplay::TownWorld;

// Wraps the bytes of the given fields as a request of that type, so that the tests can call a
// handler of the town directly, without a client or a connection. Empty or too few fields make the
// cut-short requests.
testserver::Request Asked(uint16_t type, const Fields& fields) { return worldplay::RequestOf(type, fields.Bytes()); }

// The world entered and its map reported loaded, as the server's replies run them; the town's messages kept.
void EnterTown(World& world, RecordingSession& session) {
    // The tests may enter several times with one session; without this the messages of an earlier
    // entry would stand in front of the new ones and upset the order checks.
    session.sent.clear();
    worldplay::EnterAndLoad(world, session);
    // The world sends messages of its own on an entry. A new type of town message has to be added
    // to this list, or the order checks never see it.
    session.sent = session.Among({SC_OP_64, SC_NPC_LINK, SC_WEIGHT, SC_PK_MODE, SC_ACTION_LOCK, SC_CLICK_LOCK,
                                  SC_GUILD_INFO, SC_NAME_COLOR, SC_COLOR_GUILD, SC_NPC_LIST, SC_CASTLE_LIST, SC_TAX,
                                  SC_PARTY_BOARD, SC_PARTY_INVITE});
}

}  // namespace

// Each writer is compared with bytes written out by hand, not with the result of another writer,
// since the tests further down build their expected values with these same writers.
TEST(TownMessagesTest, TheWritersPutTheFieldsInTheOrderTheClientReads) {
    struct Case {
        const char* name;
        Fields fields;
        Bytes bytes;
    };
    // Numbers go out low byte first: 0x01020304 becomes 4, 3, 2, 1. A list starts with its count,
    // in one byte for the NPC list and the NPC links, in two for the id states, members, castles
    // and party board. A text has a two-byte length before it and no closing zero, so "Ab" is 2,
    // 0, 'A', 'b'.
    const Case cases[] = {
        {"clock", testserver::ClockFields(18, 30, 0x01020304), {18, 30, 4, 3, 2, 1}},
        {"npc list", testserver::NpcListFields({{0x0A0B0C0D, 1, 2, 3}}), {1, 0x0D, 0x0C, 0x0B, 0x0A, 1, 2, 3}},
        {"npc links", testserver::NpcLinkFields({{7, {0x0105, 0x0206, 9, 6}}}), {1, 7, 0, 0, 0, 5, 1, 6, 2, 9, 6}},
        {"id states", testserver::IdStateListFields({{0x0107, 3}}), {1, 0, 7, 1, 3}},
        {"weight", testserver::WeightFields(-1, 100), {0xFF, 0xFF, 0xFF, 0xFF, 100, 0, 0, 0}},
        {"guild", testserver::GuildInfoFields(1000, "Ab", 0x0102, 4, 5), {0xE8, 3, 0, 0, 2, 0, 'A', 'b', 2, 1, 4, 5, 0, 0, 0}},
        {"members", testserver::GuildMemberListFields({{"Z", 0x0A, 2}}), {1, 0, 1, 0, 'Z', 0x0A, 0, 0, 0, 2}},
        {"name colour", testserver::NameColorFields(2001, 255, 1, 2), {0xD1, 7, 0, 0, 255, 1, 2}},
        {"castles", testserver::CastleListFields({9, 8}), {2, 0, 9, 0, 0, 0, 8, 0, 0, 0}},
        {"tax", testserver::TaxFields(10), {10, 0, 0, 0}},
        {"colour guilds", testserver::ColorGuildFields({1, 2, 3, 4, 5, 6}),
         {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0}},
        {"party board", testserver::PartyBoardFields({{"Go", {1, 2, 3, 4, 5}}}),
         {1, 0, 2, 0, 'G', 'o', 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0}},
        {"invitation", testserver::PartyInviteFields(2001), {0xD1, 7, 0, 0}},
    };
    // EXPECT rather than ASSERT, so that one wrong writer does not hide the others; the name tells
    // which case failed.
    for (const Case& c : cases) EXPECT_EQ(c.fields.Bytes(), c.bytes) << c.name;
}

TEST(TownMessagesTest, TheTownsNpcsComeFromItsZoneFile) {
    // The argument is the number of walkers. With none, the three ids can only come from the zone.
    const std::vector<uint32_t> npcs = testserver::ZoneNpcIds(TownWorld(0));
    EXPECT_EQ(npcs, (std::vector<uint32_t>{1, 2, 3}));
    const TownOptions town;
    const std::vector<testserver::NpcLinkEntry> links = testserver::TownNpcLinks(npcs, town);
    // The loop below indexes the links, so a wrong size has to end the test here.
    ASSERT_EQ(links.size(), 3u);
    // NPCs and links are paired by position: the first id of the zone takes the first link of the
    // options, and so on.
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].npc, npcs[i]);
        EXPECT_EQ(links[i].link.link1, town.links[i].link1);
        EXPECT_EQ(links[i].link.linkByte, town.links[i].linkByte);
    }
    // A zone that cannot be read has no NPCs to link.
    WorldOptions missing = TownWorld(0);
    missing.zoneFile = "/nonexistent/land0001.map";
    EXPECT_TRUE(testserver::ZoneNpcIds(missing).empty());
}

TEST(TownTest, AnEnteringCharacterIsToldTheTownInOrderWithoutWindowsUnlessAsked) {
    World world;
    world.SetOptions(TownWorld(2));
    RecordingSession session;
    // A reference to the world's own town, so the options changed through it below take effect at
    // the next entry.
    WorldTown& town = world.Town();
    EnterTown(world, session);
    // Both ids are read by index next, and the two name colour messages below belong to these two
    // walkers.
    ASSERT_EQ(world.Walkers().size(), 2u);
    const uint32_t first = world.Walkers()[0].id, second = world.Walkers()[1].id;
    // The whole list is compared, so a missing, additional or repeated message fails as well as a
    // swapped one.
    EXPECT_EQ(session.Types(), (std::vector<uint16_t>{SC_OP_64, SC_NPC_LINK, SC_WEIGHT, SC_PK_MODE, SC_ACTION_LOCK,
                                                      SC_CLICK_LOCK, SC_GUILD_INFO, SC_NAME_COLOR, SC_NAME_COLOR,
                                                      SC_COLOR_GUILD}));
    // The town's options are still untouched here; changing one of their defaults means changing
    // the numbers expected below.
    EXPECT_EQ(session.FirstOf(SC_OP_64), testserver::ClockFields(12, 0, 1000).Bytes());
    EXPECT_EQ(session.FirstOf(SC_NPC_LINK), testserver::NpcLinkFields(testserver::TownNpcLinks({1, 2, 3}, TownOptions())).Bytes());
    EXPECT_EQ(session.FirstOf(SC_WEIGHT), testserver::WeightFields(45, 100).Bytes());
    // Unlocked, as a server leaves a character that enters.
    EXPECT_EQ(session.FirstOf(SC_ACTION_LOCK), (Bytes{0}));
    EXPECT_EQ(session.FirstOf(SC_CLICK_LOCK), (Bytes{testserver::kClickUnlock}));
    EXPECT_EQ(session.FirstOf(SC_GUILD_INFO), testserver::GuildInfoFields(testserver::kFirstCharacterId, "Wardens", 3, 1, 1).Bytes());
    // FirstOf would find only the first walker's colour, so both are taken by their place, counted
    // from zero, in the order checked above.
    EXPECT_EQ(session.sent[7].fields, testserver::NameColorFields(first, 255, 255, 255).Bytes());
    EXPECT_EQ(session.sent[8].fields, testserver::NameColorFields(second, 255, 255, 255).Bytes());

    // With the windows: the lists, the tax, the board, and the first walker's invitation the first time.
    town.Change([](TownOptions& o) { o.windows = true; });
    // The same world and town are entered twice, since the invitation must be remembered from one
    // entry to the next.
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        EnterTown(world, session);
        std::vector<uint16_t> types = {SC_OP_64, SC_NPC_LINK, SC_WEIGHT, SC_PK_MODE, SC_ACTION_LOCK, SC_CLICK_LOCK,
                                       SC_GUILD_INFO, SC_NAME_COLOR, SC_NAME_COLOR, SC_COLOR_GUILD, SC_NPC_LIST,
                                       SC_CASTLE_LIST, SC_TAX, SC_PARTY_BOARD};
        if (entry == 0) types.push_back(SC_PARTY_INVITE);
        EXPECT_EQ(session.Types(), types);
        EXPECT_EQ(session.FirstOf(SC_NPC_LIST), testserver::NpcListFields(testserver::TownNpcList({1, 2, 3}, TownOptions())).Bytes());
        EXPECT_EQ(session.FirstOf(SC_CASTLE_LIST), testserver::CastleListFields({1}).Bytes());
        EXPECT_EQ(session.FirstOf(SC_TAX), testserver::TaxFields(10).Bytes());
        EXPECT_EQ(session.FirstOf(SC_PARTY_BOARD), testserver::PartyBoardFields({TownOptions().board}).Bytes());
        if (entry == 0) EXPECT_EQ(session.FirstOf(SC_PARTY_INVITE), testserver::PartyInviteFields(first).Bytes());
    }
    // Still one after two entries with the windows on.
    EXPECT_EQ(town.Invitations(), 1);
}

TEST(TownTest, WithoutWalkersNobodyInvitesAndWhileTheWorldIsOffNothingGoesOut) {
    World world;
    world.SetOptions(TownWorld(0));
    RecordingSession session;
    WorldTown& town = world.Town();
    town.Change([](TownOptions& o) { o.windows = true; });
    EnterTown(world, session);
    // The board is the last message before an invitation, so nothing came after it.
    EXPECT_EQ(session.Types().back(), SC_PARTY_BOARD);
    // Empty bytes stand for a message that was never sent.
    EXPECT_TRUE(session.FirstOf(SC_NAME_COLOR).empty());
    EXPECT_EQ(town.Invitations(), 0);

    // Switched off only after an entry that did send the town's messages, so the silence below
    // comes from this option. The list request is the same one that the next test gets answered.
    world.Change([](WorldOptions& o) { o.enabled = false; });
    session.sent.clear();
    town.SendFirst(session);
    town.OnNpcListRequest(session, Asked(CS_NPC_LIST_REQUEST, Fields().Word(0)));
    town.OnPkModeRequest(session, Asked(CS_PK_MODE, Fields().Byte(1)));
    EXPECT_TRUE(session.sent.empty());
}

TEST(TownTest, TheTownsRequestsAreAnswered) {
    World world;
    world.SetOptions(TownWorld(0));
    RecordingSession session;
    WorldTown& town = world.Town();
    town.OnNpcListRequest(session, Asked(CS_NPC_LIST_REQUEST, Fields().Word(0)));
    // The answer names only the second word, 77; the first is not repeated in it.
    town.OnIdStateRequest(session, Asked(CS_ID_STATE_REQUEST, Fields().Word(0).Word(77)));
    town.OnGuildMemberListRequest(session, Asked(CS_GUILD_MEMBER_LIST_REQUEST, Fields()));
    town.OnPkModeRequest(session, Asked(CS_PK_MODE, Fields().Byte(2)));
    // Refused: a mode the game does not have, and requests cut short.
    town.OnPkModeRequest(session, Asked(CS_PK_MODE, Fields().Byte(4)));
    town.OnPkModeRequest(session, Asked(CS_PK_MODE, Fields()));
    town.OnIdStateRequest(session, Asked(CS_ID_STATE_REQUEST, Fields().Word(0)));
    // Seven requests, four answers: the refused ones get no message at all, not even an error.
    EXPECT_EQ(session.Types(), (std::vector<uint16_t>{SC_NPC_LIST, SC_ID_STATE_LIST, SC_GUILD_MEMBER_LIST, SC_PK_MODE}));
    EXPECT_EQ(session.FirstOf(SC_NPC_LIST), testserver::NpcListFields(testserver::TownNpcList({1, 2, 3}, TownOptions())).Bytes());
    EXPECT_EQ(session.FirstOf(SC_ID_STATE_LIST), testserver::IdStateListFields({{77, 1}}).Bytes());
    EXPECT_EQ(session.FirstOf(SC_GUILD_MEMBER_LIST), testserver::GuildMemberListFields(TownOptions().members).Bytes());
    EXPECT_EQ(session.FirstOf(SC_PK_MODE), (Bytes{2}));
}

namespace {

// An NPC's trade lists its wares, and a buy of one of them puts that many into the own inventory under
// new uids; a ware of no NPC, a link without a trade and a buy cut short sell nothing.
TEST(TownTest, AnNpcsTradeListsItsWaresAndABuyOfOneCarriesIt) {
    World world;
    world.SetOptions(TownWorld(0));
    // The entry gets a session of its own, so that the one used for the trade starts empty.
    RecordingSession entry;
    EnterTown(world, entry);
    WorldTown& town = world.Town();
    const TownOptions o = town.Options();
    // The first entry, a link paired with its list of wares, is used all through the test.
    ASSERT_EQ(o.wares.size(), 1u);
    const uint16_t link = o.wares[0].first;
    EXPECT_EQ(link, o.links[0].link1) << "the first NPC's trade";
    RecordingSession session;
    town.OnNpcListRequest(session, Asked(CS_NPC_LIST_REQUEST, Fields().Word(link)));
    ASSERT_EQ(session.Types(), std::vector<uint16_t>{SC_NPC_LIST});
    EXPECT_EQ(session.sent[0].fields, testserver::NpcListFields(o.wares[0].second).Bytes());
    // Byte 0 is the count, so the id starts at byte 1; 1001 is 0x03E9, whose low byte 0xE9 comes
    // first.
    EXPECT_EQ(session.sent[0].fields[1 + 0], 0xE9) << "the sword, 1001, first";

    session.sent.clear();
    // The inventory need not be empty after the entry, so the test measures the growth.
    const size_t carried = world.Own().inventory.size();
    town.OnBuy(session, Asked(CS_OP_68, Fields().Word(link).Dword(2101).Byte(2)));
    // A count of 2 gives two messages, one for each piece, not one message with an amount.
    ASSERT_EQ(session.Types(), (std::vector<uint16_t>{SC_ITEM_ADD, SC_ITEM_ADD}));
    for (size_t i = 0; i < 2; ++i) {
        // The uids run on from kFirstPickedUid: the first helmet gets that number, the second the
        // next.
        testserver::OwnItem helmet{testserver::kFirstPickedUid + uint32_t(i), 2101, {testserver::kHelmetPlace, 0, 0, 0}};
        EXPECT_EQ(session.sent[i].fields, testserver::ItemAddFields(helmet).Bytes());
    }
    // The world's own record has to grow along with what the client is told.
    EXPECT_EQ(world.Own().inventory.size(), carried + 2);
    session.sent.clear();
    // In turn: 4001 is not on this link's list; link + 1 has no wares, as the options hold a
    // single entry; the last lacks the byte for the count.
    for (const Fields& refused : {Fields().Word(link).Dword(4001).Byte(1), Fields().Word(link + 1).Dword(2101).Byte(1),
                                  Fields().Word(link).Dword(2101)})
        town.OnBuy(session, Asked(CS_OP_68, refused));
    EXPECT_TRUE(session.sent.empty());
    // A link that is no NPC's trade gets the list of the town's NPCs.
    town.OnNpcListRequest(session, Asked(CS_NPC_LIST_REQUEST, Fields().Word(0)));
    EXPECT_EQ(session.FirstOf(SC_NPC_LIST), testserver::NpcListFields(testserver::TownNpcList({1, 2, 3}, o)).Bytes());
}

}  // namespace
