// The installation's data set that the build makes: the intro's data loads from it without a log line,
// and "Skill/skill.dat" has the installation's length.
#include <cstdlib>
#include "data/ActionMgr.h"
#include "DataTest.h"
#include "scenes/Intro.h"
#include "Settings.h"
#include "data/Skill.h"
#include "data/Sword.h"

namespace {

using namespace DataTest;

// Reads the staged data through links in a work folder. The tests name their files relative to
// that folder, and the Graphics package stays loaded for the whole test because the tables need
// its animation manager.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_graphics.Loaded());
        // The staged data folders, seen from a folder of the test's own (the log is written there).
        ASSERT_TRUE(support::LinkStageData(m_folder.Path(), {"Body", "Monster", "Vehicle", "Equip", "Skill", "Interface"}));
    }
    // Also correct for tests that never load the tables: their pointers are null, and deleting
    // null does nothing.
    void TearDown() override { FreeGameData(); }

    WorkFolder m_folder{"vd-data"};
    PackageScope m_graphics{"Graphics"};
};

TEST_F(DataSetTest, TheIntrosDataLoads) {
    // The trace table is made by hand before the load, while the motion tables read further down
    // come out of LoadGameData itself.
    g_pSwordTrace = new CSwordTrace;
    ASSERT_EQ(LoadGameData(), 1);
    // Return value 1 alone would not show a problem that was only logged, so the log has to be
    // empty as well; its raw text is printed if it is not.
    EXPECT_TRUE(LogLines().empty()) << ReadFile("errlog.txt");
    EXPECT_EQ(g_pSwordTrace->GetCount(), 4u);
    ASSERT_NE(g_pSwordTrace->Find("sword01.mod"), nullptr);
    EXPECT_EQ(g_pSwordTrace->Find("sword01.mod")->vPointB, Vector3(0, 1.5f, 0));

    const MotionSet* set = g_pCharacterState->GetMotionSet(1, 6);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(g_pCharacterState->GetMotionSet(0, 5), nullptr);
    const Motion& attack = set->aBlock[1].aRow[6].aPhase[1];
    EXPECT_EQ(attack.dwPresent, 1u);
    // A manager gives no animation for handle 0, so a non-zero handle means that the file was
    // found and loaded.
    EXPECT_NE(attack.dwBodyAnimation, 0u);
    EXPECT_NE(attack.dwWeaponAnimation, 0u);
    // A motion keeps its sound as a number; the table that owns the motion turns it back into the
    // file name.
    EXPECT_STREQ(g_pCharacterState->GetFileName(attack.wSound), "swing.wav");
    EXPECT_EQ(g_pCharacterState->GetMotionSet(2, 0)->aBlock[0].aRow[0].aPhase[0].dwPresent, 1u);

    const MonsterMotion* wolf = g_pMonsterState->GetMonsterMotion(1);
    ASSERT_NE(wolf, nullptr);
    EXPECT_NE(wolf->aGroup[1].aItem[2].dwAnimation, 0u);
    EXPECT_NE(g_pMonsterState->GetMonsterMotion(2), nullptr);

    const Motion& ride = g_pVehicleState->GetMotionSet(1, 2)->aBlock[0].aRow[1].aPhase[1];
    EXPECT_EQ(ride.dwPresent, 1u);
    EXPECT_NE(ride.dwWeaponAnimation, 0u);

    // The handles the tables keep name animations that every manager can give.
    AnimationMgr* manager = MakeComponentAs<AnimationMgr>("AnimationMgr");
    ASSERT_NE(manager, nullptr);
    const AnimationData* data = manager->GetAnimation(attack.dwBodyAnimation);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->strPath, "Body/Animation/attack01.ani");
    EXPECT_EQ(data->dwEndFrame, 30u);
    manager->Release();
}

TEST_F(DataSetTest, TheSkillFileHasTheInstallationsLengthAndReads) {
    EXPECT_EQ(static_cast<long>(fs::file_size("Skill/skill.dat")), Settings::kSkillDatSize);
    CSkill skills;
    int world = 0;
    // The address of a plain int serves as a non-null world. It holds only while Init does no more
    // than test or keep the pointer; a call through it would be undefined.
    ASSERT_TRUE(skills.Init(reinterpret_cast<IComponent*>(&world)));
    EXPECT_EQ(skills.GetCount(), 2u);
    const SkillInfo* slash = skills.Find("Slash");
    ASSERT_NE(slash, nullptr);
    // Both actions are asserted before use, since the lines below read through the pointer.
    ASSERT_NE(slash->pMaleAction, nullptr);
    ASSERT_NE(slash->pFemaleAction, nullptr);
    EXPECT_EQ(slash->pMaleAction->dwStartFrame, 1u);
    EXPECT_TRUE(skills.HasWeapon("Heal", 5));
    EXPECT_TRUE(LogLines().empty()) << ReadFile("errlog.txt");
    skills.Clear();
}

TEST_F(DataSetTest, TheLoadingPicturesAreBitmapsOfTheirScreenWidth) {
    for (int width : {800, 1024}) {
        const std::string bytes = ReadFile(IntroPictureName(width));
        // A bitmap begins with a 14-byte file header and a 40-byte info header, so more than 54
        // bytes means that pixels follow.
        ASSERT_GT(bytes.size(), 54u) << width;
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        // The width starts at byte 18, low byte first: 800 is 0x20 and 0x03, that is 32 + 3 x 256.
        // The casts keep bytes above 0x7F from turning negative where char is signed.
        EXPECT_EQ(static_cast<uint8_t>(bytes[18]) | (static_cast<uint8_t>(bytes[19]) << 8), width);
    }
}

// The makers run as separate programs, and false means that one ended with a non-zero exit code.
TEST(DataMakerTest, DescriptionsWithMistakesAreRefused) {
    WorkFolder folder{"vd-data"};
    EXPECT_FALSE(MakeMotionFile("table character\nsets 0 1\nmotion 0 1 0 0 0 0 1 1 0 0\n", "a.pkz"));
    EXPECT_FALSE(MakeMotionFile("sets 0 1\n", "a.pkz"));
    EXPECT_FALSE(MakeMotionFile("table vehicle\nmotion 0 0 10 0 0 0 1 1 0 0\n", "a.pkz"));  // block 10
    EXPECT_FALSE(MakeAnimations("[a.ani]\nkey 0 0 0 0 0 0 0 1\n"));                          // key before a track
    EXPECT_FALSE(MakeSkillFile("name Outside\n", "s.dat"));
    EXPECT_FALSE(MakePictures("picture a.bmp 0 10 0 0\n"));
    // The refused motion descriptions all named this output, and none of them left a file behind.
    EXPECT_FALSE(fs::exists("a.pkz"));
}

}  // namespace
