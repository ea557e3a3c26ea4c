/*
 * Checks how skill blocks are read from the text file Skill/Skill.dat and what using a skill does.
 * The fixture's Init writes the file from a short description and has the table read it; Find,
 * HasWeapon and Use then query the result. Use plays an effect through RecordEffect, which notes
 * the call in a list shared by the tests, and returns the action for the chosen sex. Fake
 * animations and the captured log show what was loaded and which errors were reported. Reading
 * twice without Clear keeps the earlier records, so tests that read a second file clear the table
 * first.
 */
#include "Common/Interface/AnimationMgr.h"
#include "DataTest.h"
#include "data/Skill.h"

namespace {

using namespace DataTest;

// "sscanf 오류"
const std::string SCAN_ERROR = "sscanf \xbf\xc0\xb7\xf9";
// "잘못된 스킬 데이타 입니다."
const std::string BAD_SKILL = "\xc0\xdf\xb8\xf8\xb5\xc8 \xbd\xba\xc5\xb3 \xb5\xa5\xc0\xcc\xc5\xb8 \xc0\xd4\xb4\xcf\xb4\xd9.";

// The creatures are only passed through to the effect.
int s_anAttacker[1], s_anTarget[1];
// Separate arrays give attacker and target different addresses, so swapped arguments would show up
// in the recorded call. WORLD may share an address with TARGET because RecordEffect does not look
// at its component.
ICreature* const ATTACKER = reinterpret_cast<ICreature*>(s_anAttacker);
ICreature* const TARGET = reinterpret_cast<ICreature*>(s_anTarget);
IComponent* const WORLD = reinterpret_cast<IComponent*>(s_anTarget);

struct EffectCall {
    std::string effect;
    ICreature* attacker;
    ICreature* target;
};
// RecordEffect is a free function without access to the fixture, so the calls are kept here, and
// SetUp has to empty the list before each test.
std::vector<EffectCall> s_vecEffects;
void RecordEffect(IComponent*, const char* effect, ICreature* attacker, ICreature* target) {
    s_vecEffects.push_back({effect, attacker, target});
}

const char* const SLASH = "[skill]\nname Slash\neffect slash.fxo\nweapon 1\nweapon 7\nmale slash_m.ani\nfemale slash_w.ani\n";

class SkillTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_vecEffects.clear();
        m_skill.SetEffectPlayer(RecordEffect);
        FakeAnimations::Provide("Skill/Ani/slash_m.ani");
        FakeAnimations::Provide("Skill/Ani/slash_w.ani");
    }
    void TearDown() override { m_skill.Clear(); }
    // Writes "Skill/Skill.dat" from the description and reads it.
    bool Init(const std::string& description, long length = -1) {
        EXPECT_TRUE(MakeSkillFile(description, "Skill/Skill.dat", length)) << ReadFile("maker-errors.txt");
        return m_skill.Init(WORLD);
    }

    // Destroyed in reverse order: the skill table goes first, while the fake animations and the
    // folder still exist.
    WorkFolder m_folder{"vd-data"};
    FakeAnimations m_animations;
    CSkill m_skill;
};

TEST_F(SkillTest, ReadsABlockAndUsesIt) {
    ASSERT_TRUE(Init(SLASH));
    ASSERT_EQ(m_skill.GetCount(), 1u);
    const SkillInfo* info = m_skill.Find("Slash");
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->szEffect, "slash.fxo");
    EXPECT_EQ(info->listWeapon, (std::list<int>{1, 7}));
    EXPECT_TRUE(m_skill.HasWeapon("Slash", 7));
    EXPECT_FALSE(m_skill.HasWeapon("Slash", 2));
    EXPECT_EQ(m_animations.Loads(), (std::vector<std::string>{"Load(Skill/Ani,slash_m.ani)", "Load(Skill/Ani,slash_w.ani)"}));
    ASSERT_NE(info->pMaleAction, nullptr);
    EXPECT_EQ(info->pMaleAction->dwStartFrame, 1u);  // the table's own record, written in place
    EXPECT_EQ(info->pMaleAction->dwHandle, m_animations.HandleOf("Skill/Ani/slash_m.ani"));

    // The last argument selects the action, 0 for male and 1 for female. Use returns the pointer
    // held in the skill's own record, not a copy.
    EXPECT_EQ(m_skill.Use(ATTACKER, TARGET, "Slash", 0), info->pMaleAction);
    EXPECT_EQ(m_skill.Use(ATTACKER, TARGET, "Slash", 1), info->pFemaleAction);
    ASSERT_EQ(s_vecEffects.size(), 2u);
    EXPECT_EQ(s_vecEffects[0].effect, "slash.fxo");
    EXPECT_EQ(s_vecEffects[0].attacker, ATTACKER);
    EXPECT_EQ(s_vecEffects[0].target, TARGET);
    EXPECT_TRUE(LogLines().empty());
}

// Name, effect, male and female make four lines, one too few, so the block is logged and dropped.
// A weapon line brings it to five, and it may come last: the order of the lines does not matter
// here.
TEST_F(SkillTest, ABlockNeedsFiveCountedLinesAndItsClose) {
    const std::string four = "[skill]\nname Four\neffect e\nmale slash_m.ani\nfemale slash_w.ani\n";
    ASSERT_TRUE(Init(four));
    EXPECT_EQ(m_skill.GetCount(), 0u);
    EXPECT_EQ(LogLines(), std::vector<std::string>{Assert("data/Skill", BAD_SKILL)});
    m_skill.Clear();
    ClearLog();
    ASSERT_TRUE(Init(four + "weapon 3\n"));
    EXPECT_NE(m_skill.Find("Four"), nullptr);
    EXPECT_TRUE(LogLines().empty());
}

// The number is read up to the first character that does not fit, so "-12abc" gives -12. A missing
// number and "x" give one log line each and add nothing to the list, but the block is kept.
TEST_F(SkillTest, AWeaponWithoutANumberIsLoggedAndStillCounts) {
    ASSERT_TRUE(Init("[skill]\nname W\neffect e\nmale slash_m.ani\nfemale slash_w.ani\nraw [WEAPON]\nraw [WEAPON] x\n"
                     "raw [WEAPON] -12abc\n"));
    const SkillInfo* info = m_skill.Find("W");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->listWeapon, std::list<int>{-12});
    EXPECT_EQ(LogLines(), (std::vector<std::string>{Assert("data/Skill", SCAN_ERROR), Assert("data/Skill", SCAN_ERROR)}));
}

// The block called Later is complete, so its absence shows that the End line stopped the reading.
// With [END] at the very top, not even the first block is read.
TEST_F(SkillTest, TheFirstBlockOfANameWinsAndEndStopsReading) {
    ASSERT_TRUE(Init(std::string(SLASH) + "[skill]\nname Slash\neffect other.fxo\nweapon 1\nmale a\nfemale b\n" +
                     "[/skill]\nraw End\n[skill]\nname Later\neffect e\nweapon 1\nweapon 2\nmale a\nfemale b\n"));
    EXPECT_EQ(m_skill.GetCount(), 1u);
    EXPECT_STREQ(m_skill.Find("Slash")->szEffect, "slash.fxo");
    EXPECT_EQ(m_skill.Find("Later"), nullptr);
    m_skill.Clear();
    ASSERT_TRUE(Init("raw [END]\n" + std::string(SLASH)));
    EXPECT_EQ(m_skill.GetCount(), 0u);
}

TEST_F(SkillTest, AFileEndingInsideABlockNeedsSixCountedLines) {
    const std::string open = "raw [SKILL]\nraw [NAME] Open\nraw [EFFECT] e\nraw [WEAPON] 1\nraw [MALE_ACTION] a\n";
    // The maker closes every [skill] block, so the open ones are written raw.
    ASSERT_TRUE(MakeSkillFile(open + "raw [FEMALE_ACTION] b", "Skill/Skill.dat"));
    std::string text = ReadFile("Skill/Skill.dat");
    // Cutting from the last [END] onwards leaves a file that stops while the block is still open.
    // It has five counted lines, enough for a closed block but not for this one; the extra weapon
    // line below makes six.
    text.erase(text.rfind("[END]"));
    WriteFile("Skill/Skill.dat", text);
    ASSERT_TRUE(m_skill.Init(WORLD));
    EXPECT_EQ(m_skill.GetCount(), 0u);
    EXPECT_EQ(LogLines(), std::vector<std::string>{Assert("data/Skill", BAD_SKILL)});
    m_skill.Clear();
    WriteFile("Skill/Skill.dat", text + "[WEAPON] 2\n");
    ASSERT_TRUE(m_skill.Init(WORLD));
    EXPECT_NE(m_skill.Find("Open"), nullptr);
}

// An unknown or null name is an ordinary miss and stays silent. A null attacker or target is
// logged. In none of these cases is an effect played.
TEST_F(SkillTest, UseWithoutSkillOrCreatures) {
    ASSERT_TRUE(Init(SLASH));
    EXPECT_EQ(m_skill.Use(ATTACKER, TARGET, "Unknown", 0), nullptr);
    EXPECT_EQ(m_skill.Use(ATTACKER, TARGET, nullptr, 0), nullptr);
    EXPECT_TRUE(s_vecEffects.empty());
    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(m_skill.Use(nullptr, TARGET, "Slash", 0), nullptr);
    EXPECT_EQ(m_skill.Use(ATTACKER, nullptr, "Slash", 0), nullptr);
    EXPECT_TRUE(s_vecEffects.empty());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{Condition("data/Skill", "pAttacker"), Condition("data/Skill", "pTarget")}));
}

// The effect is played even when the action is missing: the first call returns null, yet two
// effects are recorded.
TEST_F(SkillTest, AMissingFemaleActionLeavesTheMaleOne) {
    ASSERT_TRUE(Init("[skill]\nname S\neffect e\nweapon 1\nmale slash_m.ani\nfemale gone.ani\n"));
    EXPECT_EQ(m_skill.Use(ATTACKER, TARGET, "S", 1), nullptr);
    EXPECT_NE(m_skill.Use(ATTACKER, TARGET, "S", 0), nullptr);
    EXPECT_EQ(s_vecEffects.size(), 2u);
}

TEST_F(SkillTest, InitWithoutWorldOrFile) {
    EXPECT_FALSE(m_skill.Init(nullptr));
    EXPECT_EQ(LogLines(), std::vector<std::string>{Condition("data/Skill", "pWorld")});
    // The fixture's Init would write the name in its usual spelling, so this test makes the file
    // itself and calls the table directly.
    ASSERT_TRUE(MakeSkillFile(SLASH, "Skill/SKILL.dat"));
    EXPECT_TRUE(m_skill.Init(WORLD));  // found whatever its letter case
    EXPECT_EQ(m_skill.GetCount(), 1u);
}

// The 40-letter name is cut to 31 letters, the same name the block already had, and the 90-letter
// keyword is cut as well. Each cut logs one line and the block survives.
TEST_F(SkillTest, OverLongWordsAreCutAndLogged) {
    const std::string name(40, 'n'), keyword(90, 'k');
    ASSERT_TRUE(Init("[skill]\nname " + name.substr(0, 31) + "\neffect e\nweapon 1\nmale a\nfemale b\n" +
                     "raw [NAME] " + name + "\nraw " + keyword + "\n"));
    EXPECT_NE(m_skill.Find(std::string(31, 'n').c_str()), nullptr);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{Condition("data/Skill", "nWordLength <= room"),
                                                    Condition("data/Skill", "nWordLength <= room")}));
}

// The animation manager belongs to the table from the first read until Clear. Afterwards Live is 0
// and a skill that worked before is simply unknown.
TEST_F(SkillTest, ClearGivesBackTheRecordsAndTheManager) {
    ASSERT_TRUE(Init(SLASH));
    EXPECT_EQ(m_animations.Live(), 1);
    ASSERT_TRUE(m_skill.Init(WORLD));  // a second read reuses the manager and keeps the first records
    EXPECT_EQ(m_animations.Live(), 1);
    EXPECT_EQ(m_skill.GetCount(), 1u);
    m_skill.Clear();
    EXPECT_EQ(m_skill.GetCount(), 0u);
    EXPECT_EQ(m_animations.Live(), 0);
    EXPECT_EQ(m_skill.Use(ATTACKER, TARGET, "Slash", 0), nullptr);
}

// The file is filled up to 4096 bytes behind its end mark, and nothing of that may be read as a
// skill or logged. A length of 20 is too small for the block, so the maker refuses it.
TEST_F(SkillTest, PaddingAfterTheEndIsNotRead) {
    ASSERT_TRUE(Init(SLASH, 4096));
    EXPECT_EQ(fs::file_size("Skill/Skill.dat"), 4096u);
    EXPECT_EQ(m_skill.GetCount(), 1u);
    EXPECT_TRUE(LogLines().empty());
    EXPECT_FALSE(MakeSkillFile(SLASH, "small.dat", 20));  // the skills do not fit
}

}  // namespace
