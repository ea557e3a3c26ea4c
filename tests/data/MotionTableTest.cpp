/*
 * Checks how the character, monster and vehicle motion tables read their binary files and answer
 * lookups, with sound files as well as missing, shortened, wrongly versioned and over-limit ones.
 * A test describes a file in short text lines, Make turns that into bytes in the work folder,
 * Patch or Truncate may alter them, and a table then loads the file and is queried. Animations
 * come from a fake that records the requested loads, so their order and folders can be compared.
 * Failures are judged by the load result together with the exact log lines.
 */
#include "data/ActionMgr.h"
#include "DataTest.h"

namespace {

using namespace DataTest;

// "Character Motion Data :  파일이 없습니다"
const std::string CHARACTER_NO_FILE = "Character Motion Data :  \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9";
// "Character Motion Data : 버전이 맞지 않습니다."
const std::string CHARACTER_VERSION =
    "Character Motion Data : \xb9\xf6\xc0\xfc\xc0\xcc \xb8\xc2\xc1\xf6 \xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9.";
// The bytes after the prefix are the same as in CHARACTER_VERSION.
const std::string MONSTER_VERSION =
    "Monster Motion Data : \xb9\xf6\xc0\xfc\xc0\xcc \xb8\xc2\xc1\xf6 \xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9.";
// Same bytes as CHARACTER_NO_FILE after the prefix, down to the two spaces after the colon and the
// lack of a full stop. The tests compare whole log lines, so such details matter.
const std::string VEHICLE_NO_FILE = "Vehicle Motion Data :  \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9";
const std::string VEHICLE_VERSION =
    "Vehicle Motion Data : \xb9\xf6\xc0\xfc\xc0\xcc \xb8\xc2\xc1\xf6 \xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9.";
// "원하는 파일 이름이 없습니다."
const std::string NO_NAME = "\xbf\xf8\xc7\xcf\xb4\xc2 \xc6\xc4\xc0\xcf \xc0\xcc\xb8\xa7\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";
// "Animation 파일을 읽어 올수 없습니다."
const std::string NO_ANIMATION = "Animation \xc6\xc4\xc0\xcf\xc0\xbb \xc0\xd0\xbe\xee \xbf\xc3\xbc\xf6 \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";
// "파일이 없다냥"
const std::string NO_MONSTER_ANIMATION = "\xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xb4\xd9\xb3\xc9";

// Expected log lines for a limit that does not hold. They carry the text of the condition itself,
// so a reworded condition or a renamed variable has to be matched here.
const std::string LIMIT_NAME = Condition("data/ActionMgr", "dwLength <= MotionFile::MAX_NAME_BYTES");
const std::string LIMIT_SETS = Condition("data/ActionMgr", "dwCount <= MotionFile::MAX_SETS");
const std::string LIMIT_SOUND = Condition("data/ActionMgr", "nSoundLength <= MotionFile::MAX_SOUND_NAME");

// The first set count starts here and the records of the first set at HEADER + 4 = 12. Offsets
// built on this hold only for files described without name lines.
constexpr size_t HEADER = 8;  // version and a name count of 0

class MotionTableTest : public ::testing::Test {
protected:
    // Writes the file from its description; the test fails when the maker refuses it.
    void Make(const std::string& description, const std::string& path) {
        // A failed ASSERT leaves only this helper, not the calling test, so the tests still check
        // the load result before they look into a table.
        ASSERT_TRUE(MakeMotionFile(description, path)) << ReadFile("maker-errors.txt");
    }
    // Expects a size below the current one: resize_file would otherwise lengthen the file with
    // zeros instead of cutting it.
    void Truncate(const std::string& path, size_t size) { fs::resize_file(path, size); }
    // Replaces four bytes by reading and rewriting the whole file. The bounds check matters
    // because PutU32 writes straight into the string's buffer: in a file of 100 bytes the last
    // allowed offset is 96.
    void Patch(const std::string& path, size_t at, uint32_t value) {
        std::string bytes = ReadFile(path);
        ASSERT_LE(at + 4, bytes.size());
        MotionFile::PutU32(reinterpret_cast<uint8_t*>(bytes.data()) + at, value);
        WriteFile(path, bytes);
    }

    // The tables are made inside the test bodies, so they are gone before these members are
    // destroyed. The folder is declared first and therefore goes last.
    WorkFolder m_folder{"vd-data"};
    FakeAnimations m_animations;
};

// ---- character

TEST_F(MotionTableTest, CharacterSetsOfTheDiscardedIndexesStayEmpty) {
    // Kind 0 gets sets 0 to 6 and kind 1 sets 0 to 16. Dropping a set must not shift the ones
    // behind it: set 6 is present although 5 stays empty.
    Make("table character\nsets 0 7\nsets 1 17\n", "c.pkz");
    CCharacterState table;
    ASSERT_EQ(table.Load("c.pkz"), 1);
    for (int index = 0; index < 25; ++index) {
        // The same list holds for both kinds. It leaves 0 to 4 and 6 for kind 0, and 0 to 4, 6, 7,
        // 10, 11 and 15 for kind 1.
        const bool discarded = index == 5 || index == 8 || index == 9 || index == 12 || index == 13 ||
                               index == 14 || index == 16;
        EXPECT_EQ(table.GetMotionSet(0, index) != nullptr, index < 7 && !discarded) << index;
        EXPECT_EQ(table.GetMotionSet(1, index) != nullptr, index < 17 && !discarded) << index;
    }
    // Kind 2 has a set without any sets line, and index 7 gives the same pointer as index 0. The
    // unknown kinds 3 and -1 give null.
    EXPECT_NE(table.GetMotionSet(2, 0), nullptr);
    EXPECT_EQ(table.GetMotionSet(2, 7), table.GetMotionSet(2, 0));
    EXPECT_EQ(table.GetMotionSet(3, 0), nullptr);
    EXPECT_EQ(table.GetMotionSet(-1, 0), nullptr);
    EXPECT_TRUE(LogLines().empty());
    // 25 is the first index past the limit and, unlike the null answers above, it is logged. The
    // check for an empty log has to come before this call.
    EXPECT_EQ(table.GetMotionSet(0, 25), nullptr);
    EXPECT_EQ(LogLines(), std::vector<std::string>{Condition("data/ActionMgr", "index < MotionFile::MAX_SETS")});
}

TEST_F(MotionTableTest, CharacterSetsHoldBlockOneFirst) {
    Make("table character\nsets 0 1\n", "c.pkz");
    // Block 1 is stored ahead of block 0. A record takes 16 bytes and a block has 50 rows of 3
    // phases, so a block covers 150 * 16 = 2400 bytes, and the three values land on the first
    // start frame of blocks 1, 0 and 2.
    Patch("c.pkz", HEADER + 4, 10);               // the set's first record
    Patch("c.pkz", HEADER + 4 + 2400, 20);        // its 151st record
    Patch("c.pkz", HEADER + 4 + 2 * 2400, 30);    // then block 2
    CCharacterState table;
    ASSERT_EQ(table.Load("c.pkz"), 1);
    const MotionSet* set = table.GetMotionSet(0, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->aBlock[1].aRow[0].aPhase[0].dwStartFrame, 10u);
    EXPECT_EQ(set->aBlock[0].aRow[0].aPhase[0].dwStartFrame, 20u);
    EXPECT_EQ(set->aBlock[2].aRow[0].aPhase[0].dwStartFrame, 30u);
    EXPECT_EQ(set->aBlock[0].dwReserved, 12u);
    EXPECT_EQ(set->aBlock[1].aRow[0].aPhase[0].dwPresent, 0u);  // no body id
}

// A motion line gives kind, set, block, row, phase, start frame, end frame, body id, weapon id and
// sound id. A name ending in the letters "ani" is used as it stands, so "attackani" stays, while
// "an" becomes "an.ani". Bodies and weapons are looked up in different folders.
TEST_F(MotionTableTest, CharacterAnimationNamesAndFolders) {
    FakeAnimations::Provide("Body/Animation/stand.ani");
    FakeAnimations::Provide("Body/Animation/attackani");
    FakeAnimations::Provide("Body/Animation/an.ani");
    FakeAnimations::Provide("Body/Weapon/blade.ani");
    Make("table character\nname 1 stand\nname 2 attackani\nname 3 an\nname 4 blade\nname 9 step.wav\n"
         "sets 0 1\n"
         "motion 0 0 0 0 0 0 30 1 0 9\n"
         "motion 0 0 0 0 1 0 30 2 4 0\n"
         "motion 0 0 0 0 2 0 30 3 0 0\n",
         "c.pkz");
    CCharacterState table;
    ASSERT_EQ(table.Load("c.pkz"), 1);
    // Within a phase the body is loaded before the weapon, so blade.ani of phase 1 comes before
    // an.ani of phase 2.
    EXPECT_EQ(m_animations.Loads(), (std::vector<std::string>{"Load(Body/Animation,stand.ani)", "Load(Body/Animation,attackani)",
                                                              "Load(Body/Weapon,blade.ani)", "Load(Body/Animation,an.ani)"}));
    const MotionRow& row = table.GetMotionSet(0, 0)->aBlock[0].aRow[0];
    EXPECT_EQ(row.aPhase[0].dwPresent, 1u);
    EXPECT_EQ(row.aPhase[0].dwStartFrame, 0u);
    EXPECT_EQ(row.aPhase[0].dwEndFrame, 30u);
    EXPECT_EQ(row.aPhase[0].dwBodyAnimation, m_animations.HandleOf("Body/Animation/stand.ani"));
    EXPECT_EQ(row.aPhase[0].dwWeaponAnimation, 0u);
    // The row keeps the sound as a name id; GetFileName turns it back into text, with no extension
    // added.
    EXPECT_EQ(row.aPhase[0].wSound, 9);
    EXPECT_EQ(row.aPhase[1].dwWeaponAnimation, m_animations.HandleOf("Body/Weapon/blade.ani"));
    EXPECT_NE(row.aPhase[1].dwWeaponAnimation, 0u);
    EXPECT_STREQ(table.GetFileName(9), "step.wav");
    // The tables keep handles only.
    EXPECT_TRUE(LogLines().empty());
}

// A phase needs a body id, a start that differs from its end, and a body animation that loads.
// Here the first two are missing in turn, and both are noticed before any load: even the existing
// weapon 4 is not requested. The frames are kept all the same.
TEST_F(MotionTableTest, CharacterPhaseWithoutBodyOrFramesIsAbsent) {
    FakeAnimations::Provide("Body/Animation/stand.ani");
    FakeAnimations::Provide("Body/Weapon/blade.ani");
    Make("table character\nname 1 stand\nname 4 blade\nsets 0 1\n"
         "motion 0 0 0 0 0 0 30 0 4 0\n"   // no body id
         "motion 0 0 0 0 1 7 7 1 4 0\n",   // start equals end
         "c.pkz");
    CCharacterState table;
    ASSERT_EQ(table.Load("c.pkz"), 1);
    const MotionRow& row = table.GetMotionSet(0, 0)->aBlock[0].aRow[0];
    EXPECT_EQ(row.aPhase[0].dwPresent, 0u);
    EXPECT_EQ(row.aPhase[0].dwEndFrame, 30u);
    EXPECT_EQ(row.aPhase[1].dwPresent, 0u);
    EXPECT_EQ(row.aPhase[1].dwStartFrame, 7u);
    EXPECT_TRUE(m_animations.Loads().empty());
}

TEST_F(MotionTableTest, CharacterMissingAnimationsAreLogged) {
    FakeAnimations::Provide("Body/Animation/stand.ani");
    Make("table character\nname 1 stand\nname 2 gone\nname 4 blade\nsets 0 1\n"
         "motion 0 0 0 0 0 0 30 2 0 0\n"    // body missing: absent
         "motion 0 0 0 0 1 0 30 1 4 0\n"    // weapon missing: present without it
         "motion 0 0 0 0 2 0 30 3 0 0\n",   // unknown name id
         "c.pkz");
    CCharacterState table;
    ASSERT_EQ(table.Load("c.pkz"), 1);
    const MotionRow& row = table.GetMotionSet(0, 0)->aBlock[0].aRow[0];
    EXPECT_EQ(row.aPhase[0].dwPresent, 0u);
    EXPECT_EQ(row.aPhase[1].dwPresent, 1u);
    EXPECT_EQ(row.aPhase[1].dwWeaponAnimation, 0u);
    EXPECT_EQ(row.aPhase[2].dwPresent, 0u);
    // An unknown id yields an empty name, and the extension is still added to it, so the load asks
    // for ".ani" and fails too. Phase 2 therefore accounts for the last two log lines: no such
    // name, then no such animation.
    EXPECT_EQ(m_animations.Loads().back(), "Load(Body/Animation,.ani)");
    EXPECT_EQ(LogLines(), (std::vector<std::string>{Assert("data/ActionMgr", NO_ANIMATION), Assert("data/ActionMgr", NO_ANIMATION),
                                                    Assert("data/ActionMgr", NO_NAME), Assert("data/ActionMgr", NO_ANIMATION)}));
}

// Id 1 appears twice but counts once, so two names remain. Id 2 has an empty name, which is
// returned silently. Id 3 does not exist and gives an empty string as well, so the log line is
// what tells the two apart.
TEST_F(MotionTableTest, NameTablesKeepTheFirstNameAndAcceptEmptyOrNegativeCounts) {
    Make("table character\nname 1 first\nname 1 second\nname 2\nsets 0 1\n", "c.pkz");
    CCharacterState table;
    ASSERT_EQ(table.Load("c.pkz"), 1);
    EXPECT_EQ(table.GetNameCount(), 2u);
    EXPECT_STREQ(table.GetFileName(1), "first");
    EXPECT_STREQ(table.GetFileName(2), "");
    EXPECT_TRUE(LogLines().empty());
    EXPECT_STREQ(table.GetFileName(3), "");
    EXPECT_EQ(LogLines(), std::vector<std::string>{Assert("data/ActionMgr", NO_NAME)});
    // The namecount line sets the count written to the file. With zero or a negative count no name
    // may be read, and the set counts must be found directly behind it.
    for (const char* count : {"0", "-5"}) {
        Make(std::string("table character\nnamecount ") + count + "\nsets 0 2\n", "n.pkz");
        CCharacterState other;
        ASSERT_EQ(other.Load("n.pkz"), 1) << count;
        EXPECT_EQ(other.GetNameCount(), 0u);
        EXPECT_NE(other.GetMotionSet(0, 1), nullptr) << count;
    }
}

TEST_F(MotionTableTest, CharacterMissingFileAndWrongVersion) {
    CCharacterState missing;
    EXPECT_EQ(missing.Load("Body/Character.pkz"), 0);
    EXPECT_EQ(LogLines(), std::vector<std::string>{Assert("data/ActionMgr", CHARACTER_NO_FILE)});
    ClearLog();
    Make("table character\nversion 101\nsets 0 1\n", "c.pkz");
    // Taken before the load, so that the early return for a wrong version can be shown to close
    // the file it opened.
    const int files = OpenFileCount();
    CCharacterState table;
    EXPECT_EQ(table.Load("c.pkz"), 0);
    EXPECT_EQ(OpenFileCount(), files);
    EXPECT_EQ(table.GetMotionSet(0, 0), nullptr);
    EXPECT_EQ(LogLines(), std::vector<std::string>{Assert("data/ActionMgr", CHARACTER_VERSION)});
}

TEST_F(MotionTableTest, FilesBeyondTheLimitsAreRefused) {
    // The text in what labels a failure, description goes to Make, and line is the one log line
    // expected from the refused load.
    struct Case {
        const char* what;
        std::string description;
        std::string line;
    };
    // The length of a name includes its terminator: 79 letters make 80 bytes and pass, 80 letters
    // make 81 and fail. Sounds are counted without it, so 39 letters pass and 40 fail.
    const std::string name80(79, 'a'), name81(80, 'a');
    const std::string sound39(39, 's'), sound40(40, 's');
    // The sound cases use records without an animation: the motions have body id 0 and equal
    // frames, and the monster item has a present flag of 0. The length of the sound name is
    // checked even there.
    const Case cases[] = {
        {"81-byte name", "table character\nname 1 " + name81 + "\n", LIMIT_NAME},
        {"26 kind-0 sets", "table character\nsets 0 26\n", LIMIT_SETS},
        {"26 kind-1 sets", "table character\nsets 1 26\n", LIMIT_SETS},
        {"40-byte sound", "table character\nname 9 " + sound40 + "\nsets 0 1\nmotion 0 0 3 0 0 0 0 0 0 9\n", LIMIT_SOUND},
        {"vehicle 26 sets", "table vehicle\nsets 1 26\n", LIMIT_SETS},
        {"vehicle 81-byte name", "table vehicle\nname 1 " + name81 + "\n", LIMIT_NAME},
        {"vehicle 40-byte sound", "table vehicle\nname 9 " + sound40 + "\nsets 0 1\nmotion 0 0 3 0 0 0 0 0 0 9\n", LIMIT_SOUND},
        {"monster 81-byte name", "table monster\nname 1 " + name81 + "\n", LIMIT_NAME},
        {"monster 40-byte sound", "table monster\nname 9 " + sound40 + "\nmonster 1\nitem 1 8 0 0 0 9 0\n", LIMIT_SOUND},
    };
    for (const Case& c : cases) {
        ClearLog();
        Make(c.description, "t.pkz");
        const int files = OpenFileCount();
        int loaded = 0;
        // The first words of the description choose the table class; comparing with 0 asks for a
        // match at the very start. Descriptions of neither vehicles nor monsters go to the
        // character table.
        if (c.description.find("table vehicle") == 0) {
            CVehicleState table;
            loaded = table.Load("t.pkz");
        } else if (c.description.find("table monster") == 0) {
            CMonsterState table;
            loaded = table.Load("t.pkz");
        } else {
            CCharacterState table;
            loaded = table.Load("t.pkz");
        }
        EXPECT_EQ(loaded, 0) << c.what;
        EXPECT_EQ(OpenFileCount(), files) << c.what;
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.line}) << c.what;
    }
    // At the limits the files load.
    ClearLog();
    // Name, sound and both set counts are at their largest accepted values together. Index 24 is
    // then the last one, and it is not among the discarded indexes.
    Make("table character\nname 1 " + name80 + "\nname 9 " + sound39 + "\nsets 0 25\nsets 1 25\n"
         "motion 0 3 0 0 0 0 0 0 0 9\n", "t.pkz");
    CCharacterState table;
    EXPECT_EQ(table.Load("t.pkz"), 1);
    EXPECT_EQ(table.GetFileName(1), name80);
    EXPECT_NE(table.GetMotionSet(1, 24), nullptr);
    EXPECT_TRUE(LogLines().empty());
}

// Reading stops inside set 3. The part that was read is kept and the rest is zero, while set 4 and
// the sets of kinds 1 and 2 were not reached and give null. A short file is no error: Load returns
// 1 and logs nothing.
TEST_F(MotionTableTest, ATruncatedCharacterFileStopsAtItsEnd) {
    Make("table character\nsets 0 7\nsets 1 7\n", "c.pkz");
    constexpr size_t SET = MotionFile::CHARACTER_SET_SIZE;
    // With 16 bytes to a record, this is the last one in front of the cut, so it shows that data
    // is used right up to the end of the file.
    Patch("c.pkz", HEADER + 4 + 3 * SET + 2400 - 16, 55);  // block 1, row 49, phase 2 of set 3
    Truncate("c.pkz", HEADER + 4 + 3 * SET + 2400);         // set 3 ends after its first block
    CCharacterState table;
    ASSERT_EQ(table.Load("c.pkz"), 1);
    EXPECT_NE(table.GetMotionSet(0, 2), nullptr);
    const MotionSet* partial = table.GetMotionSet(0, 3);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->aBlock[1].aRow[49].aPhase[2].dwStartFrame, 55u);
    EXPECT_EQ(partial->aBlock[0].aRow[0].aPhase[0].dwStartFrame, 0u);  // zero-filled, not the default 1
    EXPECT_EQ(partial->aBlock[2].aRow[0].aPhase[0].dwStartFrame, 0u);
    EXPECT_EQ(table.GetMotionSet(0, 4), nullptr);
    EXPECT_EQ(table.GetMotionSet(1, 0), nullptr);
    EXPECT_EQ(table.GetMotionSet(2, 0), nullptr);
    EXPECT_TRUE(LogLines().empty());

    // A huge name count over a short file reads what is there and goes on.
    Make("table character\nname 1 a\nnamecount 2000000000\n", "n.pkz");
    Truncate("n.pkz", ReadFile("n.pkz").size() - 1);
    CCharacterState names;
    EXPECT_EQ(names.Load("n.pkz"), 1);
    EXPECT_STREQ(names.GetFileName(1), "a");
}

// Every one of the three tables brings its own animation manager, so Live reaches 3 and must fall
// back to 0. They are made with new so that the test decides when they are destroyed.
TEST_F(MotionTableTest, TablesReleaseTheirAnimationMgr) {
    Make("table character\nsets 0 1\n", "c.pkz");
    Make("table monster\nmonster 1\n", "m.pkz");
    Make("table vehicle\nsets 0 1\n", "v.pkz");
    {
        auto* character = new CCharacterState;
        auto* monster = new CMonsterState;
        auto* vehicle = new CVehicleState;
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->Load("c.pkz"), 1);
        EXPECT_EQ(monster->Load("m.pkz"), 1);
        EXPECT_EQ(vehicle->Load("v.pkz"), 1);
        EXPECT_EQ(m_animations.Live(), 3);
        delete character;
        delete monster;
        delete vehicle;
    }
    EXPECT_EQ(m_animations.Live(), 0);
}

// The animation exists and the phase has a body id and frames, so the refused manager is the one
// reason left for it to be absent. Load still succeeds, with a single log line.
TEST_F(MotionTableTest, WithoutAnAnimationMgrEveryPhaseIsAbsent) {
    g_fakeAnimations.refuseMaking = true;
    FakeAnimations::Provide("Body/Animation/stand.ani");
    Make("table character\nname 1 stand\nsets 0 1\nmotion 0 0 0 0 0 0 30 1 0 0\n", "c.pkz");
    CCharacterState table;
    ASSERT_EQ(table.Load("c.pkz"), 1);
    EXPECT_EQ(table.GetMotionSet(0, 0)->aBlock[0].aRow[0].aPhase[0].dwPresent, 0u);
    EXPECT_EQ(LogLines(), std::vector<std::string>{Condition("data/ActionMgr", "m_pAnimationMgr")});
}

// GetMotionRecord takes kind, set, block, row and phase, in the order of the motion line. Both end
// frames count: 5 to 20 gives 20 - 5 + 1 = 16. Block 2 of a character set gives null, as does a
// set that is not in the file.
TEST_F(MotionTableTest, CharacterMotionRecordsOfBlocksZeroAndOne) {
    FakeAnimations::Provide("Body/Animation/stand.ani");
    Make("table character\nname 1 stand\nsets 0 1\nmotion 0 0 1 2 1 5 20 1 0 0\n", "c.pkz");
    CCharacterState table;
    ASSERT_EQ(table.Load("c.pkz"), 1);
    auto record = table.GetMotionRecord(0, 0, 1, 2, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->dwStartFrame, 5u);
    EXPECT_EQ(record->dwEndFrame, 20u);
    EXPECT_EQ(record->dwFrameCount, 16u);
    EXPECT_EQ(record->dwHandle, m_animations.HandleOf("Body/Animation/stand.ani"));
    EXPECT_EQ(table.GetMotionRecord(0, 0, 2, 0, 0), nullptr);
    EXPECT_EQ(table.GetMotionRecord(0, 1, 0, 0, 0), nullptr);
}

// ---- monster

TEST_F(MotionTableTest, MonsterRecordsByKindWithTheFirstKept) {
    FakeAnimations::Provide("Monster/Animation/wolf_stand.ani");
    Make("table monster\nname 1 wolf_stand.ani\nname 9 growl.wav\n"
         "monster 7 1 2 3 4\nitem 0 0 0 30 1 9 1\nitem 0 1 5 6 1 9 0\n"
         "monster 8\n"
         "monster 7 9 9 9 9\n",
         "m.pkz");
    CMonsterState table;
    ASSERT_EQ(table.Load("m.pkz"), 1);
    // The repeated id 7 is counted as a record of its own, but the lookup returns the earlier one,
    // so the values are 1 to 4 and not 9.
    EXPECT_EQ(table.GetRecordCount(), 3u);
    const MonsterMotion* wolf = table.GetMonsterMotion(7);
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(wolf->aGroup[0].adwValue[0], 1u);
    EXPECT_EQ(wolf->aGroup[1].adwValue[1], 4u);
    const MonsterMotionItem& stand = wolf->aGroup[0].aItem[0];
    EXPECT_EQ(stand.dwAnimation, m_animations.HandleOf("Monster/Animation/wolf_stand.ani"));
    EXPECT_NE(stand.dwAnimation, 0u);
    EXPECT_EQ(stand.dwEndFrame, 30u);
    EXPECT_EQ(stand.wSound, 9);
    const MonsterMotionItem& walk = wolf->aGroup[0].aItem[1];  // present 0: frames and sound, no animation
    EXPECT_EQ(walk.dwStartFrame, 5u);
    EXPECT_EQ(walk.dwEndFrame, 6u);
    EXPECT_EQ(walk.wSound, 9);
    EXPECT_EQ(walk.dwAnimation, 0u);
    EXPECT_EQ(walk.dwPresent, 0u);
    EXPECT_NE(table.GetMonsterMotion(8), nullptr);
    EXPECT_EQ(table.GetMonsterMotion(9), nullptr);
    // Two items share the animation id but there is one load, because an item whose present flag
    // is 0 requests nothing.
    EXPECT_EQ(m_animations.Loads(), std::vector<std::string>{"Load(Monster/Animation,wolf_stand.ani)"});
    EXPECT_TRUE(LogLines().empty());
}

// For an animation that cannot be loaded, an item of group 0 logs two lines and an item of group 1
// only the first of them. The name is passed on without an extension, and a failed load is tried
// again for the next item.
TEST_F(MotionTableTest, MonsterMissingAnimationsLogTwiceInPeaceAndOnceInBattle) {
    Make("table monster\nname 1 gone\nmonster 1\nitem 0 0 0 30 1 0 1\nitem 1 0 0 30 1 0 1\n", "m.pkz");
    CMonsterState table;
    ASSERT_EQ(table.Load("m.pkz"), 1);
    EXPECT_EQ(table.GetMonsterMotion(1)->aGroup[0].aItem[0].dwAnimation, 0u);
    EXPECT_EQ(m_animations.Loads(), (std::vector<std::string>{"Load(Monster/Animation,gone)", "Load(Monster/Animation,gone)"}));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{Condition("data/ActionMgr", "pAction"),
                                                    Assert("data/ActionMgr", NO_MONSTER_ANIMATION),
                                                    Condition("data/ActionMgr", "pAction")}));
}

TEST_F(MotionTableTest, MonsterCountsMissingFileAndVersion) {
    CMonsterState missing;
    EXPECT_EQ(missing.Load("Monster/monster.pkz"), 0);
    // The character and vehicle tables log a missing file; the monster table returns 0 silently.
    EXPECT_TRUE(LogLines().empty());

    // The count line sets the number written to the file, whatever records follow. A negative one
    // gives an empty table, and one far too large, as in the next file, ends with the two records
    // that exist. Both loads succeed.
    Make("table monster\nmonster 1\ncount -3\n", "m.pkz");
    CMonsterState negative;
    EXPECT_EQ(negative.Load("m.pkz"), 1);
    EXPECT_EQ(negative.GetRecordCount(), 0u);

    Make("table monster\nmonster 1\nmonster 2\ncount 100000000\n", "m.pkz");
    CMonsterState huge;
    EXPECT_EQ(huge.Load("m.pkz"), 1);
    EXPECT_EQ(huge.GetRecordCount(), 2u);

    Make("table monster\nmonster 1\nmonster 2\n", "m.pkz");
    Truncate("m.pkz", ReadFile("m.pkz").size() - 300);  // the second record keeps its kind id
    CMonsterState truncated;
    EXPECT_EQ(truncated.Load("m.pkz"), 1);
    EXPECT_EQ(truncated.GetRecordCount(), 2u);
    EXPECT_NE(truncated.GetMonsterMotion(2), nullptr);

    Make("table monster\nversion 99\nmonster 1\n", "m.pkz");
    const int files = OpenFileCount();
    CMonsterState wrong;
    EXPECT_EQ(wrong.Load("m.pkz"), 0);
    EXPECT_EQ(OpenFileCount(), files);
    // The log was not cleared during this test, so the single line also shows that the loads
    // before this one were silent.
    EXPECT_EQ(LogLines(), std::vector<std::string>{Assert("data/ActionMgr", MONSTER_VERSION)});
}

// ---- vehicle

TEST_F(MotionTableTest, VehicleSetsInFileOrderWithExactNames) {
    FakeAnimations::Provide("Vehicle/Animation/horse.ani");
    FakeAnimations::Provide("Vehicle/Animation/rider");
    Make("table vehicle\nname 1 horse.ani\nname 2 rider\nname 3 gone\nsets 0 2\nsets 1 3\n"
         "motion 0 0 0 0 0 0 30 1 2 0\n"
         "motion 1 2 9 49 2 4 8 1 3 0\n"
         "motion 2 0 1 0 0 0 30 2 0 0\n",
         "v.pkz");
    // The set of kind 2 ends the file, and the four bytes in front of it must have no effect: with
    // 77 there the set still loads.
    Patch("v.pkz", ReadFile("v.pkz").size() - MotionFile::VEHICLE_SET_SIZE - 4, 77);  // the ignored value
    CVehicleState table;
    ASSERT_EQ(table.Load("v.pkz"), 1);
    const Motion& first = table.GetMotionSet(0, 0)->aBlock[0].aRow[0].aPhase[0];
    EXPECT_EQ(first.dwPresent, 1u);
    EXPECT_EQ(first.dwBodyAnimation, m_animations.HandleOf("Vehicle/Animation/horse.ani"));
    EXPECT_EQ(first.dwWeaponAnimation, m_animations.HandleOf("Vehicle/Animation/rider"));
    const Motion& last = table.GetMotionSet(1, 2)->aBlock[9].aRow[49].aPhase[2];
    EXPECT_EQ(last.dwPresent, 1u);  // the second animation is missing: present without it
    EXPECT_EQ(last.dwStartFrame, 4u);
    EXPECT_EQ(last.dwWeaponAnimation, 0u);
    // Index 5 is accepted although the file holds one set of kind 2, so the index does not matter
    // for this kind.
    EXPECT_EQ(table.GetMotionSet(2, 5)->aBlock[1].aRow[0].aPhase[0].dwBodyAnimation,
              m_animations.HandleOf("Vehicle/Animation/rider"));
    // The loads follow the order of the sets in the file, and a name is requested again by each
    // motion that uses it.
    EXPECT_EQ(m_animations.Loads(), (std::vector<std::string>{"Load(Vehicle/Animation,horse.ani)", "Load(Vehicle/Animation,rider)",
                                                              "Load(Vehicle/Animation,horse.ani)", "Load(Vehicle/Animation,gone)",
                                                              "Load(Vehicle/Animation,rider)"}));
    EXPECT_EQ(LogLines(), std::vector<std::string>{Assert("data/ActionMgr", NO_ANIMATION)});
    EXPECT_EQ(table.GetMotionSet(3, 0), nullptr);
    EXPECT_NE(table.GetMotionSet(1, 0), table.GetMotionSet(0, 0));
}

// Where the character table answers null, the vehicle table gives a set filled with default
// motions, start 1 and end 0, that count as absent. The pairs below name sets that lie behind the
// cut in the first one.
TEST_F(MotionTableTest, VehicleSetsTheFileDoesNotReachHaveNoMotion) {
    Make("table vehicle\nsets 0 1\n", "v.pkz");
    Truncate("v.pkz", HEADER + 4 + 100);
    CVehicleState table;
    ASSERT_EQ(table.Load("v.pkz"), 1);
    for (auto [kind, index] : {std::pair{0, 1}, {1, 0}, {2, 0}, {0, 24}}) {
        const VehicleMotionSet* set = table.GetMotionSet(kind, static_cast<WORD>(index));
        ASSERT_NE(set, nullptr);
        const Motion& m = set->aBlock[9].aRow[49].aPhase[2];
        EXPECT_EQ(m.dwPresent, 0u);
        EXPECT_EQ(m.dwStartFrame, 1u);
        EXPECT_EQ(m.dwEndFrame, 0u);
        EXPECT_EQ(set->aBlock[3].dwReserved, 12u);
    }
    // Block 9 can be asked for here, while the character table already gives null for block 2.
    auto record = table.GetMotionRecord(2, 0, 9, 0, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->dwFrameCount, 0u);  // end 0 - start 1 + 1
    EXPECT_EQ(table.GetMotionSet(0, 25), nullptr);
}

TEST_F(MotionTableTest, VehicleMissingFileAndWrongVersion) {
    CVehicleState missing;
    EXPECT_EQ(missing.Load("Vehicle/vehicle.pkz"), 0);
    Make("table vehicle\nversion 0\n", "v.pkz");
    CVehicleState wrong;
    EXPECT_EQ(wrong.Load("v.pkz"), 0);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{Assert("data/ActionMgr", VEHICLE_NO_FILE),
                                                    Assert("data/ActionMgr", VEHICLE_VERSION)}));
}

}  // namespace
