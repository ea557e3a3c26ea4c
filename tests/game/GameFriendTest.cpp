// The friend list messages: every name goes to the GUI in message order (a list adds to what the GUI
// holds), a name is added or removed, and the friend chat and the three-value message reach the GUI with
// their fields in its order. Names longer than their room are cut, and a count beyond the names sent
// stops at the message's end.
#include <string>
#include <vector>

#include "GameHandlerFixture.h"

using namespace game_test;

namespace {

constexpr char FRIEND_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";

Fields Names(const std::vector<std::string>& names) {
    Fields f;
    f.Byte(static_cast<uint8_t>(names.size()));
    for (const std::string& name : names) f.String(name);
    return f;
}

class FriendTest : public HandlerFixture {};

}  // namespace

TEST_F(FriendTest, EveryNameOfAListGoesToTheGuiInOrderAndListsAddUp) {
    ExpectHandled({
        {SC_FRIEND_LIST,
         Names({"Maren", "Tobin", "Odile"}),
         {"AddFriend(Maren)", "AddFriend(Tobin)", "AddFriend(Odile)"}},
        {SC_FRIEND_LIST, Names({}), {}},
        // Nothing is cleared first: the GUI keeps what it had, and an empty name is passed on.
        {SC_FRIEND_LIST, Names({"", "Yara"}), {"AddFriend()", "AddFriend(Yara)"}},
        {SC_FRIEND_ADD, Fields().String("Bram"), {"AddFriend(Bram)"}},
        {SC_FRIEND_ADD, Fields().String(""), {"AddFriend()"}},
        {SC_FRIEND_REMOVE, Fields().String("Tobin"), {"RemoveFriend(Tobin)"}},
        {SC_FRIEND_REMOVE, Fields().String("nobody"), {"RemoveFriend(nobody)"}},
    });
    EXPECT_EQ(Texts(MESSAGE_SOURCE), std::vector<std::string>{});
}

TEST_F(FriendTest, TheFriendChatAndTheThreeValueMessageKeepTheGuiOrder) {
    ExpectHandled({
        {SC_FRIEND_CHAT, Fields().String("Maren").String("hello there"), {"HandleMessage164(Maren,hello there)"}},
        {SC_FRIEND_CHAT, Fields().String("").String(""), {"HandleMessage164(,)"}},
        // The text, second in the message, goes last.
        {SC_OP_165, Fields().Word(7).String("text").Dword(0xFFFFFFFF), {"HandleMessage165(7,4294967295,text)"}},
        {SC_OP_165, Fields().Word(0xFFFF).String("").Dword(0), {"HandleMessage165(65535,0,)"}},
    });
}

TEST_F(FriendTest, NamesAndTextsAreCutToTheirRoom) {
    const std::string longName(300, 'n');
    const std::string longText(1100, 't');
    ExpectHandled({
        {SC_FRIEND_LIST, Names({longName, "Ilsa"}), {"AddFriend(" + longName.substr(0, 255) + ")", "AddFriend(Ilsa)"}},
        {SC_FRIEND_ADD, Fields().String(longName), {"AddFriend(" + longName.substr(0, 127) + ")"}},
        {SC_FRIEND_REMOVE, Fields().String(longName), {"RemoveFriend(" + longName.substr(0, 127) + ")"}},
        {SC_FRIEND_CHAT,
         Fields().String(longName).String(longText),
         {"HandleMessage164(" + longName.substr(0, 127) + "," + longText.substr(0, 1023) + ")"}},
        {SC_OP_165,
         Fields().Word(1).String(longName).Dword(2),
         {"HandleMessage165(1,2," + longName.substr(0, 255) + ")"}},
    });
    EXPECT_EQ(Texts(FRIEND_SOURCE), std::vector<std::string>{});
}

TEST_F(FriendTest, ACountBeyondTheNamesSentStopsAtTheMessagesEnd) {
    // The frame's last 15 bytes are its padding: seven empty names, then a count cut by the end.
    std::vector<std::string> calls = {"AddFriend(Maren)", "AddFriend(Tobin)"};
    calls.insert(calls.end(), 7, "AddFriend()");
    EXPECT_EQ(Deliver(SC_FRIEND_LIST, Fields().Byte(200).String("Maren").String("Tobin")), calls);
    EXPECT_EQ(Count("Friend list ends after 9 of 200 entries"), 1);
    // The names fill the frame: nothing of an earlier message is a name.
    EXPECT_EQ(Deliver(SC_FRIEND_LIST, Fields().Byte(200).String("Maren").String("Tobi")),
              (std::vector<std::string>{"AddFriend(Maren)", "AddFriend(Tobi)"}));
    EXPECT_EQ(Count("Friend list ends after 2 of 200 entries"), 1);
    // A whole list logs nothing.
    const size_t lines = Texts().size();
    EXPECT_EQ(Deliver(SC_FRIEND_LIST, Names({"Odile"})), std::vector<std::string>{"AddFriend(Odile)"});
    EXPECT_EQ(Texts().size(), lines);
    // Not even the count: nothing is added.
    EXPECT_EQ(Deliver(SC_FRIEND_LIST, Fields()), std::vector<std::string>{});
}
