// The game scene's chat commands, screen captures and NPC map markers: which typed lines are taken as
// commands and what they do, how capture files are numbered without ever replacing one, what the chat
// says when a capture cannot be saved, and which NPCs get a mini-map marker.
#include "GameTestSupport.h"

#include <filesystem>

#include "creatures/Helper.h"
#include "support/StandInCreature.h"

using namespace game_test;

namespace {

// !"sscanf 오류"
const std::string SSCANF_FAILED = "!\"sscanf \xbf\xc0\xb7\xf9\"";
// 공속
const std::string ATTACK_SPEED = "\xb0\xf8\xbc\xd3";
constexpr char CAPTURE_LINE_PREFIX[] = "AddChatLine(Capture the screen,";
constexpr char CAPTURE_COLOUR_TAB[] = ",4291940817,0,0)";  // 0xffd1d1d1, tab 0

// A companion that keeps what it is told.
class ListeningSpirit : public CHelper {
public:
    void OnChat(const char* szText) override { m_vecHeard.emplace_back(szText); }
    std::vector<std::string> m_vecHeard;
};

// An NPC with its link values and a position.
class LinkedNpc : public support::StandInCreature {
public:
    LinkedNpc(WORD wLink0, WORD wLink1, BYTE btLink2, BYTE btLink3, Vector3 position)
        : m_wLink0(wLink0), m_wLink1(wLink1), m_btLink2(btLink2), m_btLink3(btLink3), m_vAt(position) {}
    int GetType() override { return CREATURE_NPC; }
    Vector3 GetPosition() override { return m_vAt; }
    void GetNpcLink(WORD* pLink0, WORD* pLink1, BYTE* pLink2, BYTE* pLink3) override {
        *pLink0 = m_wLink0;
        *pLink1 = m_wLink1;
        *pLink2 = m_btLink2;
        *pLink3 = m_btLink3;
    }

private:
    WORD m_wLink0, m_wLink1;
    BYTE m_btLink2, m_btLink3;
    Vector3 m_vAt;
};

Platform::LocalTime At(int month, int day) { return Platform::LocalTime{2026, month, day, 10, 20, 30, 400}; }

std::string CaptureFile(int number) {
    char name[64];
    std::snprintf(name, sizeof name, "Capture/Vorlane%07d.bmp", number);
    return name;
}

std::string CaptureLine(const std::string& text) { return CAPTURE_LINE_PREFIX + text + CAPTURE_COLOUR_TAB; }

class GameChatCommandTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_NE(MakeGame(), nullptr);
        m_log.Clear();
    }
    // What the line does: whether it was taken and the calls it made.
    std::vector<std::string> Run(const std::string& line, BOOL expectTaken) {
        m_log.Clear();
        EXPECT_EQ(Game()->DoChatCommand(line.c_str()), expectTaken) << line;
        return m_log.Lines();
    }
    int SscanfFailures() const { return Count(SSCANF_FAILED, GAME_SOURCE); }
    void Capture(const Platform::LocalTime& time) {
        m_log.Clear();
        CGameTestAccess::CaptureAt(*Game(), time);
    }
    void ExistingCapture(int number) { m_folder->Write(CaptureFile(number), "old"); }
};

}  // namespace

TEST_F(GameChatCommandTest, CommandWordsAreExactAndTheirArgumentsChooseTheEffect) {
    struct Case {
        std::string line;
        BOOL taken;
        std::vector<std::string> calls;
    };
    const std::string padded = "@SHOWFPS ON" + std::string(128 - 11, ' ');
    const Case cases[] = {
        {"@SHOWFPS ON", 1, {"scene.ShowFrameRate(1)"}},
        {"@SHOWFPS OFF", 1, {"scene.ShowFrameRate(0)"}},
        {"@  SHOWFPS    ON", 1, {}},  // the argument is read from just past the word's length: "S"
        {"@SHOWFPS on", 1, {}},
        {"@showfps ON", 0, {}},
        {"@Showfps ON", 0, {}},
        {"@SHOWGUI OFF", 1, {"SetMode([NONE_MODE])"}},
        {"@SHOWGUI ON", 1, {}},
        {"@Spirit hello", 1, {}},  // no companion
        {"@" + ATTACK_SPEED + " 120", 1, {}},
        {"@HELLO there", 0, {}},
        {"SHOWFPS ON", 0, {}},
        {" @SHOWFPS ON", 0, {}},
        {padded, 1, {"scene.ShowFrameRate(1)"}},  // 128 bytes
        {padded + " ", 0, {}},                     // 129 bytes: chat, whatever its first word
        {"@SHOWGUI OFF" + std::string(117, ' '), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line, c.taken), c.calls);
    }
    EXPECT_EQ(SscanfFailures(), 0);
}

TEST_F(GameChatCommandTest, AMissingWordOrANumberThatIsNoneIsLoggedAndTheWordCountsAsEmpty) {
    struct Case {
        std::string line;
        BOOL taken;
        int failures;
    };
    const Case cases[] = {
        {"@SHOWFPS", 1, 1},
        {"@SHOWFPS   ", 1, 1},
        {"@", 0, 2},
        {"@   ", 0, 2},
        {"@" + ATTACK_SPEED + " fast", 1, 1},
        {"@" + ATTACK_SPEED + " -3", 1, 0},
        {"@" + ATTACK_SPEED + " +7x", 1, 0},
        // Past the int range a number is still a number.
        {"@" + ATTACK_SPEED + " 2147483647", 1, 0},
        {"@" + ATTACK_SPEED + " 99999999999", 1, 0},
        {"@" + ATTACK_SPEED + " -2147483649", 1, 0},
        {"@" + ATTACK_SPEED + " +99999999999999999999x", 1, 0},
        {"@" + ATTACK_SPEED, 1, 2},  // no argument, and so no number
    };
    int total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(Run(c.line, c.taken).empty());
        total += c.failures;
        EXPECT_EQ(SscanfFailures(), total);
    }
}

TEST_F(GameChatCommandTest, TheSpiritHearsOneWordAndAnOverLongArgumentMatchesNothing) {
    ListeningSpirit spirit;
    g_pHelper = &spirit;
    const std::string word63(63, 'w');
    const std::string word64(64, 'w');
    EXPECT_TRUE(Run("@Spirit hello there", 1).empty());
    EXPECT_TRUE(Run("@Spirit " + word63, 1).empty());
    EXPECT_TRUE(Run("@Spirit " + word64, 1).empty());
    EXPECT_TRUE(Run("@Spirit", 1).empty());
    EXPECT_EQ(spirit.m_vecHeard, (std::vector<std::string>{"hello", word63, ""}));
    g_pHelper = nullptr;

    // Too long to be read, an argument is no option of any command, yet the line stays a command.
    EXPECT_TRUE(Run("@SHOWGUI " + std::string(64, 'O'), 1).empty());
    EXPECT_TRUE(Run("@" + ATTACK_SPEED + " " + std::string(70, '1'), 1).empty());
    EXPECT_EQ(SscanfFailures(), 2);  // the missing word of "@Spirit", the unread number
}

TEST_F(GameChatCommandTest, TheTypedLineRunsItsCommandOnlyWithAPlayerAndWithoutAWhisperTarget) {
    struct Case {
        const char* label;
        bool player;
        const char* whisper;
        int fpsShown;
    };
    const Case cases[] = {
        {"player, no whisper", true, "", 1},
        {"a whisper is never a command", true, "Bob", 0},
        {"without a player the line is not read", false, "", 0},
    };
    support::PlayerGui& gui = m_services->gui;
    gui.Returns("GetChatText", "@SHOWFPS ON");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.player) g_pOwnCreature = new support::StandInCreature(g_dwMyID);
        ASSERT_NE(MakeGame(), nullptr);
        EXPECT_EQ(m_nInit, c.player ? 1 : 0);
        CGameTestAccess::SetMapLoaded(*Game(), 1);
        gui.Returns("GetWhisperTarget", c.whisper);
        gui.Push("EDT_CHAT", GUIEVENT_CHAT_ENTER, 0, 3);
        m_log.Clear();
        Frame();
        EXPECT_EQ(m_log.Count("scene.ShowFrameRate(1)"), c.fpsShown);
        EXPECT_TRUE(m_server->Received().empty());
        EndGame();
        if (g_pOwnCreature) g_pOwnCreature->Release();
        g_pOwnCreature = nullptr;
    }
}

TEST_F(GameChatCommandTest, TheFirstCaptureStartsFromTheDateAndEveryCaptureStepsPastExistingFiles) {
    m_services->scene.Returns("SaveScreenshot", 1);
    ExistingCapture(1218001);
    ExistingCapture(1218002);
    Capture(At(12, 18));
    const std::string first = CaptureFile(1218003);
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"scene.SaveScreenshot(" + first + ",{})", CaptureLine(first)}));
    EXPECT_EQ(g_nCaptureNumber, 1218003);
    EXPECT_TRUE(std::filesystem::is_directory("Capture"));

    // The next number, unless a file of that number has turned up meanwhile: never overwritten.
    ExistingCapture(1218004);
    Capture(At(12, 18));
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"scene.SaveScreenshot(" + CaptureFile(1218005) + ",{})",
                                                       CaptureLine(CaptureFile(1218005))}));
    // Later captures go on from the run's last number, whatever the date.
    Capture(At(1, 2));
    EXPECT_EQ(m_log.Index("scene.SaveScreenshot(" + CaptureFile(1218006) + ",{})"), 0);
    EXPECT_EQ(g_nCaptureNumber, 1218006);
    EXPECT_EQ(m_folder->Read(CaptureFile(1218004)), "old");
}

TEST_F(GameChatCommandTest, CaptureNumbersHaveAtLeastSevenDigits) {
    m_services->scene.Returns("SaveScreenshot", 1);
    Capture(At(1, 5));
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"scene.SaveScreenshot(Capture/Vorlane0105001.bmp,{})",
                                                       CaptureLine("Capture/Vorlane0105001.bmp")}));
    EXPECT_EQ(g_nCaptureNumber, 105001);
}

TEST_F(GameChatCommandTest, AFailedCaptureIsLoggedAndSaysSoInTheChatAndKeepsItsNumberFree) {
    // The scene cannot write the file.
    Capture(At(12, 18));
    const std::string name = CaptureFile(1218001);
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"scene.SaveScreenshot(" + name + ",{})",
                                                       CaptureLine("Can not save " + name)}));
    EXPECT_EQ(Count("Can not save " + name), 1);
    EXPECT_EQ(g_nCaptureNumber, 0);

    // "Capture" cannot be made: the scene is not asked at all.
    std::filesystem::remove_all("Capture");
    m_folder->Write("Capture", "a file");
    m_services->scene.Returns("SaveScreenshot", 1);
    Capture(At(12, 18));
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{CaptureLine("Can not save " + name)}));
    EXPECT_EQ(Count("Can not save " + name), 2);
    EXPECT_EQ(g_nCaptureNumber, 0);
}

TEST_F(GameChatCommandTest, TheCaptureKeyTakesTheLocalTime) {
    m_services->scene.Returns("SaveScreenshot", 1);
    const Platform::LocalTime before = Platform::GetLocalTime();
    Game()->CaptureScreen();
    const Platform::LocalTime after = Platform::GetLocalTime();
    // Either side of a midnight that may have passed meanwhile.
    const int number = g_nCaptureNumber;
    EXPECT_TRUE(number == before.month * 100000 + before.day * 1000 + 1 ||
                number == after.month * 100000 + after.day * 1000 + 1)
        << number;
    EXPECT_EQ(m_log.Count(CaptureLine(CaptureFile(number))), 1);
}

TEST_F(GameChatCommandTest, OnlyNpcsWithAFirstLinkOrAFirstByteGetAMarker) {
    struct Case {
        std::vector<LinkedNpc*> npcs;
        std::vector<std::string> markers;
    };
    const Case cases[] = {
        {{new LinkedNpc(0, 0, 0, 0, {1, 2, 0}), new LinkedNpc(5, 0, 0, 0, {12.7f, -3.9f, 1})}, {"AddMapMarker(12,-3)"}},
        {{new LinkedNpc(0, 7, 0, 9, {1, 2, 0}), new LinkedNpc(0, 0, 2, 0, {-40.5f, 300.2f, 0}),
          new LinkedNpc(1, 0, 1, 0, {8, 9, 0})},
         {"AddMapMarker(-40,300)", "AddMapMarker(8,9)"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        for (LinkedNpc* npc : c.npcs) g_pFakeWorld->ReturnsOnce<ICreature*>("GetNpc", npc);
        m_log.Clear();
        Game()->AddNpcMapMarkers();
        EXPECT_EQ(m_log.Starting("AddMapMarker("), c.markers);
        for (LinkedNpc* npc : c.npcs) npc->Release();
    }
}
