// The world's answers to the player's requests, through the server's reply table: chat back on its
// channel under the own name, whispers delivered or not, items worn and taken off, the own shop and a
// buy from another's, friends taken and removed, a trade with a walker; nothing while the world is off.
#include <gtest/gtest.h>

#include "Conversation.h"
#include "RecordingSession.h"
#include "Items.h"
#include "World.h"
#include "WorldChat.h"
#include "net/GameProtocol.h"

namespace {

using testserver::Fields;
using testserver::GAME;
using Message = worldplay::Sent;
using worldplay::RecordingSession;

// Each test has its own server, whose world remembers what was worn, befriended or traded from one
// Ask to the next. The order of the requests within a test therefore matters.
class TestServerRequestsTest : public ::testing::Test {
protected:
    // The replies must be installed before the first Ask, which looks them up. The world is
    // switched on before the character is chosen, and the map is not loaded here: a test that
    // needs the walker calls OnMapLoaded itself.
    void SetUp() override {
        testserver::InstallDefaultReplies(m_server);
        m_server.GetWorld().Change([](testserver::WorldOptions& o) {
            o.enabled = true;
            o.zoneFile = worldplay::TownZoneFile();
            o.walkers = 1;
            o.comeAndGo = 0;
        });
        // Brenna, of slot 1, enters the game.
        Ask(CS_SELECT_CHARACTER, Fields().Dword(1));
    }
    // What the server answers to the request.
    std::vector<Message> Ask(uint16_t type, const Fields& fields = Fields()) {
        // A new session for each request, so what comes back is the answer to this one alone and
        // can be compared as a whole list.
        RecordingSession connection;
        const testserver::ReplyFunction reply = m_server.GetReply(GAME, type);
        // An ASSERT cannot be used in a function that returns a value, so the check is followed by
        // an if that keeps an empty reply from being called.
        EXPECT_TRUE(reply) << type;
        if (reply) reply(connection, worldplay::RequestOf(type, fields.Bytes()));
        return connection.sent;
    }
    // Builds an expected message; comparing it with a sent one covers the type and every byte of
    // the fields.
    static Message M(uint16_t type, const Fields& fields = Fields()) { return {type, fields.Bytes()}; }

    testserver::TestServer m_server;
};

}  // namespace

TEST_F(TestServerRequestsTest, ChatComesBackOnItsChannelUnderTheOwnName) {
    const std::string text = "Well met";
    const Fields line = Fields().String(text);
    // This channel names the speaker by id, 1001 for slot 1, while the tabs below give the name
    // instead.
    EXPECT_EQ(Ask(CS_CHAT, line), std::vector<Message>{M(SC_CHAT, Fields().Dword(1001).String(text))});
    // The first tab has a Dword behind the text that the other three lack, so it stands outside
    // the loop.
    EXPECT_EQ(Ask(CS_CHAT_TAB1, line),
              std::vector<Message>{M(SC_CHAT_TAB1, Fields().String("Brenna").String(text).Dword(0))});
    // Only the first pair spells out its type; the bare braces after it are then taken as the same
    // type.
    for (const auto& [request, message] : {std::pair<uint16_t, uint16_t>{CS_CHAT_TAB3, SC_CHAT_TAB3},
                                           {CS_CHAT_TAB4, SC_CHAT_TAB4}, {CS_CHAT_TAB5, SC_CHAT_TAB5}})
        EXPECT_EQ(Ask(request, line), std::vector<Message>{M(message, Fields().String("Brenna").String(text))})
            << request;
}

TEST_F(TestServerRequestsTest, AWhisperIsDeliveredToACharacterInTheWorld) {
    // A result byte of 0 says that nobody of that name was found, 1 that the whisper was
    // delivered.
    EXPECT_EQ(Ask(CS_WHISPER, Fields().String("Nobody").String("hello")),
              std::vector<Message>{M(SC_WHISPER_RESULT, Fields().Byte(0))});
    // Whispering to oneself brings the text first and then the result, both on the same
    // connection.
    EXPECT_EQ(Ask(CS_WHISPER, Fields().String("Brenna").String("hello")),
              (std::vector<Message>{M(SC_WHISPER, Fields().String("Brenna").String("hello")),
                                    M(SC_WHISPER_RESULT, Fields().Byte(1))}));
    // A walker is there once the map is loaded.
    RecordingSession connection;
    // What loading the map sends goes to this separate connection and stays out of the answers
    // checked below.
    m_server.GetWorld().OnMapLoaded(connection, std::chrono::steady_clock::now());
    const std::vector<testserver::Walker> walkers = m_server.GetWorld().Walkers();
    ASSERT_FALSE(walkers.empty());
    ASSERT_TRUE(walkers[0].present);
    // Only the result comes back: the text went to the walker, and the player is not shown it
    // again.
    EXPECT_EQ(Ask(CS_WHISPER, Fields().String(walkers[0].name).String("hello")),
              std::vector<Message>{M(SC_WHISPER_RESULT, Fields().Byte(1))});
}

// Brenna carries the sword (101, for the first place), wears the jacket (102) at the second place and
// carries the helmet (103).
constexpr uint32_t kSword = 101, kJacket = 102, kHelmet = 103;
// Slot 0 has the first id, so slot 1 has the one after it.
constexpr uint32_t kBrenna = testserver::kFirstCharacterId + 1;

// Carries the kind of item in the hand, not its number in the inventory: for item 101 this is
// items::kSword, and 0 means bare hands.
Message Weapon(uint16_t item) { return {SC_CHARACTER_WEAPON, Fields().Dword(kBrenna).Word(item).Bytes()}; }

TEST_F(TestServerRequestsTest, AWornWeaponIsHeldAndTakenOffByPlaceTheHandsAreBare) {
    // The request gives the item's number and the place. The answer confirms the number first and
    // then shows the weapon in the hand.
    EXPECT_EQ(Ask(CS_OP_46, Fields().Dword(kSword).Byte(1)),
              (std::vector<Message>{M(SC_EQUIP, Fields().Dword(kSword)), Weapon(testserver::items::kSword)}));
    // The same again is only confirmed: the hand holds it already.
    EXPECT_EQ(Ask(CS_OP_46, Fields().Dword(kSword).Byte(1)), std::vector<Message>{M(SC_EQUIP, Fields().Dword(kSword))});
    // The request names only the place; the number 101 in the answer is found from what is worn
    // there.
    EXPECT_EQ(Ask(CS_OP_50, Fields().Byte(1)), (std::vector<Message>{M(SC_UNEQUIP, Fields().Dword(kSword)), Weapon(0)}));
    // Nothing is worn there now, nor at a place never worn.
    EXPECT_TRUE(Ask(CS_OP_50, Fields().Byte(1)).empty());
    EXPECT_TRUE(Ask(CS_OP_50, Fields().Byte(5)).empty());
    // The world itself has to agree with the last weapon message, and the requests that found
    // nothing must not have changed it.
    EXPECT_EQ(m_server.GetWorld().Own().Weapon(), 0);
}

TEST_F(TestServerRequestsTest, TheJacketWornAtEntryIsTakenOffByPlace) {
    // Nothing was put on before this, so the answer shows that the jacket is already worn when the
    // character enters. No weapon message follows, as the hands are not touched.
    EXPECT_EQ(Ask(CS_OP_50, Fields().Byte(testserver::kUpperPlace)), std::vector<Message>{M(SC_UNEQUIP, Fields().Dword(kJacket))});
    EXPECT_TRUE(Ask(CS_OP_50, Fields().Byte(testserver::kUpperPlace)).empty());
    // Once taken off, the jacket is still carried and can be put on again.
    EXPECT_EQ(Ask(CS_OP_46, Fields().Dword(kJacket).Byte(testserver::kUpperPlace)), std::vector<Message>{M(SC_EQUIP, Fields().Dword(kJacket))});
}

TEST_F(TestServerRequestsTest, AnItemIsTakenOffByItsNumberOnlyWhileItIsWorn) {
    // This request gives both the number and the place, where CS_OP_50 gives the place alone.
    EXPECT_EQ(Ask(CS_OP_111, Fields().Dword(kJacket).Byte(testserver::kUpperPlace)), std::vector<Message>{M(SC_UNEQUIP, Fields().Dword(kJacket))});
    EXPECT_TRUE(Ask(CS_OP_111, Fields().Dword(kJacket).Byte(testserver::kUpperPlace)).empty());
    EXPECT_TRUE(Ask(CS_OP_111, Fields().Dword(kHelmet).Byte(0)).empty()) << "carried, not worn";
    // Both ways of taking off work on the same state: what CS_OP_111 removed is no longer there
    // for CS_OP_50.
    EXPECT_TRUE(Ask(CS_OP_50, Fields().Byte(testserver::kUpperPlace)).empty());
    // The sword by its number: the hands are bare again.
    Ask(CS_OP_46, Fields().Dword(kSword).Byte(1));
    // Taking the sword off by number brings the same two messages as taking it off by place.
    EXPECT_EQ(Ask(CS_OP_111, Fields().Dword(kSword).Byte(1)),
              (std::vector<Message>{M(SC_UNEQUIP, Fields().Dword(kSword)), Weapon(0)}));
}

TEST_F(TestServerRequestsTest, AnItemWornOverAWornOneTakesItsPlace) {
    // The helmet where the jacket is worn: the jacket comes off first.
    EXPECT_EQ(Ask(CS_OP_46, Fields().Dword(kHelmet).Byte(testserver::kUpperPlace)),
              (std::vector<Message>{M(SC_UNEQUIP, Fields().Dword(kJacket)), M(SC_EQUIP, Fields().Dword(kHelmet))}));
    // The helmet comes off and not the jacket: a place holds one item, and the earlier one does
    // not come back when the later one goes.
    EXPECT_EQ(Ask(CS_OP_50, Fields().Byte(testserver::kUpperPlace)), std::vector<Message>{M(SC_UNEQUIP, Fields().Dword(kHelmet))});
    const testserver::OwnCharacter own = m_server.GetWorld().Own();
    // WornAt gives 0 for an empty place, which no item here has as its number.
    EXPECT_EQ(own.WornAt(testserver::kUpperPlace), 0u);
    EXPECT_FALSE(own.inventory[2].worn);
}

TEST_F(TestServerRequestsTest, AnItemNotCarriedIsNotWornAndARequestCutShortIsNotAnswered) {
    // No item carried has the number 9001, so not even a refusal is sent.
    EXPECT_TRUE(Ask(CS_OP_46, Fields().Dword(9001).Byte(1)).empty());
    // Four bytes where the request needs five: the place is missing. The two requests after it are
    // cut short in the same way, by their only byte and by their last.
    EXPECT_TRUE(Ask(CS_OP_46, Fields().Dword(kSword)).empty());
    EXPECT_TRUE(Ask(CS_OP_50).empty());
    EXPECT_TRUE(Ask(CS_OP_111, Fields().Dword(kJacket)).empty());
    // The cut-short request named the jacket, which is still worn: such a request is dropped
    // before it changes anything.
    EXPECT_EQ(m_server.GetWorld().Own().WornAt(testserver::kUpperPlace), kJacket);
}

// Each step of the own shop is answered by exactly one message, and the title comes back with the
// same text.
TEST_F(TestServerRequestsTest, TheOwnShopRunsAndABuyIsAnswered) {
    EXPECT_EQ(Ask(CS_MYSHOP_OPEN), std::vector<Message>{M(SC_MYSHOP_WINDOW)});
    EXPECT_EQ(Ask(CS_MYSHOP_BEGIN), std::vector<Message>{M(SC_MYSHOP_BEGIN)});
    EXPECT_EQ(Ask(CS_MYSHOP_TITLE, Fields().String("Cheap")),
              std::vector<Message>{M(SC_MYSHOP_TITLE, Fields().String("Cheap"))});
    EXPECT_EQ(Ask(CS_MYSHOP_END), std::vector<Message>{M(SC_MYSHOP_END)});
    // Of the two numbers sent, only the second, 77, comes back in the answer.
    EXPECT_EQ(Ask(CS_PERSONALSHOP_213, Fields().Dword(2001).Dword(77)),
              std::vector<Message>{M(SC_PERSONALSHOP_215, Fields().Dword(77))});
}

TEST_F(TestServerRequestsTest, FriendsAreTakenFromTheWorldRemovedAndSpokenTo) {
    RecordingSession connection;
    // Walkers are in the world only once the map is loaded, and a friend can be taken only from
    // those who are there.
    m_server.GetWorld().OnMapLoaded(connection, std::chrono::steady_clock::now());
    const std::vector<testserver::Walker> walkers = m_server.GetWorld().Walkers();
    ASSERT_FALSE(walkers.empty());
    const Fields walker = Fields().String(walkers[0].name);
    EXPECT_EQ(Ask(CS_FRIEND_ADD, walker), std::vector<Message>{M(SC_FRIEND_ADD, walker)});
    // Nobody of that name, nor oneself, nor no name.
    for (const char* name : {"Nobody", "Brenna", ""})
        EXPECT_TRUE(Ask(CS_FRIEND_ADD, Fields().String(name)).empty()) << name;
    EXPECT_EQ(Ask(CS_FRIEND_REMOVE, walker), std::vector<Message>{M(SC_FRIEND_REMOVE, walker)});
    // Sent after the removal on purpose or not, the order shows that this answer does not need the
    // walker to be a friend still. It carries the own name, not that of the one spoken to.
    EXPECT_EQ(Ask(CS_FRIEND_CHAT, Fields().String(walkers[0].name).String("see you")),
              std::vector<Message>{M(SC_FRIEND_CHAT, Fields().String("Brenna").String("see you"))});
}

// Follows one trade through its states: none, open, submitted, finished. Each request is answered
// only in a state it fits, so the lines cannot change places.
TEST_F(TestServerRequestsTest, AWalkerAskedToTradeAgreesOffersSubmitsAndEndsWithThePlayer) {
    RecordingSession connection;
    m_server.GetWorld().OnMapLoaded(connection, std::chrono::steady_clock::now());
    const std::vector<testserver::Walker> walkers = m_server.GetWorld().Walkers();
    ASSERT_FALSE(walkers.empty());
    const uint32_t walker = walkers[0].id, own = 1001;
    EXPECT_TRUE(Ask(CS_DEAL_REQUEST, Fields().Dword(4242)).empty());  // nobody of that id
    EXPECT_TRUE(Ask(CS_DEAL_SUBMIT).empty());                         // no trade yet
    // The walker agrees at once: the request comes back with the player's id before the walker's,
    // the trade opens, and the walker's own offer, item 2101, follows.
    EXPECT_EQ(Ask(CS_DEAL_REQUEST, Fields().Dword(walker)),
              (std::vector<Message>{M(SC_DEAL_REQUEST, Fields().Dword(own).Dword(walker)), M(SC_DEAL_OPEN),
                                    M(SC_DEAL_ITEM, Fields().Dword(walker).Dword(2101).Word(1).Byte(0).Byte(0))}));
    EXPECT_TRUE(Ask(CS_DEAL_REQUEST, Fields().Dword(walker)).empty());  // one trade at a time
    // The player's offer has the same layout as the walker's; only the id in front tells whose
    // side it belongs to.
    EXPECT_EQ(Ask(CS_DEAL_79, Fields().Dword(101)),
              std::vector<Message>{M(SC_DEAL_ITEM, Fields().Dword(own).Dword(101).Word(1).Byte(0).Byte(0))});
    EXPECT_EQ(Ask(CS_DEAL_SUBMIT), std::vector<Message>{M(SC_DEAL_SUBMIT)});
    EXPECT_EQ(Ask(CS_DEAL_SUBMIT_YES), std::vector<Message>{M(SC_DEAL_FINISH)});
    // The trade ended with the message before, so there is nothing left to confirm.
    EXPECT_TRUE(Ask(CS_DEAL_SUBMIT_YES).empty());
    // Asked again and cancelled.
    EXPECT_EQ(Ask(CS_DEAL_REQUEST, Fields().Dword(walker)).size(), 3u);
    // A cancelled trade ends with the same message as a completed one.
    EXPECT_EQ(Ask(CS_DEAL_CANCEL), std::vector<Message>{M(SC_DEAL_FINISH)});
    EXPECT_TRUE(Ask(CS_DEAL_CANCEL).empty());
}

TEST_F(TestServerRequestsTest, NothingIsAnsweredWhileTheWorldIsOff) {
    // Done after SetUp has entered the game. The reply functions stay in the table, which Ask also
    // checks, so the silence must come from the functions themselves.
    m_server.GetWorld().Change([](testserver::WorldOptions& o) { o.enabled = false; });
    for (uint16_t type : {CS_CHAT, CS_CHAT_TAB1, CS_CHAT_TAB3, CS_CHAT_TAB4, CS_CHAT_TAB5, CS_WHISPER, CS_OP_46, CS_OP_50,
                          CS_OP_111, CS_MYSHOP_OPEN, CS_MYSHOP_BEGIN, CS_MYSHOP_TITLE, CS_MYSHOP_END, CS_PERSONALSHOP_213,
                          CS_FRIEND_ADD, CS_FRIEND_REMOVE, CS_FRIEND_CHAT, CS_DEAL_REQUEST, CS_DEAL_79, CS_DEAL_SUBMIT,
                          CS_DEAL_SUBMIT_YES, CS_DEAL_CANCEL})
        EXPECT_TRUE(Ask(type, Fields().String("x").Dword(1).Byte(1)).empty()) << type;
}

namespace {

// The D at that offset of a message's fields.
uint32_t DwordAt(const Message& m, size_t offset) {
    // A message that is too short gives 0 instead of a read past its end. No own character has the
    // id 0, so the comparison then fails.
    if (m.fields.size() < offset + 4) return 0;
    // Lowest byte first: E9 03 00 00 is 233 + 3 * 256 = 1001. Each byte is widened before the
    // shift, as a top byte of 80 or more, shifted by 24, would otherwise run into the sign bit of
    // an int.
    return uint32_t(m.fields[offset]) | uint32_t(m.fields[offset + 1]) << 8 | uint32_t(m.fields[offset + 2]) << 16 |
           uint32_t(m.fields[offset + 3]) << 24;
}

}  // namespace

// Whichever slot enters, every theme speaks of the same own character: its id and its name.
TEST(OwnCharacterTest, EachSlotIsTheSameCharacterInEveryThemesAnswers) {
    // Every round builds a new server, so nothing of slot 0 is left when slot 1 enters.
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        testserver::TestServer server;
        testserver::InstallDefaultReplies(server);
        testserver::World& world = server.GetWorld();
        world.Change([](testserver::WorldOptions& o) {
            // Replaces all the options at once and must therefore stay first; the lines after it
            // change single values of the town world.
            o = worldplay::TownWorld(1);
            o.comeAndGo = 0;
            o.stepMs = 1000;
            o.startX = 250;
            o.startY = 184;
            o.monsters = 1;
            // The monster's area is centred two cells from the character, with a radius of one, so
            // the monster is near enough to be attacked without a single Tick.
            o.monsterX = 250;
            o.monsterY = 182;
            o.monsterRadius = 1;
            o.monsterSight = 1;
        });
        world.Fight().Change([](testserver::FightOptions& o) {
            // Far more than the 100 points a monster has in the monster tests, so one hit is
            // enough. Together with the low expMax it lets this short run reach a level up, whose
            // message is checked below.
            o.hitDamage = 1000;
            o.expMax = 40;
        });
        // Copied, changed in one value and handed back, so the other party options keep what they
        // were. It has to happen before the character enters, when the mount is given.
        testserver::PartyOptions party = world.Party().Options();
        party.entryMount = testserver::kHorse;
        world.Party().SetOptions(party);
        RecordingSession session;
        // Mount and JoinWalkersParty are called below without a session; what they send reaches
        // the same recording through this function.
        world.Party().SendThrough([&session](uint16_t type, const Fields& fields) { session.Send(type, fields); });
        // Unlike the fixture's Ask, all requests share one session, so the messages pile up and
        // are searched by type at the end. ASSERT works here because the lambda returns nothing,
        // but it leaves only the lambda, not the test.
        auto ask = [&](uint16_t type, const Fields& fields = Fields()) {
            const testserver::ReplyFunction reply = server.GetReply(GAME, type);
            ASSERT_TRUE(reply) << type;
            reply(session, worldplay::RequestOf(type, fields.Bytes(), session.Connection()));
        };
        ask(CS_SELECT_CHARACTER, Fields().Dword(uint32_t(slot)));
        // Must come before the requests below: the walker and the monster they aim at are there
        // only after the map is loaded.
        ask(CS_MAP_LOADED);
        const std::vector<testserver::Walker> walkers = world.Walkers();
        ASSERT_EQ(walkers.size(), 1u);
        ask(CS_CHAT, Fields().String("hi"));
        ask(CS_CHAT_TAB1, Fields().String("hi"));
        ask(CS_FRIEND_CHAT, Fields().String(walkers[0].name).String("hi"));
        ask(CS_DEAL_REQUEST, Fields().Dword(walkers[0].id));
        // Comes after the trade was opened, so the walker's item is the first SC_DEAL_ITEM and
        // this one the second.
        ask(CS_DEAL_79, Fields().Dword(103));
        // Puts the sword in the hand, which sends the SC_CHARACTER_WEAPON looked for below.
        ask(CS_OP_46, Fields().Dword(101).Byte(testserver::kWeaponPlace));
        ask(CS_SKILL_CAST, Fields().Word(testserver::kFireBolt).Dword(0).Byte(0));
        ask(CS_ATTACK_MONSTER, Fields().Dword(testserver::kFirstMonsterId));
        ASSERT_TRUE(world.Party().Mount(0, 30));
        ASSERT_TRUE(world.Party().JoinWalkersParty(walkers[0].id));

        // The id that all the answers must agree on: 1000 for slot 0 and 1001 for slot 1.
        const uint32_t own = testserver::kFirstCharacterId + uint32_t(slot);
        const std::string name = testserver::DefaultCharacter(slot).name;
        // Each message that names the own character, and where its id stands.
        const std::pair<uint16_t, size_t> ids[] = {
            {SC_CHARACTER_INFO, 3 + name.size()}, {SC_MOUNT, 0},          {SC_PET_SUMMON, 0},
            {SC_PET_POWER, 0},                    {SC_CHARACTER_WEAPON, 0}, {SC_GUILD_INFO, 0},
            {SC_CHAT, 0},                         {SC_DEAL_REQUEST, 0},   {SC_SKILL_CAST, 2},
            {SC_CHARACTER_ATTACK, 4},             {SC_CHARACTER_HIT_MONSTER, 2}, {SC_LEVEL_UP_EFFECT, 0},
        };
        // Most ids stand at a fixed offset. In SC_CHARACTER_INFO the name comes before the id, so
        // the offset grows with it: for Brenna, six letters, it is 3 + 6 = 9.
        for (const auto& [type, offset] : ids) {
            const std::vector<Message> found = session.Of(type);
            // Only a character that has a pet is told of it.
            if ((type == SC_PET_SUMMON || type == SC_PET_POWER) && !testserver::DefaultCharacter(slot).pet) {
                // The character without a pet is checked too: the message must be absent, not just
                // go unread.
                EXPECT_TRUE(found.empty()) << type;
                continue;
            }
            // Without this, a message that was never sent would pass, since the loop below would
            // have nothing to compare.
            ASSERT_FALSE(found.empty()) << type;
            // Walkers may speak on SC_CHAT as well, so lines with the walker's id are passed over;
            // any other id there must be the own one.
            for (const Message& m : found)
                if (type != SC_CHAT || DwordAt(m, 0) != walkers[0].id) EXPECT_EQ(DwordAt(m, offset), own) << type;
        }
        const std::vector<Message> deal = session.Of(SC_DEAL_ITEM);
        ASSERT_EQ(deal.size(), 2u);
        EXPECT_EQ(DwordAt(deal[1], 0), own) << "the player's side of the trade";
        const std::vector<Message> members = session.Of(SC_PARTY_MEMBER_JOIN);
        // The walker whose party it is comes first, and the own character joins as the second.
        ASSERT_EQ(members.size(), 2u);
        EXPECT_EQ(DwordAt(members[1], 0), own);
        // Compares the whole message with one built from the member the world holds, so what was
        // told and what is kept cannot differ.
        EXPECT_EQ(members[1].fields, testserver::PartyMemberJoinFields(world.Party().Members()[1]).Bytes());
        EXPECT_EQ(world.Party().Members()[1].name, name);
        // And its name where the answers give one.
        EXPECT_EQ(session.Of(SC_CHAT_TAB1)[0].fields, testserver::ChatTab1Fields(name, "hi").Bytes());
        EXPECT_EQ(session.Of(SC_FRIEND_CHAT)[0].fields, Fields().String(name).String("hi").Bytes());
        // Last, the world's own record, which the answers above have to match.
        EXPECT_EQ(world.Own().slot, slot);
        EXPECT_EQ(world.Own().name, name);
    }
}
