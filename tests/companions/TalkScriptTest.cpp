// The talk script reader: state blocks into slots, aliases, replies, and bad input.
#include <algorithm>
#include <memory>
#include <random>

#include "CompanionTestSupport.h"
#include "creatures/TalkScript.h"

namespace companions_test {
namespace {

// "sscanf 오류", "존재 하지 않는 상태 입니다."
const std::string SCAN_ERROR = "!\"sscanf \xbf\xc0\xb7\xf9\"";
const std::string UNKNOWN_STATE =
    "!\"\xc1\xb8\xc0\xe7 \xc7\xcf\xc1\xf6 \xbe\xca\xb4\xc2 \xbb\xf3\xc5\xc2 \xc0\xd4\xb4\xcf\xb4\xd9.\"";

// Each test gets its own work folder and its own reader, so slots, aliases and the log start
// empty. Read loads a script, and the other helpers only look at what the loads left behind.
class TalkScriptTest : public ::testing::Test {
protected:
    // Reads the text as the script file.
    const CTalkScript& Read(const std::string& text) {
        m_folder.Write(TALK_FILE_NAME, text);
        EXPECT_TRUE(m_pTalk->Load(TALK_FILE_NAME));
        return *m_pTalk;
    }
    std::vector<std::string> Lines(int slot) const {
        const TalkSlot& s = m_pTalk->GetSlot(slot);
        std::vector<std::string> lines;
        // nLastIndex is inclusive, so an untouched slot gives one empty string and not an empty
        // vector.
        for (int i = 0; i <= s.nLastIndex; ++i) lines.push_back(s.aszLine[i]);
        return lines;
    }
    // Slots holding anything but the ones named.
    std::vector<int> OtherFilledSlots(std::initializer_list<int> named) const {
        std::vector<int> others;
        for (int slot = 0; slot < TALK_SLOT_COUNT; ++slot) {
            const TalkSlot& s = m_pTalk->GetSlot(slot);
            // The index alone is not enough: a block of one line leaves nLastIndex at 0, so the
            // first character of the first line decides as well.
            if (std::find(named.begin(), named.end(), slot) == named.end() && (s.nLastIndex != 0 || s.aszLine[0][0]))
                others.push_back(slot);
        }
        return others;
    }
    std::vector<std::string> Replies(const std::string& text) const {
        const std::vector<std::string>* replies = m_pTalk->GetReplies(m_pTalk->GetKeyword(text));
        // The marker keeps two cases apart: a null list when the text leads to no keyword with a
        // replies block, and an empty list when the block is known but has no replies.
        return replies ? *replies : std::vector<std::string>{"<no keyword>"};
    }
    std::vector<std::string> Logged() const { return support::LogTexts(m_folder.ErrLog()); }

    support::WorkFolder m_folder{"vd-talk"};
    std::unique_ptr<CTalkScript> m_pTalk = std::make_unique<CTalkScript>();
};

TEST_F(TalkScriptTest, StateBlocksFillTheSlotOfTheirStateAndStopBlocksSixTimesTheLevel) {
    // [STOP] has state 0, so its slot is 0 + 6 * level: level 1 gives 6 and level 2 gives 12. The
    // [PARTY_DESTORY] lines reach slot 12 first and are overwritten by the level 2 block, so the
    // order of the blocks matters here.
    Read("# the spirit's lines\n"
         "[LEVEL] 0\n"
         "[STOP]\n\"stop a\"\n\n\"stop b\"\n[/STOP]\n"
         "\n"
         "[ATTACK]\n\"attack a\"\n\"attack b\"\n[/ATTACK]\n"
         "[PARTY_DESTORY]\n\"gone a\"\n\"gone b\"\n[/PARTY_DESTORY]\n"
         "[/LEVEL]\n"
         "[LEVEL] 1\n[STOP]\n\"level one a\"\n\"level one b\"\n[/STOP]\n[MOVE]\n\"move a\"\n\"move b\"\n[/MOVE]\n[/LEVEL]\n"
         "[LEVEL] 2\n[STOP]\n\"level two\"\n\"level two b\"\n[/STOP]\n[/LEVEL]\n"
         "[LEVEL] 20\n[STOP]\n\"never kept\"\n\"never kept b\"\n[/STOP]\n[/LEVEL]\n"
         "[LEVEL] -1\n[STOP]\n\"never kept\"\n\"never kept b\"\n[/STOP]\n[/LEVEL]\n");
    EXPECT_EQ(Lines(TALK_STOP), (std::vector<std::string>{"stop a", "stop b"}));
    EXPECT_EQ(Lines(TALK_ATTACK), (std::vector<std::string>{"attack a", "attack b"}));
    EXPECT_EQ(Lines(TALK_MOVE), (std::vector<std::string>{"move a", "move b"}));  // under any level
    EXPECT_EQ(Lines(6), (std::vector<std::string>{"level one a", "level one b"}));   // the [LEVELUP] slot
    EXPECT_EQ(Lines(12), (std::vector<std::string>{"level two", "level two b"}));   // the [PARTY_DESTORY] slot
    // Levels 20 and -1 would mean slots 120 and -6. Both blocks are dropped without touching
    // another slot, and without a log entry.
    EXPECT_EQ(OtherFilledSlots({TALK_STOP, TALK_ATTACK, TALK_MOVE, 6, 12}), std::vector<int>{});
    EXPECT_TRUE(Logged().empty());
}

TEST_F(TalkScriptTest, ALineIsTheTextBetweenItsQuotesOrToItsEnd) {
    Read("[LEVEL] 0\n[MOVE]\n"
         "  \"quoted\" and more \"second\"\n"
         "no quote at all\n"
         "\"runs to the end \r\n"
         "\"\"\n"
         "%s %n 100%\n"
         "[/MOVE]\n[/LEVEL]\n");
    // Five lines in, five entries out: a line without a quote still takes its index, as empty
    // text. After the first closing quote the rest is ignored, and an unclosed quote keeps its
    // trailing space but loses the line ending.
    EXPECT_EQ(Lines(TALK_MOVE), (std::vector<std::string>{"quoted", "", "runs to the end ", "", ""}));
}

TEST_F(TalkScriptTest, ABlockKeepsThirtyLinesAndALaterBlockOverwritesFromTheFirst) {
    std::string text = "[LEVEL] 0\n[DEAD]\n";
    for (int i = 0; i < 35; ++i) text += "\"dead " + std::to_string(i) + "\"\n";
    text += "[/DEAD]\n[MOVE]\n\"old 0\"\n\"old 1\"\n\"old 2\"\n[/MOVE]\n[/LEVEL]\n";
    // Level 3 makes no difference to [MOVE], so this block starts again at index 0 of the same
    // slot and sets the last index to 1.
    text += "[LEVEL] 3\n[MOVE]\n\"new 0\"\n\"new 1\"\n[/MOVE]\n[/LEVEL]\n";
    Read(text);
    const std::vector<std::string> dead = Lines(TALK_DEAD);
    ASSERT_EQ(dead.size(), 30u);
    EXPECT_EQ(dead.back(), "dead 29");
    EXPECT_EQ(Lines(TALK_MOVE), (std::vector<std::string>{"new 0", "new 1"}));
    EXPECT_STREQ(m_pTalk->GetSlot(TALK_MOVE).aszLine[2], "old 2");  // left behind, beyond the last index
}

TEST_F(TalkScriptTest, ABlockOfOneLineLooksLikeAnEmptySlot) {
    Read("[LEVEL] 0\n[DEAD]\n\"alone\"\n[/DEAD]\n[/LEVEL]\n");
    // An empty slot has last index 0 too, so code that tests only the index cannot tell this block
    // from none.
    EXPECT_EQ(m_pTalk->GetSlot(TALK_DEAD).nLastIndex, 0);
    EXPECT_STREQ(m_pTalk->GetSlot(TALK_DEAD).aszLine[0], "alone");
}

TEST_F(TalkScriptTest, UnknownTagsAndMissingLevelNumbersAreLoggedAndTakenAsZero) {
    Read("[LEVEL] 2\n[JUMP]\n\"jump a\"\n\"jump b\"\n[/JUMP]\n[/LEVEL]\n"
         "[LEVEL]\n[STOP]\n\"zero a\"\n\"zero b\"\n[/STOP]\n[/LEVEL]\n");
    // An unknown tag counts as state 0, the one of [STOP], and the level still applies: 0 + 6 * 2
    // = 12.
    EXPECT_EQ(Lines(12), (std::vector<std::string>{"jump a", "jump b"}));
    EXPECT_EQ(Lines(0), (std::vector<std::string>{"zero a", "zero b"}));
    EXPECT_EQ(Logged(), (std::vector<std::string>{UNKNOWN_STATE, SCAN_ERROR}));
}

TEST_F(TalkScriptTest, AnyWordWithASlashSecondClosesAStateBlock) {
    // The first [/LEVEL] closes only the [MOVE] block, which is why [ATTACK] after it is still
    // read as a state tag. The last [/LEVEL] is the one that ends the level.
    Read("[LEVEL] 0\n[MOVE]\n\"a\"\n\"b\"\n[/LEVEL]\n[ATTACK]\n\"c\"\n\"d\"\n[/ATTACK]\n[/LEVEL]\n");
    EXPECT_EQ(Lines(TALK_MOVE), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Lines(TALK_ATTACK), (std::vector<std::string>{"c", "d"}));  // still inside the level block
}

TEST_F(TalkScriptTest, AliasesAndRepliesLeadToTheirKeyword) {
    // "hi" is claimed twice, and the [WORD] without a word gives its line no keyword to belong to.
    // The third quote on the alias line never closes, so that alias is dropped while the two
    // before it stay.
    Read("[DEFINEWORD]\n"
         "[WORD] hello\n\"hi\" \"hey there\" \"unpaired\n\"greetings\"\n[/WORD]\n"
         "ignored line\n\n"
         "[WORD] other\n\"hi\" \"yo\"\n[/WORD]\n"
         "[WORD]\n\"orphan\"\n[/WORD]\n"
         "[/DEFINEWORD]\n"
         "[TALK]\n"
         "[WORD] hello\n\"Hello to you\" extra\nbare words here\n[/WORD]\n"
         "stray line\n"
         "[WORD] quiet\n[/WORD]\n"
         "[WORD] hello\n\"second list\"\n[/WORD]\n"
         "[/TALK]\n");
    // A quoted reply ends at its closing quote, and an unquoted one is only its first word. The
    // later block for the same keyword neither adds to this list nor replaces it.
    const std::vector<std::string> hello{"Hello to you", "bare"};
    EXPECT_EQ(Replies("hello"), hello);
    EXPECT_EQ(Replies("hi"), hello);  // its first keyword stays
    EXPECT_EQ(Replies("hey there"), hello);
    EXPECT_EQ(Replies("greetings"), hello);
    EXPECT_EQ(Replies("yo"), (std::vector<std::string>{"<no keyword>"}));  // "other" has no replies block
    EXPECT_EQ(Replies("quiet"), std::vector<std::string>{});
    EXPECT_EQ(Replies("orphan"), (std::vector<std::string>{"<no keyword>"}));
    EXPECT_EQ(Replies("unpaired"), (std::vector<std::string>{"<no keyword>"}));
    EXPECT_EQ(Logged(), std::vector<std::string>{SCAN_ERROR});
}

TEST_F(TalkScriptTest, AnEmptyLineInAnAliasBlockEndsOnlyThatSection) {
    Read("[DEFINEWORD]\n[WORD] hello\n\"hi\"\n\n\"late\"\n[/WORD]\n[/DEFINEWORD]\n"
         "[TALK]\n[WORD] hello\n\"Hello\"\n[/WORD]\n[/TALK]\n");
    EXPECT_EQ(Replies("hi"), std::vector<std::string>{"Hello"});
    EXPECT_EQ(Replies("late"), (std::vector<std::string>{"<no keyword>"}));
}

TEST_F(TalkScriptTest, AnEmptyLineInAReplyBlockEndsTheScriptAndLeavesTheKeywordWithoutReplies) {
    Read("[TALK]\n[WORD] first\n\"one\"\n[/WORD]\n[WORD] broken\n\"lost\"\n\n\"lost too\"\n[/WORD]\n[/TALK]\n"
         "[LEVEL] 0\n[MOVE]\n\"never read\"\n\"never read b\"\n[/MOVE]\n[/LEVEL]\n");
    EXPECT_EQ(Replies("first"), std::vector<std::string>{"one"});
    // The keyword is registered before its replies are complete, and "lost", though read before
    // the empty line, is not kept.
    EXPECT_EQ(Replies("broken"), std::vector<std::string>{});
    EXPECT_EQ(m_pTalk->GetSlot(TALK_MOVE).aszLine[0][0], '\0');
}

TEST_F(TalkScriptTest, OverLongWordsAreCutAndLoggedAndOverLongLinesAreHarmless) {
    const std::string longWord(200, 'k');
    Read("[TALK]\n[WORD] " + longWord + "\n\"long one\"\n[/WORD]\n"
         "[WORD] plain\n" + std::string(550, 'x') + "\n[/WORD]\n[/TALK]\n"
         "[LEVEL] 0\n[MOVE]\n\"" + std::string(300, 'm') + "\"\n\"short\"\n[/MOVE]\n[/LEVEL]\n");
    // The keyword is stored with its first 79 characters, and the lookup does not cut what it is
    // given, so the full 200 find nothing.
    EXPECT_EQ(Replies(longWord.substr(0, TALK_WORD_SIZE - 1)), std::vector<std::string>{"long one"});
    EXPECT_EQ(Replies(longWord), (std::vector<std::string>{"<no keyword>"}));
    // The long reply line comes in pieces of 255 bytes, each a reply of its first word, cut to 79.
    const std::vector<std::string> plain = Replies("plain");
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_EQ(plain[0], std::string(TALK_WORD_SIZE - 1, 'x'));
    // 550 bytes split into 255, 255 and 40. The last piece is shorter than 79 and so stays whole.
    EXPECT_EQ(plain[2], std::string(550 - 2 * 255, 'x'));
    const std::vector<std::string> move = Lines(TALK_MOVE);
    ASSERT_FALSE(move.empty());
    // The opening quote takes the first of the 255 bytes, leaving 254 for the text.
    EXPECT_EQ(move[0], std::string(254, 'm'));
    EXPECT_GE(support::CountLogText(m_folder.ErrLog(), "nLength < TALK_WORD_SIZE"), 1);
}

TEST_F(TalkScriptTest, AMissingFileReadsNothingAndUnknownSectionsAreSkipped) {
    EXPECT_FALSE(m_pTalk->Load("May/None.txt"));
    Read("[INTRO]\n\"text\"\n[WORD] hello\n\"hi\"\n[/WORD]\n\n   \n");
    EXPECT_EQ(OtherFilledSlots({}), std::vector<int>{});
    EXPECT_EQ(Replies("hello"), (std::vector<std::string>{"<no keyword>"}));
    EXPECT_EQ(&m_pTalk->GetSlot(TALK_SLOT_COUNT), &m_pTalk->GetSlot(-1));  // outside: one empty slot
    EXPECT_EQ(m_pTalk->GetSlot(-1).nLastIndex, 0);
}

TEST_F(TalkScriptTest, RandomBytesNeverHurt) {
    std::mt19937 random(19);
    // Whole tags mixed with raw bytes get the reader into nested and half-open blocks that pure
    // noise would hardly reach. The long number does not fit a 32-bit level.
    const char* const pieces[] = {"[LEVEL] ", "[/LEVEL]", "[STOP]", "[/STOP]", "[DEFINEWORD]", "[/DEFINEWORD]",
                                  "[TALK]", "[/TALK]", "[WORD] ", "[/WORD]", "\"", "\n", " ", "999999999999"};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int i = 0; i < 300; ++i) {
            if (random() % 3 == 0)
                text += static_cast<char>(random());
            else
                text += pieces[random() % std::size(pieces)];
        }
        Read(text);
        for (int slot = 0; slot < TALK_SLOT_COUNT; ++slot) {
            const TalkSlot& s = m_pTalk->GetSlot(slot);
            // This range keeps every read of aszLine from 0 to nLastIndex inside the slot.
            ASSERT_GE(s.nLastIndex, 0);
            ASSERT_LT(s.nLastIndex, TALK_LINE_COUNT);
        }
        Replies("hello");
    }
}

}  // namespace
}  // namespace companions_test
