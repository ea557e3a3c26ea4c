/*
 * Exercises the file layer on a real temporary folder. Names in any case, with either separator,
 * are resolved to the spelling on disk, and the tests then open, query, rename, write and delete
 * through such names. The fixture fills the folder, and each of its tests enters it through
 * InFolder because most names are relative. The tests need a file system that tells case apart,
 * since some make two names differing only in that.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>


#include "Platform/Files.h"
#include "support/Folders.h"

using namespace Platform;
using support::InFolder;
using support::TempFolder;

namespace {

// The marker keeps a file that cannot be read apart from an empty one, which gives an empty
// string.
std::string ReadText(const std::string& path) {
    std::string text;
    return ReadWholeFile(path, &text) ? text : std::string("<missing>");
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty path the files below would be written outside a temporary folder, so SetUp
        // stops first.
        ASSERT_FALSE(dir.Path().empty());
        std::filesystem::create_directories(dir / "Data/Skill");
        support::WriteFile(dir / "Data/Skill/Skill.dat", "skill");
        // A name with bytes above 0x7F (CP949 Hangul) is matched exactly, never folded.
        support::WriteFile(dir / "Data/\xC7\xD1" "Ab.txt", "hangul");
    }
    // GoogleTest makes a new fixture object for each test, so each one starts with a folder of its
    // own.
    TempFolder dir;
};

TEST_F(FilesTest, ResolverFindsEveryCaseAndSeparator) {
    struct Case {
        const char* name;
        const char* resolved;
    } cases[] = {
        {"Data/Skill/Skill.dat", "Data/Skill/Skill.dat"},
        {"data/skill/skill.dat", "Data/Skill/Skill.dat"},
        {"DATA\\SKILL\\SKILL.DAT", "Data/Skill/Skill.dat"},
        {"Data\\skill/sKiLl.DaT", "Data/Skill/Skill.dat"},
        {"data//skill/./skill.dat", "Data/Skill/./Skill.dat"},
        {"data/\xC7\xD1" "ab.TXT", "Data/\xC7\xD1" "Ab.txt"},
        // Components that do not exist are kept as named, below the part that does.
        {"data/skill/New/File.BIN", "Data/Skill/New/File.BIN"},
        {"data/Missing/skill.dat", "Data/Missing/skill.dat"},
    };
    InFolder in(dir.Path());
    // The doubled slash in "data//skill/./skill.dat" collapses while the "." stays. In
    // "data/Missing/skill.dat" the search stops at Missing, and the rest is kept as given.
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.name), c.resolved) << c.name;
    EXPECT_EQ(ResolvePath(dir.Path() + "/DATA/skill"), dir.Path() + "/Data/Skill");
    EXPECT_EQ(ResolvePath("data/\xE7\xD1" "ab.txt"), "Data/\xE7\xD1" "ab.txt");  // 0xC7 is not folded to 0xE7
}

TEST_F(FilesTest, ExactSpellingWinsOverFoldedOnes) {
    // Both folders now match "skill" when case is ignored, so only trying the exact spelling first
    // leads each name to its own file.
    std::filesystem::create_directories(dir / "Data/skill");  // a second folder spelled differently
    support::WriteFile(dir / "Data/skill/other.dat", "lower");
    InFolder in(dir.Path());
    EXPECT_EQ(ResolvePath("Data/skill/other.dat"), "Data/skill/other.dat");
    EXPECT_EQ(ResolvePath("Data/Skill/Skill.dat"), "Data/Skill/Skill.dat");
}

TEST_F(FilesTest, OpenAndQueryThroughTheResolver) {
    InFolder in(dir.Path());
    FILE* f = OpenFile("DATA\\SKILL\\SKILL.DAT", "rb");
    ASSERT_NE(f, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 5u);
    std::fclose(f);
    EXPECT_TRUE(FileExists("data/skill/skill.dat"));
    EXPECT_TRUE(IsDirectory("data/SKILL"));
    EXPECT_FALSE(IsDirectory("data/skill/skill.dat"));
    EXPECT_EQ(FileSize("data/skill/skill.dat"), 5);
    // A missing file gives -1, which leaves 0 free for a file that exists and is empty.
    EXPECT_EQ(FileSize("data/skill/none.dat"), -1);
    // A new file goes into the existing folder, whatever case the name gives it.
    FILE* out = OpenFile("data/skill/new.txt", "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    EXPECT_TRUE(std::filesystem::exists(dir / "Data/Skill/new.txt"));
    EXPECT_TRUE(DeleteFile("DATA/skill/NEW.txt"));
    // The first call removed the file, so the second has nothing to delete and reports that.
    EXPECT_FALSE(DeleteFile("DATA/skill/NEW.txt"));
}

TEST_F(FilesTest, RenameNoReplaceNeverOverwrites) {
    InFolder in(dir.Path());
    support::WriteFile("a.txt", "a");
    support::WriteFile("B.txt", "b");
    EXPECT_FALSE(RenameNoReplace("a.txt", "b.txt"));  // "B.txt" exists in another case
    EXPECT_EQ(ReadText("B.txt"), "b");
    EXPECT_EQ(ReadText("a.txt"), "a");
    // The source is found in any case, and the target is free in every spelling.
    EXPECT_TRUE(RenameNoReplace("A.TXT", "c.txt"));
    EXPECT_EQ(ReadText("c.txt"), "a");
    EXPECT_FALSE(FileExists("a.txt"));
    EXPECT_FALSE(RenameNoReplace("missing.txt", "d.txt"));
}

TEST_F(FilesTest, RenameReplaceReplacesTheFileOfAnyCase) {
    InFolder in(dir.Path());
    support::WriteFile("_Prog", "new");
    support::WriteFile("Prog", "old");
    // The target resolves to the existing "Prog", so the new contents take over that spelling.
    EXPECT_TRUE(RenameReplace("_prog", "PROG"));
    EXPECT_EQ(ReadText("Prog"), "new");
    EXPECT_FALSE(FileExists("_Prog"));
    EXPECT_EQ(ListFolder(".").size(), 2u);  // Data and Prog: no second spelling appeared
}

TEST_F(FilesTest, WriteFileAtomicReplacesWholeAndLeavesNoTemporary) {
    InFolder in(dir.Path());
    // The old text is longer than the new one, so a write that left the old tail in place would
    // show.
    support::WriteFile("Version.dat", "old contents that are longer");
    // These rights differ from the usual ones of a new file, so the later check shows that the
    // replacement takes over those of the file it replaces.
    chmod("Version.dat", 0640);
    const char text[] = "12";
    EXPECT_TRUE(WriteFileAtomic("version.dat", text, 2));
    EXPECT_EQ(ReadText("Version.dat"), "12");
    struct stat st;
    ASSERT_EQ(stat("Version.dat", &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Writing no bytes still creates the file. It lies in Data, so the count of the top folder is
    // unaffected.
    EXPECT_TRUE(WriteFileAtomic("Data/fresh.bin", "", 0));
    EXPECT_EQ(FileSize("data/FRESH.bin"), 0);
    auto names = ListFolder(".");
    EXPECT_EQ(names.size(), 2u);  // Data and Version.dat
    // The folder is missing, so the write fails, and the unchanged count shows that it leaves
    // neither a folder nor a temporary file.
    EXPECT_FALSE(WriteFileAtomic("NoFolder/x.dat", text, 2));
    EXPECT_EQ(ListFolder(".").size(), 2u);
}

TEST_F(FilesTest, MakeFoldersAndExecutableBits) {
    InFolder in(dir.Path());
    // Data is found in its own spelling and the two missing levels are made below it.
    EXPECT_TRUE(MakeFolders("data/Capture/Deep"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Data/Capture/Deep"));
    EXPECT_TRUE(MakeFolders("data/capture"));  // already there
    support::WriteFile("tool", "#!/bin/sh\n");
    EXPECT_FALSE(IsExecutable("tool"));
    EXPECT_TRUE(SetExecutable("TOOL", true));
    EXPECT_TRUE(IsExecutable("tool"));
    EXPECT_TRUE(SetExecutable("tool", false));
    EXPECT_FALSE(IsExecutable("tool"));
    EXPECT_FALSE(SetExecutable("none", true));
}

TEST(Folders, ProgramAndCurrentFolder) {
    std::string program = ProgramFolder();
    EXPECT_FALSE(program.empty());
    EXPECT_NE(program.back(), '/');
    // The folder comes without a final slash, so callers add one. The check relies on the test
    // program being named platform_tests.
    EXPECT_TRUE(std::filesystem::exists(program + "/platform_tests"));
    TempFolder dir;
    // The current folder belongs to the whole process, so it is kept here and put back before the
    // temporary folder goes out of scope.
    std::string previous = CurrentFolder();
    ASSERT_TRUE(SetCurrentFolder(dir.Path()));
    // Both sides are made canonical because a temporary path may run through a symbolic link.
    EXPECT_EQ(std::filesystem::canonical(CurrentFolder()), std::filesystem::canonical(dir.Path()));
    ASSERT_TRUE(SetCurrentFolder(previous));
}

}  // namespace
