// Archives made by the arj program, extracted byte for byte like `arj x` does.
#include <gtest/gtest.h>
#include <filesystem>
#include "LauncherTestSupport.h"
#include "Platform/Files.h"
#include "launcher/UdtExtractor.h"

using namespace LauncherTest;

namespace {

// Packs files with the arj program, unpacks the archive with both that program and CUdtExtractor,
// and compares the two trees. A test usually fills the source folder through Put, which also
// records the names, then calls Archive and passes the resulting path to ExpectSameAsArj. The
// temporary folder and the name list are the state these steps share, so the files have to be
// written before Archive runs. The later tests leave out the comparison and check listing, the
// spelling of existing paths and run bits on the extractor alone.
class UdtArjTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a machine without arj reports
        // skipped tests, not failures.
        if (ArjProgram().empty()) GTEST_SKIP() << "arj not found";
    }
    // Files to archive, in the source folder.
    void Put(const std::string& name, const std::string& bytes) {
        // A failed ASSERT leaves only this helper: the name stays out of m_names and the calling
        // test goes on.
        ASSERT_TRUE(WriteFile(m_tmp / ("src/" + name), bytes));
        m_names.push_back(name);
    }
    // arj a with the switches, run in the source folder; the archive's path.
    std::string Archive(const std::string& switches, const std::string& files = "") {
        // The list is glued directly behind the quoted archive path, so a caller's own list has to
        // start with a space and carry its own quoting.
        std::string list = files;
        if (list.empty())
            for (const std::string& n : m_names) list += " " + Quote(n);
        std::string archive = m_tmp / "test.arj";
        int rc = LauncherTest::Run(m_tmp / "src", Quote(ArjProgram()) + " a -y " + switches + " " + Quote(archive) + list + " >/dev/null");
        // EXPECT, because ASSERT can only be used in functions returning void.
        EXPECT_EQ(0, rc) << "arj a " << switches;
        return archive;
    }
    // Extracts with both programs; both trees must be the same, byte for byte.
    void ExpectSameAsArj(const std::string& archive, int expectedCount) {
        std::filesystem::create_directories(m_tmp / "ours");
        // arj unpacks into its current folder, so it gets a separate one to run in.
        std::filesystem::create_directories(m_tmp / "arj");
        CUdtExtractor extractor({m_tmp / "ours"});
        ASSERT_EQ(1, extractor.IsArchive(archive));
        EXPECT_EQ(expectedCount, extractor.Extract(archive, UDT_MODE_EXTRACT)) << extractor.GetError();
        EXPECT_EQ("", extractor.GetError());
        ASSERT_EQ(0, LauncherTest::Run(m_tmp / "arj", Quote(ArjProgram()) + " x -y " + Quote(archive) + " >/dev/null"));
        auto ours = Snapshot(m_tmp / "ours");
        auto theirs = Snapshot(m_tmp / "arj");
        // Equal sizes together with the loop below prove equal name sets; the loop alone would
        // miss an extra file in ours.
        EXPECT_EQ(theirs.size(), ours.size());
        for (const auto& [name, bytes] : theirs) {
            // Comes before ours[name], which would insert an empty entry for a missing name.
            ASSERT_TRUE(ours.count(name)) << name;
            EXPECT_TRUE(ours[name] == bytes) << name << ": " << ours[name].size() << " vs " << bytes.size() << " bytes";
        }
    }

    CTempFolder m_tmp;
    std::vector<std::string> m_names;
};

class UdtArjMethodTest : public UdtArjTest, public ::testing::WithParamInterface<int> {};

TEST_P(UdtArjMethodTest, ExtractsLikeArj) {
    Put("text.txt", TextData(1, 300000));
    Put("binary.bin", BinaryData(2, 200000));
    Put("small.txt", "hello, world\n");
    Put("empty.dat", "");
    Put("noise.bin", RandomData(3, 5000));  // stored even when a method is asked for
    Put("runs.bin", std::string(70000, 'x') + std::string(1000, 'y'));
    std::string archive = Archive("-m" + std::to_string(GetParam()));
    ExpectSameAsArj(archive, 6);
    // Compared with the source data too, since agreement between two extractors does not show that
    // the contents are right.
    EXPECT_TRUE(TextData(1, 300000) == ReadFile(m_tmp / "ours/text.txt"));
    EXPECT_TRUE(BinaryData(2, 200000) == ReadFile(m_tmp / "ours/binary.bin"));
    EXPECT_TRUE(Exists(m_tmp / "ours/empty.dat"));
}

INSTANTIATE_TEST_SUITE_P(Methods, UdtArjMethodTest, ::testing::Values(0, 1, 2, 3, 4));

TEST_F(UdtArjTest, TextModeEntries) {
    Put("unix.txt", TextData(4, 50000));
    Put("dos.txt", "line one\r\nline two\r\n\r\nend\r\n");
    std::string archive = Archive("-t1");
    ExpectSameAsArj(archive, 2);
}

TEST_F(UdtArjTest, SubfoldersAreCreated) {
    ASSERT_TRUE(WriteFile(m_tmp / "src/Data/Map/land0001.ini", TextData(5, 3000)));
    ASSERT_TRUE(WriteFile(m_tmp / "src/Data/Map/Deep/er/x.bin", BinaryData(6, 40000)));
    ASSERT_TRUE(WriteFile(m_tmp / "src/top.txt", "top\n"));
    // These files bypass Put, so m_names is empty and the list is given here. The single quotes
    // keep the shell from expanding the star.
    std::string archive = Archive("-r -m1", " '*'");
    // Three files are counted, although the snapshots also hold the folders made for them.
    ExpectSameAsArj(archive, 3);
    EXPECT_TRUE(BinaryData(6, 40000) == ReadFile(m_tmp / "ours/Data/Map/Deep/er/x.bin"));
}

TEST_F(UdtArjTest, SeveralMegabytes) {
    // Two parts of 3,145,728 bytes each, 6,291,456 in all.
    std::string big = TextData(7, 3 << 20) + BinaryData(8, 3 << 20);
    Put("big.bin", big);
    std::string archive = Archive("-m1");
    ExpectSameAsArj(archive, 1);
    EXPECT_TRUE(ReadFile(m_tmp / "ours/big.bin") == big);
}

TEST_F(UdtArjTest, ListModeCountsWithoutWriting) {
    Put("a.txt", "a");
    Put("b.txt", TextData(9, 10000));
    std::string archive = Archive("-m2");
    std::filesystem::create_directories(m_tmp / "out");
    CUdtExtractor extractor({m_tmp / "out"});
    EXPECT_EQ(2, extractor.Extract(archive, UDT_MODE_LIST));
    EXPECT_TRUE(Snapshot(m_tmp / "out").empty());
}

TEST_F(UdtArjTest, WritesOntoTheExistingSpelling) {
    ASSERT_TRUE(WriteFile(m_tmp / "out/Map/land0001.ini", "old"));
    // Folder and file both differ from the installed ones in case only.
    ASSERT_TRUE(WriteFile(m_tmp / "src/map/LAND0001.INI", "new contents"));
    std::string archive = Archive("-r", " map");
    CUdtExtractor extractor({m_tmp / "out"});
    EXPECT_EQ(1, extractor.Extract(archive, UDT_MODE_EXTRACT));
    auto tree = Snapshot(m_tmp / "out");
    EXPECT_EQ(2u, tree.size());  // Map and Map/land0001.ini, no second spelling beside them
    EXPECT_EQ("new contents", tree["Map/land0001.ini"]);
}

TEST_F(UdtArjTest, ProgramsKeepTheirRunBit) {
    Put("Brakkel", "#!/bin/sh\necho new\n");
    Put("plain.txt", "text");
    ASSERT_TRUE(Platform::SetExecutable(m_tmp / "src/Brakkel", true));
    // The opposite of Brakkel: here the installed file has the run bit and the archived one lacks
    // it, so the bit has to survive the replacement.
    ASSERT_TRUE(WriteFile(m_tmp / "out/VorlaneDararo", "old program"));
    ASSERT_TRUE(Platform::SetExecutable(m_tmp / "out/VorlaneDararo", true));
    ASSERT_TRUE(WriteFile(m_tmp / "src/VorlaneDararo", "new program, archived without its bit"));
    m_names.push_back("VorlaneDararo");
    std::string archive = Archive("-m1");
    CUdtExtractor extractor({m_tmp / "out"});
    EXPECT_EQ(3, extractor.Extract(archive, UDT_MODE_EXTRACT)) << extractor.GetError();
    EXPECT_TRUE(Platform::IsExecutable(m_tmp / "out/Brakkel"));
    EXPECT_TRUE(Platform::IsExecutable(m_tmp / "out/VorlaneDararo"));
    EXPECT_FALSE(Platform::IsExecutable(m_tmp / "out/plain.txt"));
    EXPECT_EQ("new program, archived without its bit", ReadFile(m_tmp / "out/VorlaneDararo"));
}

}  // namespace
