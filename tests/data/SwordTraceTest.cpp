/*
 * Checks the table that reads weapon trace records from a text file, one per line: model name,
 * texture name and two points of three numbers each. Load in the fixture writes the text to
 * Equip/Trace.txt and reads it back, and Find then looks records up by model name. Most cases feed
 * in irregular lines, such as short, blank, repeated or over-long ones, and compare the records
 * with the log. The last two cover the process locale and the release of components held by the
 * records.
 */
#include <clocale>
#include "DataTest.h"
#include "data/Sword.h"

namespace {

using namespace DataTest;

// "Trace Data 파일이 없습니다."
const std::string NO_FILE = "Trace Data \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";
// "sscanf 오류"
const std::string SCAN_ERROR = "sscanf \xbf\xc0\xb7\xf9";

class SwordTraceTest : public ::testing::Test {
protected:
    int Load(const std::string& content) {
        WriteFile("Equip/Trace.txt", content);
        return m_table.Load("Equip/Trace.txt");
    }

    WorkFolder m_folder{"vd-data"};
    CSwordTrace m_table;
};

TEST_F(SwordTraceTest, ReadsRecordsAndFindsThemByExactName) {
    // Signs, exponents and a missing leading zero are accepted, so "4e1 .5 +6" becomes (40, 0.5,
    // 6). A lookup needs the whole name in the same letter case, and a null name finds nothing.
    ASSERT_EQ(Load("sword01.mod trace01.bmp 0 0 0 0 1.5 0\naxe01.mod trace02.bmp -1 2.25 3 4e1 .5 +6\n"), 1);
    EXPECT_EQ(m_table.GetCount(), 2u);
    TraceInfo* sword = m_table.Find("sword01.mod");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->strModel, "sword01.mod");
    EXPECT_EQ(sword->strTexture, "trace01.bmp");
    EXPECT_EQ(sword->vPointA, Vector3(0, 0, 0));
    EXPECT_EQ(sword->vPointB, Vector3(0, 1.5f, 0));
    EXPECT_EQ(sword->pComponent, nullptr);
    TraceInfo* axe = m_table.Find("axe01.mod");
    ASSERT_NE(axe, nullptr);
    EXPECT_EQ(axe->vPointA, Vector3(-1, 2.25f, 3));
    EXPECT_EQ(axe->vPointB, Vector3(40, 0.5f, 6));
    EXPECT_EQ(m_table.Find("SWORD01.MOD"), nullptr);
    EXPECT_EQ(m_table.Find("sword01"), nullptr);
    EXPECT_EQ(m_table.Find(nullptr), nullptr);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(SwordTraceTest, TheFirstLineOfANameWins) {
    ASSERT_EQ(Load("sword01.mod first.bmp 1 1 1 1 1 1\nsword01.mod second.bmp 2 2 2 2 2 2\n"), 1);
    EXPECT_EQ(m_table.GetCount(), 1u);
    EXPECT_EQ(m_table.Find("sword01.mod")->strTexture, "first.bmp");
    EXPECT_EQ(m_table.Find("sword01.mod")->vPointA, Vector3(1, 1, 1));
}

// The empty third line is logged as a scan error, but the count stays at the two real records.
TEST_F(SwordTraceTest, ATrailingEmptyLineAddsNothing) {
    ASSERT_EQ(Load("a.mod t.bmp 0 0 0 0 1 0\nb.mod t.bmp 0 0 0 0 2 0\n\n"), 1);
    EXPECT_EQ(m_table.GetCount(), 2u);
    EXPECT_EQ(LogLines(), std::vector<std::string>{Assert("data/Sword", SCAN_ERROR)});
}

// Fields that a line does not supply keep their values from the line before. So b.mod takes
// texture and points from a.mod, and c.mod, which gives just 7 and 8, ends up with (7, 8, 3). Both
// lines are logged and still stored.
TEST_F(SwordTraceTest, AShortLineKeepsThePreviousLinesValues) {
    ASSERT_EQ(Load("a.mod ta.bmp 1 2 3 4 5 6\nb.mod\nc.mod tc.bmp 7 8\n"), 1);
    ASSERT_EQ(m_table.GetCount(), 3u);
    EXPECT_EQ(m_table.Find("b.mod")->strTexture, "ta.bmp");
    EXPECT_EQ(m_table.Find("b.mod")->vPointB, Vector3(4, 5, 6));
    EXPECT_EQ(m_table.Find("c.mod")->vPointA, Vector3(7, 8, 3));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{Assert("data/Sword", SCAN_ERROR), Assert("data/Sword", SCAN_ERROR)}));
}

// No earlier line exists to take values from, so the missing coordinates are 0.
TEST_F(SwordTraceTest, AShortFirstLineStartsFromZero) {
    ASSERT_EQ(Load("a.mod ta.bmp 1 2\n"), 1);
    EXPECT_EQ(m_table.Find("a.mod")->vPointA, Vector3(1, 2, 0));
    EXPECT_EQ(m_table.Find("a.mod")->vPointB, Vector3(0, 0, 0));
}

// Blank lines ahead of the first record have no earlier name to fall back on and must not create
// one with an empty name. The last line also has no line break and is read all the same.
TEST_F(SwordTraceTest, ALeadingBlankLineAddsNoNamelessRecord) {
    ASSERT_EQ(Load("\n  \na.mod ta.bmp 1 2 3 4 5 6"), 1);
    EXPECT_EQ(m_table.GetCount(), 1u);
    EXPECT_EQ(m_table.Find(""), nullptr);
    EXPECT_NE(m_table.Find("a.mod"), nullptr);
}

TEST_F(SwordTraceTest, AMissingFileIsLoggedAndLeavesTheTableEmpty) {
    EXPECT_EQ(m_table.Load("Equip/Trace.txt"), 0);
    EXPECT_EQ(m_table.GetCount(), 0u);
    EXPECT_EQ(LogLines(), std::vector<std::string>{Assert("data/Sword", NO_FILE)});
}

// The letter case of the path does not matter, unlike that of the model names in the table.
TEST_F(SwordTraceTest, TheFileIsFoundWhateverItsLetterCase) {
    WriteFile("equip/trace.TXT", "a.mod t.bmp 0 0 0 0 0 0\n");
    EXPECT_EQ(m_table.Load("Equip/Trace.txt"), 1);
    EXPECT_EQ(m_table.GetCount(), 1u);
}

// 79 letters are kept of either name, and the record is found under the shortened one. The rest of
// a long word is skipped, so the six numbers behind it are still read correctly.
TEST_F(SwordTraceTest, OverLongNamesAreCutAndLogged) {
    const std::string longName(100, 'n');
    ASSERT_EQ(Load(longName + " " + std::string(90, 't') + " 1 2 3 4 5 6\n"), 1);
    TraceInfo* info = m_table.Find(std::string(79, 'n').c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->strTexture, std::string(79, 't'));
    EXPECT_EQ(info->vPointB, Vector3(4, 5, 6));
    const std::string cut = Condition("data/Sword", "nNameLength <= TraceFile::MAX_NAME");
    EXPECT_EQ(LogLines(), (std::vector<std::string>{cut, cut}));
}

TEST_F(SwordTraceTest, TheRestOfAnOverLongLineIsDropped) {
    // 255 characters are read; the rest of the line would otherwise be read as a line of its own.
    const std::string line = "a.mod t.bmp 1 2 3 4 5 6" + std::string(240, ' ') + "b.mod t.bmp 0 0 0 0 0 0\n";
    ASSERT_EQ(Load(line + "c.mod t.bmp 0 0 0 0 0 0\n"), 1);
    EXPECT_EQ(m_table.GetCount(), 2u);
    EXPECT_EQ(m_table.Find("b.mod"), nullptr);
    EXPECT_EQ(LogLines(), std::vector<std::string>{Condition("data/Sword", "!bCut")});
}

TEST_F(SwordTraceTest, NumbersAreReadInTheCLocaleWhateverTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = old ? old : "C";
    // build.sh makes this locale; without it the test would prove nothing.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
    // German uses a comma as decimal separator, so a reader that followed the locale would stop at
    // the point in "1.5" and get 1. The result is kept and checked after the old locale is back,
    // so a failure cannot leave the German one set for later tests.
    const int loaded = Load("a.mod t.bmp 1.5 0 0 0 0 0\n");
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(loaded, 1);
    EXPECT_EQ(m_table.Find("a.mod")->vPointA.x, 1.5f);
}

TEST_F(SwordTraceTest, DestructionReleasesTheRecordsComponents) {
    ASSERT_EQ(Load("a.mod t.bmp 0 0 0 0 0 0\n"), 1);
    // Counts its living instances through the pointer it is given: up in the constructor, which
    // also registers the component, and down in the destructor.
    struct Counted : public IComponent {
        explicit Counted(int* live) : m_live(live) { _ComponentReference(this); ++*m_live; }
        ~Counted() override { --*m_live; }
        int* m_live;
    };
    int live = 0;
    {
        // Made with new so that the table is destroyed at a known point. Its record holds the
        // component, and live dropping from 1 to 0 shows that the record let go of it.
        auto* table = new CSwordTrace;
        WriteFile("Equip/Trace.txt", "a.mod t.bmp 0 0 0 0 0 0\n");
        ASSERT_EQ(table->Load("Equip/Trace.txt"), 1);
        table->Find("a.mod")->pComponent.Reset(new Counted(&live));
        EXPECT_EQ(live, 1);
        delete table;
    }
    EXPECT_EQ(live, 0);
}

}  // namespace
