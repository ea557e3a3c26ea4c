// The channel chat and the notice lines: each message is one chat line with the name and text in message
// order, its channel's colour and tab; the points are formatted as a signed number, and the welcome is
// shown once per game scene.
#include "GameTestSupport.h"

#include <string>
#include <vector>

using namespace game_test;

namespace {

constexpr char NOTICE_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
// 您现在有 ... 点数, code page 936.
const std::string kPointsBefore = "\xc4\xfa\xcf\xd6\xd4\xda\xd3\xd0";
const std::string kPointsAfter = "\xb5\xe3\xca\xfd";

// The colour is written as an unsigned decimal, as the log has it: 0xffff1414 becomes 4294906900.
// The 0 after it is the same for every line tested here.
std::string ChatLine(const std::string& name, const std::string& text, DWORD colour, int tab) {
    return "AddChatLine(" + name + "," + text + "," + std::to_string(colour) + ",0," + std::to_string(tab) + ")";
}

// The order matters: the name is read first, then the text. SC_CHAT_TAB1 needs a Dword appended to
// this.
Fields Pair(const std::string& name, const std::string& text) { return Fields().String(name).String(text); }

class NoticeTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_NE(MakeGame(), nullptr);
        // These calls come from the frame around the message. Left in the log, they would stand
        // among the chat lines that ExpectHandled compares in full.
        m_log.Ignore({"PollEvent", "Update", "Render", "BeginScene", "EndScene", "world.",
                      "camera.", "scene.", "input."});
        // Drops what making the scene logged, so that each test starts from an empty log.
        m_log.Clear();
    }
};

}  // namespace

// Only the channel of tab 1 carries a mode, and only the value 1 gives the red colour. The mode
// 0x80000001 has 1 in its low byte and still gets the other colour, so the whole Dword is
// compared.
TEST_F(NoticeTest, EachChannelHasItsColourAndTabWithNameAndTextInMessageOrder) {
    ExpectHandled({
        {SC_CHAT_TAB0, Pair("Maren", "all"), {ChatLine("Maren", "all", 0, 0)}},
        {SC_CHAT_TAB1, Pair("Tobin", "red").Dword(1), {ChatLine("Tobin", "red", 0xffff1414, 1)}},
        {SC_CHAT_TAB1, Pair("Tobin", "mode 0").Dword(0), {ChatLine("Tobin", "mode 0", 0xfff193ff, 1)}},
        {SC_CHAT_TAB1, Pair("Tobin", "mode 2").Dword(2), {ChatLine("Tobin", "mode 2", 0xfff193ff, 1)}},
        {SC_CHAT_TAB1, Pair("Tobin", "high").Dword(0x80000001), {ChatLine("Tobin", "high", 0xfff193ff, 1)}},
        {SC_CHAT_TAB3, Pair("Ilsa", "three"), {ChatLine("Ilsa", "three", 0xff00fff0, 3)}},
        {SC_CHAT_TAB4, Pair("Corvin", "four"), {ChatLine("Corvin", "four", 0xffff6000, 4)}},
        {SC_CHAT_TAB6, Pair("Yara", "six"), {ChatLine("Yara", "six", 0xffddfe6b, 6)}},
        {SC_CHAT_TAB5, Pair("Fenn", "five"), {ChatLine("Fenn", "five", 0xff1ac603, 5)}},
        {SC_CHAT_244, Pair("Odile", "magenta"), {ChatLine("Odile", "magenta", 0xffff00ff, 0)}},
        {SC_SYSTEM_MESSAGE, Fields().String("The gates close"), {ChatLine("", "The gates close", 0xff00ff00, 0)}},
        // Empty names and texts are passed on empty.
        {SC_CHAT_TAB3, Pair("", ""), {ChatLine("", "", 0xff00fff0, 3)}},
        {SC_CHAT_TAB5, Pair("", "no name"), {ChatLine("", "no name", 0xff1ac603, 5)}},
    });
    // Empty names and texts are ordinary input and leave no line in the log.
    EXPECT_EQ(Texts(NOTICE_SOURCE), std::vector<std::string>{});
}

TEST_F(NoticeTest, TextsAreCutToTheirRoomAndTheSystemMessageHasTheLargerOne) {
    // Longer than both limits: a name or text of a channel keeps 255 characters, the system
    // message 1023.
    const std::string kLong(1500, 'y');
    ExpectHandled({
        {SC_CHAT_TAB4, Pair(kLong, kLong), {ChatLine(kLong.substr(0, 255), kLong.substr(0, 255), 0xffff6000, 4)}},
        {SC_SYSTEM_MESSAGE, Fields().String(kLong), {ChatLine("", kLong.substr(0, 1023), 0xff00ff00, 0)}},
    });
}

// The field travels as a Dword but is shown signed: 0xFFFFFFFF gives -1 and 0x80000000 the
// smallest number, while 0x7FFFFFFF is the largest that stays positive.
TEST_F(NoticeTest, ThePointsAreASignedNumberInTheirOwnCodePage) {
    struct Case {
        DWORD points;
        const char* shown;
    };
    const Case cases[] = {{0, "0"}, {1234, "1234"}, {0xFFFFFFFF, "-1"}, {0x80000000, "-2147483648"}, {0x7FFFFFFF, "2147483647"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The line has no name, and the number stands between the two texts without spaces.
        EXPECT_EQ(Handle(SC_POINTS_MESSAGE, Fields().Dword(c.points)),
                  std::vector<std::string>{ChatLine("", kPointsBefore + c.shown + kPointsAfter, 0xffffff00, 0)});
    }
}

TEST_F(NoticeTest, TheDisconnectNoticeIsAYellowLine) {
    ExpectHandled({{SC_DISCONNECT_NOTICE, Fields(), {ChatLine("", "Disconnect", 0xffffff00, 0)}}});
}

// The repeats expect an empty list of calls, so they are handled silently. What remembers the
// first welcome belongs to the scene, because a new scene shows it again in the same program run.
TEST_F(NoticeTest, TheWelcomeIsShownOncePerGameSceneAndAgainInTheNext) {
    const std::string kWelcome = ChatLine("", "Welcome to the world of new Vorlane", 0xffffff00, 0);
    ExpectHandled({
        {SC_WELCOME, Fields(), {kWelcome}},
        {SC_WELCOME, Fields(), {}},
        {SC_WELCOME, Fields(), {}},
    });
    // A restart makes a new scene.
    EndGame();
    ASSERT_TRUE(m_server->Reconnect());
    ASSERT_NE(MakeGame(), nullptr);
    // Making the second scene logs calls of its own, which have to go before the lists are
    // compared.
    m_log.Clear();
    ExpectHandled({
        {SC_WELCOME, Fields(), {kWelcome}},
        {SC_WELCOME, Fields(), {}},
    });
}

TEST_F(NoticeTest, WithoutTheGuiTheLinesAreDroppedAndOnlyTheChannelsOfTheFirstGroupLogIt) {
    // The messages must be survived with a null GUI: each is still received and read, but no line
    // can be added.
    g_pGUI = nullptr;
    for (WORD type : {SC_CHAT_TAB0, SC_CHAT_TAB3, SC_CHAT_TAB4, SC_CHAT_TAB6, SC_CHAT_TAB5, SC_CHAT_244})
        Handle(type, Pair("a", "b"));
    // These three have fields of their own and cannot share the loop. With its six they make the
    // nine messages counted below.
    Handle(SC_CHAT_TAB1, Pair("a", "b").Dword(1));
    Handle(SC_SYSTEM_MESSAGE, Fields().String("x"));
    Handle(SC_POINTS_MESSAGE, Fields().Dword(1));
    // Put back before the checks, so that a failing one cannot leave the null pointer to the
    // fixture's clean-up.
    g_pGUI = &m_services->gui;
    // The network step's own check for each of the nine messages, and the five channels.
    EXPECT_EQ(Texts(NOTICE_SOURCE), std::vector<std::string>(9 + 5, "g_pGUI"));
}
