// The world's answers to the player's requests, through the server's reply table: chat back on its
// channel under the own name, whispers delivered or not, items worn and taken off, the own shop and a
// buy from another's, friends taken and removed, a trade with a walker; nothing while the world is off.
#include <gtest/gtest.h>

#include "Conversation.h"
#include "RecordingSession.h"
#include "World.h"
#include "WorldRequests.h"
#include "net/GameProtocol.h"

namespace {

using testserver::Fields;
using testserver::GAME;
using Message = worldplay::Sent;
using worldplay::RecordingSession;

// Every test works on a fresh server that is never started: Ask takes the reply function out of
// the server's table and calls it in this process, with no socket between. What one request
// changes, such as worn items, friends or an open trade, stays in the world of m_server and shapes
// the answers to the next, so the order of the calls within a test matters.
class RequestsTest : public ::testing::Test {
protected:
    // The replies are installed first, since Ask finds nothing in the table without them, and the
    // world is turned on before the character is chosen. Choosing slot 1 gives the own character
    // the id 1001, which the tests below expect in the answers.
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
        // A new recorder for each request, so the result holds only what this one request brought
        // and no test has to skip over earlier messages.
        RecordingSession connection;
        const testserver::ReplyFunction reply = m_server.GetReply(GAME, type);
        // An EXPECT and not an ASSERT, because an ASSERT can only leave a function that returns
        // nothing. A type without a reply is thus a failure even where the caller expects an empty
        // answer, and the check below keeps the empty function from being called.
        EXPECT_TRUE(reply) << type;
        if (reply) reply(connection, worldplay::RequestOf(type, fields.Bytes()));
        return connection.sent;
    }
    // Builds the expected message with the same Fields the replies are sent with, so a comparison
    // shows which values go out and in which order, not how Fields encodes them.
    static Message M(uint16_t type, const Fields& fields = Fields()) { return {type, fields.Bytes()}; }

    testserver::TestServer m_server;
};

}  // namespace

TEST_F(RequestsTest, ChatComesBackOnItsChannelUnderTheOwnName) {
    const std::string text = "Well met";
    const Fields line = Fields().String(text);
    // Plain chat names the speaker by id, 1001; the tab channels below name it by its character
    // name instead.
    EXPECT_EQ(Ask(CS_CHAT, line), std::vector<Message>{M(SC_CHAT, Fields().Dword(1001).String(text))});
    EXPECT_EQ(Ask(CS_CHAT_TAB1, line),
              std::vector<Message>{M(SC_CHAT_TAB1, Fields().String("Brenna").String(text).Dword(0))});
    // These three channels carry the name and the text alone, without the number that ends the
    // answer on the first tab.
    for (const auto& [request, message] : {std::pair<uint16_t, uint16_t>{CS_CHAT_TAB3, SC_CHAT_TAB3},
                                           {CS_CHAT_TAB4, SC_CHAT_TAB4}, {CS_CHAT_TAB5, SC_CHAT_TAB5}})
        EXPECT_EQ(Ask(request, line), std::vector<Message>{M(message, Fields().String("Brenna").String(text))})
            << request;
}

TEST_F(RequestsTest, AWhisperIsDeliveredToACharacterInTheWorld) {
    EXPECT_EQ(Ask(CS_WHISPER, Fields().String("Nobody").String("hello")),
              std::vector<Message>{M(SC_WHISPER_RESULT, Fields().Byte(0))});
    // Whispering to oneself shows both sides on one connection: the whisper as its receiver gets
    // it, then the result for the sender, in that order.
    EXPECT_EQ(Ask(CS_WHISPER, Fields().String("Brenna").String("hello")),
              (std::vector<Message>{M(SC_WHISPER, Fields().String("Brenna").String("hello")),
                                    M(SC_WHISPER_RESULT, Fields().Byte(1))}));
    // A walker is there once the map is loaded.
    RecordingSession connection;
    // The map is reported on a recorder of its own, so that what the world sends for it does not
    // mix with the answers Ask returns.
    m_server.GetWorld().OnMapLoaded(connection, std::chrono::steady_clock::now());
    const std::vector<testserver::Walker> walkers = m_server.GetWorld().Walkers();
    ASSERT_FALSE(walkers.empty());
    ASSERT_TRUE(walkers[0].present);
    EXPECT_EQ(Ask(CS_WHISPER, Fields().String(walkers[0].name).String("hello")),
              std::vector<Message>{M(SC_WHISPER_RESULT, Fields().Byte(1))});
}

TEST_F(RequestsTest, ItemsAreWornAndTakenOffByPosition) {
    EXPECT_EQ(Ask(CS_OP_46, Fields().Dword(9001).Byte(1)), std::vector<Message>{M(SC_EQUIP, Fields().Dword(9001))});
    // The same again changes nothing; another item in the position takes the first one's place.
    EXPECT_EQ(Ask(CS_OP_46, Fields().Dword(9001).Byte(1)), std::vector<Message>{M(SC_EQUIP, Fields().Dword(9001))});
    EXPECT_EQ(Ask(CS_OP_46, Fields().Dword(9002).Byte(1)),
              (std::vector<Message>{M(SC_UNEQUIP, Fields().Dword(9001)), M(SC_EQUIP, Fields().Dword(9002))}));
    // Position 9 is held apart from position 1: 9002 stays worn there, as the next request shows
    // by taking it off.
    EXPECT_EQ(Ask(CS_OP_46, Fields().Dword(9003).Byte(9)), std::vector<Message>{M(SC_EQUIP, Fields().Dword(9003))});
    EXPECT_EQ(Ask(CS_OP_50, Fields().Byte(1)), std::vector<Message>{M(SC_UNEQUIP, Fields().Dword(9002))});
    // Position 1 was emptied just before and position 5 never held anything; both requests are
    // answered with silence, not with an error message.
    EXPECT_TRUE(Ask(CS_OP_50, Fields().Byte(1)).empty());
    EXPECT_TRUE(Ask(CS_OP_50, Fields().Byte(5)).empty());
    EXPECT_EQ(Ask(CS_OP_50, Fields().Byte(9)), std::vector<Message>{M(SC_UNEQUIP, Fields().Dword(9003))});
    // Or by its number and place, as the equipment window asks.
    EXPECT_EQ(Ask(CS_OP_46, Fields().Dword(9004).Byte(2)), std::vector<Message>{M(SC_EQUIP, Fields().Dword(9004))});
    // This request names the item as well as the position. The one after it proves that position 2
    // is empty now.
    EXPECT_EQ(Ask(CS_OP_111, Fields().Dword(9004).Byte(2)), std::vector<Message>{M(SC_UNEQUIP, Fields().Dword(9004))});
    EXPECT_TRUE(Ask(CS_OP_50, Fields().Byte(2)).empty());
}

TEST_F(RequestsTest, TheOwnShopRunsAndABuyIsAnswered) {
    EXPECT_EQ(Ask(CS_MYSHOP_OPEN), std::vector<Message>{M(SC_MYSHOP_WINDOW)});
    EXPECT_EQ(Ask(CS_MYSHOP_BEGIN), std::vector<Message>{M(SC_MYSHOP_BEGIN)});
    EXPECT_EQ(Ask(CS_MYSHOP_TITLE, Fields().String("Cheap")),
              std::vector<Message>{M(SC_MYSHOP_TITLE, Fields().String("Cheap"))});
    EXPECT_EQ(Ask(CS_MYSHOP_END), std::vector<Message>{M(SC_MYSHOP_END)});
    // Of the two numbers in the request only the second, 77, comes back in the answer.
    EXPECT_EQ(Ask(CS_PERSONALSHOP_213, Fields().Dword(2001).Dword(77)),
              std::vector<Message>{M(SC_PERSONALSHOP_215, Fields().Dword(77))});
}

TEST_F(RequestsTest, FriendsAreTakenFromTheWorldRemovedAndSpokenTo) {
    RecordingSession connection;
    m_server.GetWorld().OnMapLoaded(connection, std::chrono::steady_clock::now());
    const std::vector<testserver::Walker> walkers = m_server.GetWorld().Walkers();
    ASSERT_FALSE(walkers.empty());
    const Fields walker = Fields().String(walkers[0].name);
    EXPECT_EQ(Ask(CS_FRIEND_ADD, walker), std::vector<Message>{M(SC_FRIEND_ADD, walker)});
    // Nobody of that name, nor oneself, nor no name.
    for (const char* name : {"Nobody", "Brenna", ""})
        EXPECT_TRUE(Ask(CS_FRIEND_ADD, Fields().String(name)).empty()) << name;
    EXPECT_EQ(Ask(CS_FRIEND_REMOVE, walker), std::vector<Message>{M(SC_FRIEND_REMOVE, walker)});
    // The walker has been removed from the friends by now, yet the line still comes back under the
    // own name.
    EXPECT_EQ(Ask(CS_FRIEND_CHAT, Fields().String(walkers[0].name).String("see you")),
              std::vector<Message>{M(SC_FRIEND_CHAT, Fields().String("Brenna").String("see you"))});
}

TEST_F(RequestsTest, AWalkerAskedToTradeAgreesOffersSubmitsAndEndsWithThePlayer) {
    RecordingSession connection;
    m_server.GetWorld().OnMapLoaded(connection, std::chrono::steady_clock::now());
    const std::vector<testserver::Walker> walkers = m_server.GetWorld().Walkers();
    ASSERT_FALSE(walkers.empty());
    // The own id is that of slot 1, chosen in SetUp; the walker's is read from the world, so the
    // test does not depend on how ids are given out.
    const uint32_t walker = walkers[0].id, own = 1001;
    EXPECT_TRUE(Ask(CS_DEAL_REQUEST, Fields().Dword(4242)).empty());  // nobody of that id
    EXPECT_TRUE(Ask(CS_DEAL_SUBMIT).empty());                         // no trade yet
    // One request brings the whole opening: the request with both ids, the trade window, and the
    // walker's offer of item 2101 at once.
    EXPECT_EQ(Ask(CS_DEAL_REQUEST, Fields().Dword(walker)),
              (std::vector<Message>{M(SC_DEAL_REQUEST, Fields().Dword(own).Dword(walker)), M(SC_DEAL_OPEN),
                                    M(SC_DEAL_ITEM, Fields().Dword(walker).Dword(2101).Word(1).Byte(0).Byte(0))}));
    EXPECT_TRUE(Ask(CS_DEAL_REQUEST, Fields().Dword(walker)).empty());  // one trade at a time
    // The player's own offer is echoed in the same message as the walker's; the id in front tells
    // whose side the item belongs to.
    EXPECT_EQ(Ask(CS_DEAL_79, Fields().Dword(101)),
              std::vector<Message>{M(SC_DEAL_ITEM, Fields().Dword(own).Dword(101).Word(1).Byte(0).Byte(0))});
    EXPECT_EQ(Ask(CS_DEAL_SUBMIT), std::vector<Message>{M(SC_DEAL_SUBMIT)});
    // Confirming ends the trade, so the second confirmation finds none and gets no answer.
    EXPECT_EQ(Ask(CS_DEAL_SUBMIT_YES), std::vector<Message>{M(SC_DEAL_FINISH)});
    EXPECT_TRUE(Ask(CS_DEAL_SUBMIT_YES).empty());
    // Asked again and cancelled.
    EXPECT_EQ(Ask(CS_DEAL_REQUEST, Fields().Dword(walker)).size(), 3u);
    // A cancelled trade ends with the same message as a completed one, and cancelling once more is
    // met with silence.
    EXPECT_EQ(Ask(CS_DEAL_CANCEL), std::vector<Message>{M(SC_DEAL_FINISH)});
    EXPECT_TRUE(Ask(CS_DEAL_CANCEL).empty());
}

TEST_F(RequestsTest, NothingIsAnsweredWhileTheWorldIsOff) {
    m_server.GetWorld().Change([](testserver::WorldOptions& o) { o.enabled = false; });
    // Ask also expects a reply function for each of these types, so the silence comes from the
    // reply itself and not from a gap in the table.
    for (uint16_t type : {CS_CHAT, CS_CHAT_TAB1, CS_CHAT_TAB3, CS_CHAT_TAB4, CS_CHAT_TAB5, CS_WHISPER, CS_OP_46, CS_OP_50,
                          CS_OP_111, CS_MYSHOP_OPEN, CS_MYSHOP_BEGIN, CS_MYSHOP_TITLE, CS_MYSHOP_END, CS_PERSONALSHOP_213,
                          CS_FRIEND_ADD, CS_FRIEND_REMOVE, CS_FRIEND_CHAT, CS_DEAL_REQUEST, CS_DEAL_79, CS_DEAL_SUBMIT,
                          CS_DEAL_SUBMIT_YES, CS_DEAL_CANCEL})
        EXPECT_TRUE(Ask(type, Fields().String("x").Dword(1).Byte(1)).empty()) << type;
}
