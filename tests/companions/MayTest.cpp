// The spirit guide: set-up, what it says and when, its chat commands, its trail and billboard.
#include <memory>

#include "CompanionTestSupport.h"
#include "creatures/May.h"

namespace companions_test {
namespace {

class COpenMay : public CMay {
public:
    using CMay::m_bHidden;
    using CMay::m_bHideAfterTalk;
    using CMay::m_dwEffectTime;
    using CMay::m_dwTalkTime;
};

// "무슨 말인지 모르겠는데...", "스크립트 파일이 없습니다.", "메이"
const std::string NOT_UNDERSTOOD = "\xb9\xab\xbd\xbc \xb8\xbb\xc0\xce\xc1\xf6 \xb8\xf0\xb8\xa3\xb0\xda\xb4\xc2\xb5\xa5...";
// The log keeps the text of a failed check as it stands in the code, with the exclamation mark and
// the quotes, so these belong to the expected string. The byte escapes keep the comparison
// independent of the encoding of this source file.
const std::string NO_SCRIPT =
    "!\"\xbd\xba\xc5\xa9\xb8\xb3\xc6\xae \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.\"";
const std::string TRAIL = "\xb8\xde\xc0\xcc";

// Two lines in every slot the spirit speaks from, one in [FOLLOW] (never spoken).
const char SCRIPT[] =
    "[LEVEL] 0\n"
    "[STOP]\n\"stop 0\"\n\"stop 1\"\n[/STOP]\n"
    "[MOVE]\n\"move 0\"\n\"move 1\"\n[/MOVE]\n"
    "[FOLLOW]\n\"follow 0\"\n[/FOLLOW]\n"
    "[DEAD]\n\"dead 0\"\n\"dead 1\"\n[/DEAD]\n"
    "[START]\n\"start 0\"\n\"start 1\"\n[/START]\n"
    "[ATTACK]\n\"attack 0\"\n\"attack 1 %s%n\"\n[/ATTACK]\n"
    "[PARTY_CREATE]\n\"created 0\"\n\"created 1\"\n[/PARTY_CREATE]\n"
    "[PARTY_FAIL]\n\"fail 0\"\n\"fail 1\"\n[/PARTY_FAIL]\n"
    "[PARTY_JOIN]\n\"join 0\"\n\"join 1\"\n[/PARTY_JOIN]\n"
    "[PARTY_DESTORY]\n\"destroy 0\"\n\"destroy 1\"\n[/PARTY_DESTORY]\n"
    "[/LEVEL]\n"
    "[DEFINEWORD]\n[WORD] hello\n\"hi\" \"hey there\"\n[/WORD]\n[WORD] quiet\n\"shh\"\n[/WORD]\n[/DEFINEWORD]\n"
    "[TALK]\n[WORD] hello\n\"Hello to you\"\n\"Greetings\"\n[/WORD]\n[WORD] quiet\n[/WORD]\n[/TALK]\n";

// Builds the whole log entry, speaker and colour included, so a change to either fails the speech
// tests together and not just one of them.
std::string Chat(const std::string& text) { return "gui.AddChatLine(Spirit," + text + ",4288980132,0,0)"; }

// What a draw of d chooses among n.
int Choice(int d, int n) { return d * n / 32768; }

class SpiritTest : public CompanionFixture {
protected:
    void SetUp() override {
        CompanionFixture::SetUp();
        // The script has to be in place before Setup reads it. A test that needs another script,
        // or none, replaces the file before it calls MakeSpirit.
        m_folder.Write(TALK_FILE_NAME, SCRIPT);
    }
    // A spirit set up by its owner as the character does it; its own first chatter stays silent.
    COpenMay& MakeSpirit() { return MakeSpirit(&m_nOwnerData); }
    // Making a new spirit ends the one before, so a reference from an earlier call must not be
    // used afterwards. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    COpenMay& MakeSpirit(const void* pOwnerData) {
        m_pMay = std::make_unique<COpenMay>();
        EXPECT_EQ(m_pMay->Init(&m_world, m_pOwner), 1);
        // Setup tries one chatter of its own. A first draw of at most 60 keeps it silent, so no
        // line is spoken before the test begins.
        Common::srand(SeedWhoseFirstDraw(100, [](int v) { return v <= 60; }));
        EXPECT_EQ(m_pMay->Setup(0, 0, pOwnerData), 1);
        support::Calls().Clear();
        return *m_pMay;
    }
    std::vector<std::string> ChatLines() const { return Log().Starting("gui.AddChatLine("); }

    // Its address serves as the owner data. The value is not looked at here; what counts is that
    // the pointer is not null, since a spirit without owner data has neither trail nor billboard.
    int m_nOwnerData = 1;
    std::unique_ptr<COpenMay> m_pMay;
};

TEST_F(SpiritTest, SetupLoadsItsModelScriptAndBillboardAndTriesToChatterOnce) {
    for (const bool bSpeaks : {false, true}) {
        SCOPED_TRACE(bSpeaks);
        support::Calls().Clear();
        auto may = std::make_unique<COpenMay>();
        ASSERT_EQ(may->Init(&m_world, m_pOwner), 1);
        const unsigned seed = bSpeaks ? SeedWhoseFirstDraw(100, [](int v) { return v > 60; })
                                      : SeedWhoseFirstDraw(100, [](int v) { return v <= 60; });
        // Draw 0 is the chance and draw 1 picks one of the two lines. RandomValues leaves the
        // generator at the seed, so Setup starts from the same draws; nothing may draw between
        // these two statements.
        const int nLine = Choice(RandomValues(seed, 2)[1], 2);
        EXPECT_EQ(may->Setup(0, 0, &m_nOwnerData), 1);
        std::vector<std::string> expected{"model.Load(May,co_0001.mod)", "model.LoadAnimation(May,co_0001.ani)",
                                          "billboard.Load(may.bbs)"};
        if (bSpeaks) expected.push_back(Chat("stop " + std::to_string(nLine)));
        EXPECT_EQ(Log().Lines(), expected);
        EXPECT_EQ(may->GetKind(), HELPER_SPIRIT);
        EXPECT_EQ(may->GetId(), 0);
        // The last index is one less than the number of lines: two lines under [MOVE] give 1.
        EXPECT_EQ(may->GetTalk().GetSlot(TALK_MOVE).nLastIndex, 1);
        EXPECT_TRUE(LogTexts().empty());
        support::Calls().Clear();
        may.reset();
        // The model goes last because it hangs on m_pModel of the base class, whose members are
        // destroyed after those of CMay.
        EXPECT_EQ(Log().Lines(), (std::vector<std::string>{"billboard.Destroyed()", "rect.Destroyed()", "model.Destroyed()"}));
    }
}

TEST_F(SpiritTest, SetupTakesLevelsUpToEightOnly) {
    // The rows sit on the edges of the groups: 0 to 2 give 0, 3 to 5 give 1 and 6 to 8 give 2.
    // Outside 0 to 8 the group is 9999 and Setup refuses the level.
    const struct {
        int nLevel;
        BOOL bResult;
        int nGroup;
    } cases[] = {{0, 1, 0}, {2, 1, 0}, {3, 1, 1}, {5, 1, 1}, {6, 1, 2}, {8, 1, 2}, {9, 0, 9999}, {-1, 0, 9999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLevel);
        EXPECT_EQ(CMay::GetLevelGroup(c.nLevel), c.nGroup);
        // Cleared in each round, since a model from the round before would otherwise make a
        // refused level look as if it had loaded something.
        g_pLastModel = nullptr;
        auto may = std::make_unique<CMay>();
        EXPECT_EQ(may->Setup(0, c.nLevel, &m_nOwnerData), c.bResult);
        EXPECT_EQ(g_pLastModel != nullptr, c.bResult == 1);  // no model for a level it refuses
    }
}

TEST_F(SpiritTest, AModelOrAnimationThatDoesNotLoadFailsSetup) {
    for (const bool bModel : {false, true}) {
        // Exactly one of the two loads fails in each round. The model double copies these answers
        // when it is constructed, so they must be set before Setup makes it.
        g_made.bModelLoads = bModel;
        g_made.bAnimationLoads = !bModel;
        auto may = std::make_unique<CMay>();
        EXPECT_EQ(may->Setup(0, 0, &m_nOwnerData), 0);
    }
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"!\" asdf\"", "!\" asdf\""}));
}

TEST_F(SpiritTest, WithoutItsScriptItOnlyAnswersItsCommands) {
    std::filesystem::remove(m_folder / TALK_FILE_NAME);
    COpenMay& may = MakeSpirit();
    EXPECT_EQ(LogTexts(), std::vector<std::string>{NO_SCRIPT});
    // Above the talk limit, so the following Render does reach its talk check and the silence
    // comes from the empty slots and not from the timer.
    may.m_dwTalkTime = 6000;
    may.Render();
    may.OnOwnerDead();
    may.OnPartyEvent(0);
    may.OnChat("hello");
    may.OnChat("Go away");
    EXPECT_EQ(ChatLines(), (std::vector<std::string>{Chat(NOT_UNDERSTOOD), Chat("Good bye~")}));
}

struct ChatterCase {
    int nOwnerState;
    const char* szLine;  // the slot's lines without their number
};

TEST_F(SpiritTest, TheChatterSpeaksFromTheSlotOfWhatTheOwnerDoesThirtyNineTimesInAHundred) {
    const ChatterCase cases[] = {
        {CREATURE_STAND, "stop"}, {CREATURE_MOVE, "move"}, {CREATURE_ATTACK, "attack"},
        {CREATURE_DEAD, "dead"},  {CREATURE_SKILL, "stop"}, {CREATURE_HOLD, "stop"},
    };
    COpenMay& may = MakeSpirit();
    // Of the values 0 to 99, those from 61 up speak, which makes 39. The silent seed gives exactly
    // 60, the highest value that still says nothing.
    const unsigned speaks = SeedWhoseFirstDraw(100, [](int v) { return v > 60; });
    const unsigned silent = SeedWhoseFirstDraw(100, [](int v) { return v == 60; });
    for (const ChatterCase& c : cases) {
        SCOPED_TRACE(c.nOwnerState);
        m_pOwner->SetState(c.nOwnerState);
        for (const unsigned seed : {speaks, silent}) {
            support::Calls().Clear();
            // Also puts the generator back to the seed, so Render draws exactly these numbers: the
            // chance, then the line, with the third left for the check that nothing more was
            // drawn.
            const std::vector<int> draws = RandomValues(seed, 3);
            may.m_dwTalkTime = 5000;
            may.Render();
            if (seed == silent) {
                EXPECT_EQ(ChatLines(), std::vector<std::string>{});
                // A silent check sets the timer back to 2600 and not to 0, so the next try comes
                // 2400 ms later. A spoken line sets it to 0 and costs the full 5000.
                EXPECT_EQ(may.m_dwTalkTime, 2600u);
                EXPECT_EQ(Common::rand(), draws[1]);  // only the chance was drawn
                continue;
            }
            const std::string line = std::string(c.szLine) + " " + std::to_string(Choice(draws[1], 2));
            const std::string expected = line == "attack 1" ? "attack 1 %s%n" : line;  // spoken as it stands
            EXPECT_EQ(ChatLines(), std::vector<std::string>{Chat(expected)});
            EXPECT_EQ(may.m_dwTalkTime, 0u);
            EXPECT_EQ(Common::rand(), draws[2]);
        }
    }
}

TEST_F(SpiritTest, TheTalkCheckComesAboveFiveSecondsAndAfterASilentOneAfterTwoAndAHalfMore) {
    COpenMay& may = MakeSpirit();
    const unsigned silent = SeedWhoseFirstDraw(100, [](int v) { return v <= 60; });
    const std::vector<int> draws = RandomValues(silent, 2);
    // Frames of 100 ms from a fresh talk timer: the first check at the 50th frame's render (5000 ms).
    may.m_dwTalkTime = 0;
    int nChecks = 0, nFrame = 0, aFrames[2] = {};
    while (nChecks < 2 && nFrame < 200) {
        ++nFrame;
        may.Update(100);
        const DWORD dwBefore = may.m_dwTalkTime;
        // Seeded after Update, because its idle draw uses the same generator. If the next number
        // is no longer the first of the seed, Render must have drawn, which is how a silent check
        // is noticed.
        Common::srand(silent);
        may.Render();
        if (Common::rand() != draws[0]) {  // the check drew
            EXPECT_GT(dwBefore, 4999u);
            aFrames[nChecks++] = nFrame;
        }
    }
    EXPECT_EQ(aFrames[0], 50);
    EXPECT_EQ(aFrames[1], 74);  // 2600 + 24 x 100 = 5000
    EXPECT_EQ(ChatLines(), std::vector<std::string>{});
}

TEST_F(SpiritTest, DeathAttackAndPartyEventsSpeakTheirSlots) {
    const struct {
        void (*call)(CMay&);
        const char* szLine;
    } cases[] = {
        {[](CMay& may) { may.OnOwnerDead(); }, "dead"},
        {[](CMay& may) { may.OnOwnerAttack(); }, "attack"},
        {[](CMay& may) { may.OnPartyEvent(0); }, "created"},
        {[](CMay& may) { may.OnPartyEvent(1); }, "fail"},  // "joined" speaks [PARTY_FAIL], as the script is written
        {[](CMay& may) { may.OnPartyEvent(2); }, "join"},
        {[](CMay& may) { may.OnPartyEvent(3); }, "destroy"},
    };
    COpenMay& may = MakeSpirit();
    for (unsigned seed : {3u, 4u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.szLine);
            support::Calls().Clear();
            // An event has no chance to pass: its first draw already picks the line, unlike the
            // chatter, where the second one does.
            const int d = RandomValues(seed, 1)[0];
            // Neither 0 nor near the limit, so the 0 found afterwards shows that event speech
            // restarts the timer and puts off the next chatter.
            may.m_dwTalkTime = 1234;
            c.call(may);
            std::string line = std::string(c.szLine) + " " + std::to_string(Choice(d, 2));
            if (line == "attack 1") line += " %s%n";
            EXPECT_EQ(ChatLines(), std::vector<std::string>{Chat(line)});
            EXPECT_EQ(may.m_dwTalkTime, 0u);
        }
    }
}

TEST_F(SpiritTest, ASlotOfOneLineIsNeverSpoken) {
    // A slot speaks from two lines on. [STOP] has a single line as well, so the chatter of a
    // standing owner is covered along with the event.
    m_folder.Write(TALK_FILE_NAME, "[LEVEL] 0\n[DEAD]\n\"only\"\n[/DEAD]\n[STOP]\n\"only\"\n[/STOP]\n[/LEVEL]\n");
    COpenMay& may = MakeSpirit();
    Common::srand(5);
    may.OnOwnerDead();
    may.m_dwTalkTime = 5000;
    may.Render();
    EXPECT_EQ(ChatLines(), std::vector<std::string>{});
    EXPECT_EQ(Common::rand(), RandomValues(5, 1)[0]);  // nothing drawn
}

struct CommandCase {
    const char* szText;
    const char* szAnswer;
    BOOL bHideAfterTalk;
    BOOL bSpiritGuide;
};

TEST_F(SpiritTest, EachCommandAnswersAndSwitchesTheSpiritOption) {
    const CommandCase cases[] = {
        {"You'd be back", "Good bye~", 1, 0}, {"Disappear", "Good bye~", 1, 0}, {"Good luck", "Good bye~", 1, 0},
        {"Go away", "Good bye~", 1, 0},       {"Come out", "I am coming", 0, 1}, {"Display", "I am coming", 0, 1},
        {"Help", "I am coming", 0, 1},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.szText);
        COpenMay& may = MakeSpirit();
        // Hidden, the hide wish and the option are set before the command, the last two to the
        // opposite of what the row expects, so a command that changes nothing fails. Hidden starts
        // at 1 to tell the kinds apart: a call clears it, a dismissal leaves it.
        may.m_bHidden = 1;
        may.m_bHideAfterTalk = !c.bHideAfterTalk;
        g_bSpiritGuide = !c.bSpiritGuide;
        Common::srand(9);
        may.OnChat(c.szText);
        EXPECT_EQ(ChatLines(), std::vector<std::string>{Chat(c.szAnswer)});
        EXPECT_EQ(may.m_bHideAfterTalk, c.bHideAfterTalk);
        EXPECT_EQ(may.m_bHidden, c.bHideAfterTalk ? 1 : 0);  // only a call shows it at once
        EXPECT_EQ(g_bSpiritGuide, c.bSpiritGuide);
        EXPECT_EQ(Common::rand(), RandomValues(9, 1)[0]);
    }
}

TEST_F(SpiritTest, GoAwayHidesItAtItsNextTalkCheckAndComeOutBringsItBack) {
    COpenMay& may = MakeSpirit();
    may.OnChat("Go away");
    may.Render();
    EXPECT_EQ(Log().Count("model.Render(0,1,1)"), 1);  // still there
    EXPECT_FALSE(may.IsHidden());
    // The dismissal only notes the wish to hide; the talk check in Render carries it out. Without
    // the timer at its limit the spirit would go on being drawn.
    may.m_dwTalkTime = 5000;
    may.Render();
    EXPECT_TRUE(may.IsHidden());

    support::Calls().Clear();
    const Vector3 vBefore = may.GetPosition();
    // The owner is far enough away to be followed and the effect time is past its limit, so a
    // spirit that was not hidden would move and leave a trail. The empty log therefore means
    // something.
    m_pOwner->Place(20, 0, 0);
    may.m_dwEffectTime = 600;
    EXPECT_EQ(may.Update(100), 1);
    may.Render();
    EXPECT_EQ(may.GetPosition(), vBefore);
    EXPECT_EQ(Log().Lines(), std::vector<std::string>{});  // no move, trail, billboard, model or talk

    may.OnOwnerDead();  // still speaks and answers while hidden
    may.OnChat("Come out");
    EXPECT_FALSE(may.IsHidden());
    EXPECT_EQ(g_bSpiritGuide, 1);
    EXPECT_EQ(Log().Starting("gui.").back(), Chat("I am coming"));
    // The two entries are the line about the owner's death, spoken while still hidden, and the
    // answer to the call.
    EXPECT_EQ(Log().Starting("gui.").size(), 2u);
}

TEST_F(SpiritTest, ChatGetsTheRepliesOfItsKeyword) {
    // The script makes hi and hey there stand for hello, and shh for quiet. A known word without
    // replies is met with silence, an unknown one with the stock answer. Case matters, so Hello is
    // unknown, and an empty text gets no answer at all.
    const struct {
        const char* szText;
        std::vector<std::string> replies;  // one is spoken; none: silence
    } cases[] = {
        {"hello", {"Hello to you", "Greetings"}},
        {"hi", {"Hello to you", "Greetings"}},
        {"hey there", {"Hello to you", "Greetings"}},
        {"quiet", {}},
        {"shh", {}},
        {"what?", {NOT_UNDERSTOOD}},
        {"Hello", {NOT_UNDERSTOOD}},
        {"", {}},
    };
    COpenMay& may = MakeSpirit();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szText);
        support::Calls().Clear();
        const int d = RandomValues(11, 1)[0];
        may.OnChat(c.szText);
        if (c.replies.empty()) {
            EXPECT_EQ(ChatLines(), std::vector<std::string>{});
        } else {
            const size_t nChoice = c.replies.size() == 1 ? 0 : static_cast<size_t>(Choice(d, 2));
            EXPECT_EQ(ChatLines(), std::vector<std::string>{Chat(c.replies[nChoice])});
        }
    }
    may.OnChat(nullptr);
    may.OnTarget("Wolf");  // draws one number and says nothing
    // The log was last cleared for the empty text, which gets no answer, so a count of 0 covers
    // that row and the two calls above.
    EXPECT_EQ(ChatLines().size(), 0u);
}

TEST_F(SpiritTest, TheTrailEffectComesAboveHalfASecondAndTheBillboardMovesWithIt) {
    COpenMay& may = MakeSpirit();
    // Ten updates make 1000 ms. The trail plays at 600, its timer restarts, and the remaining 400
    // ms are too few for a second one, hence the count of 1.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(may.Update(100), 1);  // before the first idle draw
    const Vector3 v = may.GetPosition();
    const std::string trail = "world.PlayEffectAt(" + TRAIL + ",{" + support::NumberText(v.x) + "," +
                              support::NumberText(v.y) + "," + support::NumberText(v.z) + "})";
    EXPECT_EQ(Log().Count(trail), 1);  // at the 6th update (600 ms)
    EXPECT_EQ(Log().Count("billboard.Update(100)"), 10);
    support::Calls().Clear();
    may.Render();
    // The billboard is drawn 0.6 above the spirit's own position, while the trail effect is placed
    // exactly at it.
    EXPECT_TRUE(Log().Has("billboard.Render({" + support::NumberText(v.x) + "," + support::NumberText(v.y) + "," +
                          support::NumberText(v.z + 0.6f) + "})"));

    support::Calls().Clear();
    // This ends the first spirit, so may must not be used from here on. MakeSpirit clears the log
    // after that, which keeps the Destroyed entries out of the check below.
    COpenMay& other = MakeSpirit(nullptr);  // without owner data: no trail, no billboard
    for (int i = 0; i < 12; ++i) other.Update(100);
    EXPECT_EQ(Log().Lines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace companions_test
