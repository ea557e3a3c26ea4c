// Chat and whispers: a nearby character's chat is a line on the first tab under its name and a balloon
// over it; whispers are coloured by their sender, and only a person becomes the one to answer; the result
// of the player's own whisper echoes what the chat input still holds, or says it failed.
#include "GameTestSupport.h"

#include <string>
#include <vector>

using namespace game_test;

namespace {

constexpr char CHAT_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
constexpr DWORD SPEAKER_ID = 2001;
// 공지
const std::string kNoticeSender = "\xb0\xf8\xc1\xf6";

std::string ChatLine(const std::string& name, const std::string& text, DWORD colour) {
    return "AddChatLine(" + name + "," + text + "," + std::to_string(colour) + ",0,0)";
}

Fields Chat(DWORD id, const std::string& text) { return Fields().Dword(id).String(text); }
Fields Whisper(const std::string& sender, const std::string& text) { return Fields().String(sender).String(text); }

// A game scene with its own creature "player." named Aldric and another character "c2001." named Maren.
class ChatTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        m_player.Returns("GetName", "Aldric");
        m_speaker.Returns("GetName", "Maren");
        g_pPickWorld->m_mapCharacters[SPEAKER_ID] = &m_speaker;
        // No input step: only the handlers' calls are left.
        CGameTestAccess::SetMapLoaded(*Game(), 0);
        m_log.Ignore({"PollEvent", "Update", "Render", "BeginScene", "EndScene", "scene.",
                      "camera.", "input.", "SetCursor", "world.Pick", "world.Render", "world.SetLayer",
                      "player.SetChasing"});
        m_log.Clear();
    }

    TestCreature m_speaker{"c2001.", SPEAKER_ID, Vector3(102.5f, 200.5f, 0.0f)};
};

}  // namespace

TEST_F(ChatTest, ChatIsALineUnderTheSpeakersNameAndABalloonOverIt) {
    const std::string kLong(300, 'x');
    ExpectHandled({
        {SC_CHAT, Chat(SPEAKER_ID, "Good morning"),
         {ChatLine("Maren", "Good morning", 0xffe0e0e0),
          "c2001.SetChatText(Good morning)"}},
        {SC_CHAT, Chat(SPEAKER_ID, ""),
         {ChatLine("Maren", "", 0xffe0e0e0), "c2001.SetChatText()"}},
        // The own character's chat comes back the same way.
        {SC_CHAT, Chat(1000, "me"),
         {ChatLine("Aldric", "me", 0xffe0e0e0),
          "player.SetChatText(me)"}},
        // A text longer than its room is cut to 255 bytes.
        {SC_CHAT, Chat(SPEAKER_ID, kLong),
         {ChatLine("Maren", kLong.substr(0, 255), 0xffe0e0e0),
          "c2001.SetChatText(" + kLong.substr(0, 255) + ")"}},
    });
    EXPECT_EQ(Texts(CHAT_SOURCE), std::vector<std::string>{});
}

TEST_F(ChatTest, ChatFromACharacterTheWorldDoesNotHoldShowsNothingAtAll) {
    ExpectHandled({
        {SC_CHAT, Chat(2002, "lost"), {}},
        {SC_CHAT, Chat(0, "lost"), {}},
    });
    EXPECT_EQ(Texts(CHAT_SOURCE), (std::vector<std::string>{"pCharacter", "pCharacter"}));
}

TEST_F(ChatTest, WhispersAreColouredBySenderAndOnlyAPersonBecomesTheOneToAnswer) {
    ExpectHandled({
        {SC_WHISPER, Whisper("Maren", "psst"), {"SetWhisperSender(Maren)", ChatLine("Maren", "psst", 0xffffa60c)}},
        {SC_WHISPER, Whisper(kNoticeSender, "Maintenance at noon"),
         {ChatLine(kNoticeSender, "Maintenance at noon", 0xff00c0ff)}},
        {SC_WHISPER, Whisper(" ", "An announcement"), {ChatLine(" ", "An announcement", 0xff00ff00)}},
        // Exact comparisons of the whole name: anything more is an ordinary sender.
        {SC_WHISPER, Whisper(kNoticeSender + " ", "hi"),
         {"SetWhisperSender(" + kNoticeSender + " )", ChatLine(kNoticeSender + " ", "hi", 0xffffa60c)}},
        {SC_WHISPER, Whisper("  ", "two blanks"), {"SetWhisperSender(  )", ChatLine("  ", "two blanks", 0xffffa60c)}},
        {SC_WHISPER, Whisper("", ""), {"SetWhisperSender()", ChatLine("", "", 0xffffa60c)}},
    });
    EXPECT_EQ(Texts(CHAT_SOURCE), std::vector<std::string>{});
}

TEST_F(ChatTest, AWhisperResultEchoesTheChatInputOrSaysItFailed) {
    m_services->gui.Returns("GetChatText", "what the input holds");
    ExpectHandled({
        {SC_WHISPER_RESULT, Fields().Byte(1),
         {ChatLine("Aldric", "what the input holds", 0xffffa60c)}},
        {SC_WHISPER_RESULT, Fields().Byte(255),
         {ChatLine("Aldric", "what the input holds", 0xffffa60c)}},
        {SC_WHISPER_RESULT, Fields().Byte(0), {ChatLine("", "Whisper fail", 0xffcf1818)}},
    });
    EXPECT_EQ(Texts(CHAT_SOURCE), std::vector<std::string>{});
}

TEST_F(ChatTest, ADeliveredWhisperBeforeAnyChatInputEchoesAnEmptyLine) {
    EXPECT_EQ(Handle(SC_WHISPER_RESULT, Fields().Byte(1)),
              (std::vector<std::string>{ChatLine("Aldric", "", 0xffffa60c)}));
}

TEST_F(ChatTest, ADeliveredWhisperWithoutTheOwnCharacterIsOnlyLogged) {
    g_pOwnCreature = nullptr;
    EndGame();
    ASSERT_TRUE(m_server->Reconnect());
    ASSERT_NE(MakeGame(), nullptr);
    CGameTestAccess::SetMapLoaded(*Game(), 0);
    ASSERT_EQ(Game()->GetPlayer(), nullptr);
    m_log.Clear();
    ExpectHandled({
        {SC_WHISPER_RESULT, Fields().Byte(1), {}},
        {SC_WHISPER_RESULT, Fields().Byte(0), {ChatLine("", "Whisper fail", 0xffcf1818)}},
    });
    EXPECT_EQ(Texts(CHAT_SOURCE), std::vector<std::string>{"m_pPlayer"});
}
