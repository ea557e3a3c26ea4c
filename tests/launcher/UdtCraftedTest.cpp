// Archives the arj program cannot make: damaged, hostile and unusual ones, made with the UDT writer.
#include <gtest/gtest.h>
#include <ostream>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include "LauncherTestSupport.h"
#include "Platform/Files.h"
#include "launcher/UdtExtractor.h"
#include "tools/udt/UdtWriter.h"

using namespace LauncherTest;
using UdtMake::CUdtWriter;
using UdtMake::Entry;

namespace {

// The file's CRC comes from zlib, so the extractor's check of it is not checked against itself.
Entry File(const std::string& name, const std::string& data, int method = 0) {
    Entry e;
    e.name = name;
    e.data = data;
    e.method = method;
    e.crc = ZlibCrc32(data);
    return e;
}

std::string Archive(const std::vector<Entry>& entries, bool end = true) {
    CUdtWriter w("crafted.udt");
    for (const Entry& e : entries) w.Add(e);
    // With end false nothing closes the archive after its last entry, so a caller can test the
    // missing end or append bytes of its own.
    return w.Finish(end);
}

// A method-1 stream whose code-length code is over-subscribed (three codes of length 1).
std::string BadHuffmanStream() {
    UdtMake::CBitWriter b;
    b.Put(1, 16);  // block size
    b.Put(3, 5);   // three code lengths follow
    // Only two codes of length 1 exist, 0 and 1. Three of them claim 3 * 1/2 = 1.5 of the code
    // space.
    for (int i = 0; i < 3; ++i) b.Put(1, 3);
    b.Put(0, 2);  // no zeros after the third
    return b.Bytes();
}

// A method-4 stream that starts with a match, before any byte it could copy.
std::string MatchBeforeStartStream() {
    UdtMake::CBitWriter b;
    b.Put(0b10, 2);  // length code 1 (3 bytes) ...
    b.Put(0, 1);
    b.Put(0, 1);  // ... position width 9
    // No position can be valid here, as nothing has been written yet.
    b.Put(5, 9);
    return b.Bytes();
}

std::string HeaderOverLimit() {
    std::string a = Archive({}, false);
    // A header mark followed by its size, low byte first: 3000 is 0x0BB8, so the bytes are B8 and
    // 0B.
    a += "\x60\xEA";
    a += static_cast<char>(3000 & 0xFF);
    a += static_cast<char>(3000 >> 8);
    // More filler than the 3000 bytes announced, so the refusal comes from the size itself;
    // running out of data would be reported as kCantRead.
    a += std::string(3010, 'z');
    return a;
}

struct RefusedCase {
    const char* label;
    // A function, so that an archive is built when its test runs and not while the tests are being
    // registered.
    std::function<std::string()> make;
    std::string error;  // "" for none
};
// GoogleTest finds this overload through the argument's type and prints the label instead of the
// raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }


// An archive handed out in pieces of changing sizes, as a download delivers it; it can fail part-way.
class CPieceSource : public IUdtSource {
public:
    // The initializers read m_bytes.size(), which works because m_bytes is declared first and
    // members are initialized in the order of declaration. The default npos is cut down to the
    // full size and does not count as a failure; a failAt of 3 on a longer archive delivers 3
    // bytes and then fails.
    explicit CPieceSource(std::string bytes, size_t failAt = std::string::npos)
        : m_bytes(std::move(bytes)), m_nFailAt(std::min(failAt, m_bytes.size())), m_bFails(failAt < m_bytes.size()) {}
    size_t Read(uint8_t* dst, size_t min, size_t max, bool* failed) override {
        static const size_t kPieces[] = {1, 7, 300, 4096, 65537, 2};
        // Gives at least min bytes unless max or the end is nearer. With min 10 and max 500 the
        // first four calls return 10, 10, 300 and 500 bytes: the pieces 1 and 7 are raised to min,
        // and 4096 is cut to max.
        size_t n = std::min({std::max(min, kPieces[m_nRead++ % 6]), max, m_nFailAt - m_nPos});
        // A short read at the true end of the bytes is not a failure. The flag is only ever set
        // here, never cleared.
        if (n < min && m_bFails) *failed = true;
        std::memcpy(dst, m_bytes.data() + m_nPos, n);
        m_nPos += n;
        return n;
    }
    bool Skip(uint64_t n) override {
        // All or nothing: a skip past the end leaves the position alone. m_nPos never passes
        // m_nFailAt, so the subtraction cannot wrap, while adding a huge n to m_nPos could.
        if (n > m_nFailAt - m_nPos) return false;
        m_nPos += n;
        return true;
    }
    // The full size even for a source that is cut short, which therefore announces more than it
    // delivers.
    uint64_t Length() const override { return m_bytes.size(); }

private:
    std::string m_bytes;
    size_t m_nFailAt;
    bool m_bFails;
    size_t m_nPos = 0;
    // Counts calls, not bytes; it selects the next piece size.
    size_t m_nRead = 0;
};

// Sets up an installed folder and remembers its state. Each test then runs the case's archive
// against it, one from a file and one from a piecewise source, and both end in ExpectRefused.
class UdtRefusedTest : public ::testing::TestWithParam<RefusedCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteFile(m_tmp / "out/keep.txt", "installed"));
        // Many cases put a valid good.txt before the faulty entry, so an install that stopped
        // half-way would show here as changed contents.
        ASSERT_TRUE(WriteFile(m_tmp / "out/good.txt", "old good"));
        // The target that TargetIsAFolder runs into.
        std::filesystem::create_directories(m_tmp / "out/folder");
        m_before = Snapshot(m_tmp / "out");
    }
    // The case's report, and the output folder as it was.
    void ExpectRefused(const CUdtExtractor& extractor) {
        std::string error = GetParam().error;
        // A report text may hold %s for the archive's path. Both tests pass this same path to the
        // extractor, so the filled-in texts agree.
        if (error.find("%s") != std::string::npos) error.replace(error.find("%s"), 2, m_tmp / "a.udt");
        EXPECT_EQ(error, extractor.GetError());
        EXPECT_EQ(m_before, Snapshot(m_tmp / "out"));
    }

    CTempFolder m_tmp;
    std::map<std::string, std::string> m_before;
};

TEST_P(UdtRefusedTest, ChangesNothing) {
    ASSERT_TRUE(WriteFile(m_tmp / "a.udt", GetParam().make()));
    CUdtExtractor extractor({m_tmp / "out"});
    EXPECT_EQ(0, extractor.Extract(m_tmp / "a.udt", UDT_MODE_EXTRACT));
    ExpectRefused(extractor);
}

// The same archives read as they arrive, staged and committed: the same report, and nothing changed.
TEST_P(UdtRefusedTest, StagedAsItArrivesChangesNothing) {
    CPieceSource source(GetParam().make());
    CUdtExtractor extractor({m_tmp / "out"});
    extractor.Stage(source, m_tmp / "a.udt");  // a target that cannot take its file fails only the commit
    // Where staging has already failed, the commit has to return 0 and leave the first report in
    // place, which ExpectRefused then checks.
    EXPECT_EQ(0, extractor.CommitStaged());
    ExpectRefused(extractor);
}

std::vector<RefusedCase> RefusedCases() {
    std::vector<RefusedCase> c;
    c.push_back({"NotAnArchive", [] { return RandomData(1, 5000); }, UdtText::kNotArchive});
    c.push_back({"BadMainHeaderCrc",
                 [] {
                     std::string a = Archive({});
                     // Damage in the main header means that no archive is found at all, so the
                     // report is kNotArchive; the same kind of damage in an entry's header gives
                     // kHeaderCrc.
                     a[10] ^= 0x55;
                     return a;
                 },
                 UdtText::kNotArchive});
    // The length 12 is passed because the literal contains zero bytes; without it the string would
    // end after the first two.
    c.push_back({"EmptyMainHeader", [] { return std::string("\x60\xEA\0\0\0\0\0\0\x60\xEA\0\0", 12); },
                 UdtText::kInvalidComment});
    c.push_back({"BadEntryHeaderCrc",
                 [] {
                     Entry e = File("good.txt", "new");
                     e.breakHeaderCrc = true;
                     return Archive({e});
                 },
                 UdtText::kHeaderCrc});
    c.push_back({"BadEntryCrc",
                 [] {
                     Entry bad = File("bad.txt", "data", 4);
                     bad.crc = 12345;
                     return Archive({File("good.txt", "new"), bad});
                 },
                 UdtText::kCrcError});
    c.push_back({"BadStoredCrcAfterGoodOnes",
                 [] {
                     Entry bad = File("bad.txt", TextData(2, 9000));
                     bad.raw = bad.data;
                     // File() took the CRC from the intact data, so one flipped bit in the raw
                     // bytes makes the two disagree.
                     bad.raw->at(100) ^= 1;
                     // Two good entries come first, one replacing a file and one needing a new
                     // folder; neither may remain in the output.
                     return Archive({File("good.txt", "new"), File("new/file.txt", "x", 4), bad});
                 },
                 UdtText::kCrcError});
    c.push_back({"TruncatedData",
                 [] {
                     std::string a = Archive({File("good.txt", "new"), File("big.txt", TextData(3, 20000), 4)});
                     return a.substr(0, a.size() - 600);
                 },
                 UdtText::kCantRead});
    // The only entry is complete, yet the archive is refused because nothing marks its end. Other
    // bytes in that place give kBadHeader instead, as GarbageInsteadOfHeader shows.
    c.push_back({"NoEndOfArchive", [] { return Archive({File("good.txt", "new")}, false); }, UdtText::kCantRead});
    c.push_back({"CutInAHeader",
                 [] {
                     std::string a = Archive({File("good.txt", "new"), File("second.txt", "x")});
                     return a.substr(0, a.size() - 12);
                 },
                 UdtText::kCantRead});
    c.push_back({"GarbageInsteadOfHeader",
                 [] { return Archive({File("good.txt", "new")}, false) + "garbage and more garbage"; },
                 UdtText::kBadHeader});
    c.push_back({"HeaderOverLimit", HeaderOverLimit, UdtText::kBadHeader});
    c.push_back({"ShortFirstHeader",
                 [] {
                     Entry e = File("good.txt", "new");
                     e.firstHeaderSize = 20;
                     return Archive({e});
                 },
                 UdtText::kBadHeader});
    // Steps up with either separator, a path that climbs out half-way, absolute paths, drive
    // letters with and without a backslash, an empty name, and a folder with no file name behind
    // it.
    for (const char* name : {"../x.txt", "..\\x.txt", "a/../../x.txt", "/tmp/x.txt", "\\x.txt", "C:\\x.txt", "c:x.txt",
                             "", "dir/"}) {
        c.push_back({"HostileName",
                     [name] { return Archive({File("good.txt", "new"), File(name, "evil")}); },
                     UdtText::kBadName});
    }
    c.push_back({"NameTooLong", [] { return Archive({File(std::string(300, 'n'), "x")}); }, UdtText::kBadName});
    c.push_back({"BadHuffmanTable",
                 [] {
                     Entry e = File("bad.bin", "0123456789");
                     e.method = 1;
                     e.raw = BadHuffmanStream();
                     return Archive({File("good.txt", "new"), e});
                 },
                 UdtText::kBadHuffman});
    c.push_back({"MatchBeforeTheStart",
                 [] {
                     Entry e = File("bad.bin", "abc");
                     e.method = 4;
                     e.raw = MatchBeforeStartStream();
                     return Archive({e});
                 },
                 UdtText::kBadData});
    c.push_back({"DataRunsOut",
                 [] {
                     Entry e = File("bad.bin", TextData(4, 5000), 4);
                     // The entry still declares all 5000 bytes, so the decoder wants more input
                     // after the 200 it gets.
                     e.raw = UdtMake::EncodeFast(e.data).substr(0, 200);
                     return Archive({e});
                 },
                 UdtText::kCantRead});
    // Zero bits read as empty blocks of one-symbol tables, which take no input: the data must still run out.
    c.push_back({"EmptyBlocksPastTheData",
                 [] {
                     Entry e = File("bad.bin", "0123456789");
                     e.method = 1;
                     // Ten bytes are declared but only four zero bytes supplied, so the decoder
                     // has to notice that it reads past the end of its input.
                     e.raw = std::string(4, '\0');
                     return Archive({e});
                 },
                 UdtText::kCantRead});
    c.push_back({"StoredSizesDisagree",
                 [] {
                     Entry e = File("bad.bin", "abcdef");
                     // A stored entry is copied as it is, so its two sizes have to match; here 6
                     // bytes are stored and 3 declared.
                     e.originalSize = 3;
                     return Archive({e});
                 },
                 UdtText::kBadData});
    // FOLDER matches the existing folder without regard to case. The entry itself is sound, so the
    // fault shows only when files are moved into place, after good.txt has been read.
    c.push_back({"TargetIsAFolder", [] { return Archive({File("good.txt", "new"), File("FOLDER", "x")}); },
                 UdtText::kCantCreate});
    // An archive with nothing to extract returns 0 just as a failed one does; only the empty error
    // text tells them apart.
    c.push_back({"OnlySkippedEntries",
                 [] {
                     Entry e = File("good.txt", "new");
                     e.method = 5;
                     return Archive({e});
                 },
                 ""});
    c.push_back({"NoEntries", [] { return Archive({}); }, ""});
    return c;
}

// Test names have to be unique within a suite, and the nine HostileName cases share one label, so
// the index is added.
INSTANTIATE_TEST_SUITE_P(Crafted, UdtRefusedTest, ::testing::ValuesIn(RefusedCases()),
                         [](const auto& info) { return std::string(info.param.label) + std::to_string(info.index); });

// Archives that read cleanly but cannot all be moved into place: a file and a folder of the same name.
struct FailedCommitCase {
    const char* label;
    std::vector<Entry> entries;
};
void PrintTo(const FailedCommitCase& c, std::ostream* os) { *os << c.label; }

class UdtFailedCommitTest : public ::testing::TestWithParam<FailedCommitCase> {};

TEST_P(UdtFailedCommitTest, PutsBackWhatItReplaced) {
    CTempFolder tmp;
    ASSERT_TRUE(WriteFile(tmp / "out/keep.txt", "installed"));
    // The first entry of each case replaces this file, so undoing the run has to bring back its
    // run bit as well as its contents. The bit is checked separately at the end.
    ASSERT_TRUE(Platform::SetExecutable(tmp / "out/keep.txt", true));
    // The entries spell this folder "sub", so they land in the existing "Sub".
    ASSERT_TRUE(WriteFile(tmp / "out/Sub/old.txt", "old"));
    auto before = Snapshot(tmp / "out");
    ASSERT_TRUE(WriteFile(tmp / "a.udt", Archive(GetParam().entries)));
    CUdtExtractor extractor({tmp / "out"});
    EXPECT_EQ(0, extractor.Extract(tmp / "a.udt", UDT_MODE_EXTRACT));
    EXPECT_EQ(UdtText::kCantCreate, extractor.GetError());
    // Files that were moved into place and then taken back no longer count as written.
    EXPECT_TRUE(extractor.GetWrittenFiles().empty());
    EXPECT_EQ(before, Snapshot(tmp / "out"));
    EXPECT_TRUE(Platform::IsExecutable(tmp / "out/keep.txt"));
}

// Each case fails at its last entry, after earlier ones have replaced keep.txt. In the first, "d"
// is already a file when "d/e" needs it as a folder; in the second, "N1/n2" meets the folder
// "n1/n2" in another case. The third replaces keep.txt twice, so the installed contents have to
// return, not "first".
INSTANTIATE_TEST_SUITE_P(
    Crafted, UdtFailedCommitTest,
    ::testing::Values(
        FailedCommitCase{"FileThenFolderOfItsName",
                         {File("keep.txt", "new"), File("sub/old.txt", "new", 4), File("sub/new/x.txt", "x"),
                          File("d", "file"), File("d/e", "inner")}},
        FailedCommitCase{"FolderThenFileOfItsName",
                         {File("keep.txt", "new"), File("sub/old.txt", "new", 4), File("n1/n2/e", "inner"),
                          File("N1/n2", "file")}},
        FailedCommitCase{"ReplacedTwiceThenFails",
                         {File("keep.txt", "first"), File("KEEP.TXT", "second"), File("d/e", "inner"), File("d", "file")}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(UdtCraftedTest, LeftoversOfAnInterruptedRunAreRemoved) {
    CTempFolder tmp;
    ASSERT_TRUE(WriteFile(tmp / "out/.udt-0123456789abcdef/0", "half an entry"));
    ASSERT_TRUE(WriteFile(tmp / "out/.udt-0123456789abcdef/1.old", "a replaced file"));
    ASSERT_TRUE(WriteFile(tmp / "out/.udt-fedcba9876543210/0", "another run"));
    // Shares only the beginning of the leftover folders' names, so the cleanup has to leave it
    // alone.
    ASSERT_TRUE(WriteFile(tmp / "out/.udtrc", "not ours"));
    ASSERT_TRUE(WriteFile(tmp / "a.udt", Archive({File("a.txt", "a")})));
    CUdtExtractor extractor({tmp / "out"});
    auto before = Snapshot(tmp / "out");
    EXPECT_EQ(1, extractor.Extract(tmp / "a.udt", UDT_MODE_LIST));
    EXPECT_EQ(before, Snapshot(tmp / "out"));  // listing writes nothing, and removes nothing
    EXPECT_EQ(1, extractor.Extract(tmp / "a.udt", UDT_MODE_EXTRACT)) << extractor.GetError();
    // Both leftover folders are gone, whichever run they came from, and nothing but the extracted
    // file was added.
    EXPECT_EQ((std::map<std::string, std::string>{{".udtrc", "not ours"}, {"a.txt", "a"}}), Snapshot(tmp / "out"));
}

struct SkippedCase {
    const char* label;
    // Receives a sound stored entry and alters it just enough to be passed over.
    std::function<void(Entry&)> change;
};
void PrintTo(const SkippedCase& c, std::ostream* os) { *os << c.label; }


class UdtSkippedTest : public ::testing::TestWithParam<SkippedCase> {};

TEST_P(UdtSkippedTest, SkippedAndTheRestExtracted) {
    CTempFolder tmp;
    std::filesystem::create_directories(tmp / "out");
    Entry odd = File("odd.txt", "odd");
    GetParam().change(odd);
    // The odd entry stands between two good ones: two.txt can only be found if the skipped entry's
    // data is stepped over exactly.
    ASSERT_TRUE(WriteFile(tmp / "a.udt", Archive({File("one.txt", "1"), odd, File("two.txt", "2", 4)})));
    CUdtExtractor extractor({tmp / "out"});
    EXPECT_EQ(2, extractor.Extract(tmp / "a.udt", UDT_MODE_EXTRACT)) << extractor.GetError();
    EXPECT_EQ(1, extractor.GetSkippedCount());
    EXPECT_EQ("1", ReadFile(tmp / "out/one.txt"));
    EXPECT_EQ("2", ReadFile(tmp / "out/two.txt"));
    EXPECT_FALSE(Exists(tmp / "out/odd.txt"));
    // Listing counts skipped entries too: 3 here, against 2 extracted.
    EXPECT_EQ(3, extractor.Extract(tmp / "a.udt", UDT_MODE_LIST));
}

// The last case uses method 4, which is extracted elsewhere in these tests; only the archiver
// version of 1 makes it a skipped entry.
INSTANTIATE_TEST_SUITE_P(
    Crafted, UdtSkippedTest,
    ::testing::Values(SkippedCase{"Garbled", [](Entry& e) { e.flags |= Udt::kFlagGarbled; }},
                      SkippedCase{"Method5", [](Entry& e) { e.method = 5; e.raw = e.data; }},
                      SkippedCase{"NeedsVersion4", [](Entry& e) { e.minVersion = 4; }},
                      SkippedCase{"Directory", [](Entry& e) { e.fileType = Udt::kTypeDirectory; }},
                      SkippedCase{"FastMethodOfVersion1", [](Entry& e) { e.method = 4; e.archiverVersion = 1; }}),
    [](const auto& info) { return std::string(info.param.label); });

// Entries whose declared sizes pass the run's bound or the free space: refused before anything is written
// (the decoders write exactly the declared size, so what they declare is what they would write).
struct OutputBoundCase {
    const char* label;
    uint64_t maxTotalSize;
    // Gets the output folder because one case sizes its entries by the free space there.
    std::function<std::vector<Entry>(const std::string& out)> entries;
    std::string error;  // "" accepted
};
void PrintTo(const OutputBoundCase& c, std::ostream* os) { *os << c.label; }

// An entry that declares a size its data does not have.
Entry Claiming(const std::string& name, uint32_t size) {
    Entry e = File(name, "x", 4);
    e.raw = UdtMake::EncodeFast("x");
    // Replaces the true size of 1. The size checks come before any decoding, so the data never has
    // to live up to it.
    e.originalSize = size;
    return e;
}

class UdtOutputBoundTest : public ::testing::TestWithParam<OutputBoundCase> {};

TEST_P(UdtOutputBoundTest, RefusedBeforeAnythingIsWritten) {
    CTempFolder tmp;
    ASSERT_TRUE(WriteFile(tmp / "out/keep.txt", "installed"));
    auto before = Snapshot(tmp / "out");
    ASSERT_TRUE(WriteFile(tmp / "a.udt", Archive(GetParam().entries(tmp / "out"))));
    CUdtExtractor::Options options{tmp / "out"};
    options.maxTotalSize = GetParam().maxTotalSize;
    CUdtExtractor extractor(options);
    int count = extractor.Extract(tmp / "a.udt", UDT_MODE_EXTRACT);
    EXPECT_EQ(GetParam().error, extractor.GetError());
    if (GetParam().error.empty()) {
        // The accepted cases extract different numbers of files, two and one, so only a nonzero
        // count is asked for.
        EXPECT_GT(count, 0);
    } else {
        EXPECT_EQ(0, count);
        EXPECT_EQ(before, Snapshot(tmp / "out"));
    }
}

std::vector<OutputBoundCase> OutputBoundCases() {
    // Together exactly 100000 bytes: a bound of 100000 accepts them and 99999 refuses them. The
    // lambdas capture copies, because these locals are gone by the time the tests run.
    const std::string half = TextData(31, 50000), rest = std::string(50000, 'r');
    std::vector<OutputBoundCase> c;
    c.push_back({"UpToTheBound", 100000,
                 [=](const std::string&) { return std::vector<Entry>{File("a.txt", half, 4), File("b.txt", rest, 4)}; },
                 ""});
    c.push_back({"PastTheBound", 99999,
                 [=](const std::string&) { return std::vector<Entry>{File("a.txt", half, 4), File("b.txt", rest, 4)}; },
                 UdtText::kTooLarge});
    // Only a.txt counts, and its 50000 bytes just reach the bound; with the garbled entry added
    // the sum would be 100000.
    c.push_back({"SkippedEntriesDoNotCount", 50000,
                 [=](const std::string&) {
                     Entry skipped = File("b.txt", rest);
                     skipped.flags |= Udt::kFlagGarbled;
                     return std::vector<Entry>{File("a.txt", half, 4), skipped};
                 },
                 ""});
    // Each claim is 805,306,368 bytes, so it is their sum of 1,610,612,736 that is held against
    // the default bound.
    c.push_back({"DeclaredPastTheDefaultBound", kMaxArchiveOutput,
                 [](const std::string&) {
                     return std::vector<Entry>{File("a.txt", "a"), Claiming("b.bin", 0x30000000), Claiming("c.bin", 0x30000000)};
                 },
                 UdtText::kTooLarge});
    // The largest possible bound takes that check out of play, leaving the free space as the only
    // reason to refuse.
    c.push_back({"DeclaredPastTheFreeSpace", UINT64_MAX,
                 [](const std::string& out) {
                     long long free = Platform::FreeSpace(out);
                     EXPECT_GE(free, 0);
                     std::vector<Entry> entries{File("a.txt", "a")};
                     // One entry more than the whole number of maximum sizes that fit, so the sum
                     // always passes the free space. With 10,000,000,000 bytes free the division
                     // gives 2, and three entries claim 12,884,901,885 bytes.
                     for (long long n = 0; n <= free / 0xFFFFFFFFll; ++n)
                         entries.push_back(Claiming("big" + std::to_string(n), 0xFFFFFFFFu));
                     return entries;
                 },
                 UdtText::kDiskFull});
    return c;
}

INSTANTIATE_TEST_SUITE_P(Crafted, UdtOutputBoundTest, ::testing::ValuesIn(OutputBoundCases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FreeSpaceTest, IsWhatDfTells) {
    CTempFolder tmp;
    // Run inside the temporary folder, so that "." names its file system and df.txt is written
    // there. -B1 makes df count in single bytes.
    ASSERT_EQ(0, LauncherTest::Run(tmp.Path(), "df --output=avail -B1 . | tail -n 1 > df.txt"));
    // Text that is not a number becomes 0, which the ASSERT_GT below catches.
    long long df = std::atoll(ReadFile(tmp / "df.txt").c_str());
    long long ours = Platform::FreeSpace(tmp.Path());
    ASSERT_GT(df, 0);
    EXPECT_NEAR(static_cast<double>(df), static_cast<double>(ours), 64.0 * (1 << 20));  // others write meanwhile
    // A failed query gives -1, which cannot be confused with the 0 of a full disk.
    EXPECT_EQ(-1, Platform::FreeSpace(tmp / "missing/folder"));
}

TEST(UdtCraftedTest, ArchiveFurtherIntoTheFile) {
    CTempFolder tmp;
    CUdtWriter w;
    // Holds the first byte of a header mark without the second, so the search for the archive has
    // to go on past it.
    w.Prefix("MZ this is not a header, and neither is \x60 alone");
    w.Add(File("a.txt", "found"));
    ASSERT_TRUE(WriteFile(tmp / "a.udt", w.Finish()));
    std::filesystem::create_directories(tmp / "out");
    CUdtExtractor extractor({tmp / "out"});
    EXPECT_EQ(1, extractor.IsArchive(tmp / "a.udt"));
    EXPECT_EQ(1, extractor.Extract(tmp / "a.udt", UDT_MODE_EXTRACT));
    EXPECT_EQ("found", ReadFile(tmp / "out/a.txt"));
}

TEST(UdtCraftedTest, FastMethodRoundTrip) {
    CTempFolder tmp;
    std::filesystem::create_directories(tmp / "out");
    // The one-byte file leaves a match nothing to copy from, while the run of zeros can be built
    // almost entirely from matches.
    std::vector<std::pair<std::string, std::string>> files = {
        {"text.txt", TextData(10, 400000)}, {"bin.bin", BinaryData(11, 300000)}, {"noise.bin", RandomData(12, 3000)},
        {"run.bin", std::string(100000, '\0')}, {"one.bin", "z"}};
    std::vector<Entry> entries;
    for (auto& [name, data] : files) entries.push_back(File(name, data, 4));
    ASSERT_TRUE(WriteFile(tmp / "a.udt", Archive(entries)));
    CUdtExtractor extractor({tmp / "out"});
    EXPECT_EQ(5, extractor.Extract(tmp / "a.udt", UDT_MODE_EXTRACT)) << extractor.GetError();
    for (auto& [name, data] : files) EXPECT_TRUE(ReadFile(tmp / ("out/" + name)) == data) << name;
}

TEST(UdtCraftedTest, SeparatorsAndExtendedHeaders) {
    CTempFolder tmp;
    std::filesystem::create_directories(tmp / "out");
    Entry back = File("Outer\\Inner\\deep.txt", "back");
    back.flags = 0;
    // "." steps and doubled slashes are dropped, giving Other/x/y.txt. Steps with ".." are refused
    // instead, as the HostileName cases show.
    Entry fwd = File("./Other/./x//y.txt", "fwd");
    // Both have to be stepped over to reach the data. The second holds 3000 bytes, a size that
    // HeaderOverLimit shows to be refused for an ordinary header.
    fwd.extendedHeaders = {"first extended header", std::string(3000, 'e')};
    ASSERT_TRUE(WriteFile(tmp / "a.udt", Archive({back, fwd})));
    CUdtExtractor extractor({tmp / "out"});
    EXPECT_EQ(2, extractor.Extract(tmp / "a.udt", UDT_MODE_EXTRACT)) << extractor.GetError();
    EXPECT_EQ("back", ReadFile(tmp / "out/Outer/Inner/deep.txt"));
    EXPECT_EQ("fwd", ReadFile(tmp / "out/Other/x/y.txt"));
}

TEST(UdtCraftedTest, DuplicateEntriesLastWins) {
    CTempFolder tmp;
    std::filesystem::create_directories(tmp / "out");
    ASSERT_TRUE(WriteFile(tmp / "a.udt", Archive({File("a.txt", "first"), File("A.TXT", "second", 4)})));
    CUdtExtractor extractor({tmp / "out"});
    // Counts entries, not resulting files: both are extracted, though the names differ only in
    // case and one file remains.
    EXPECT_EQ(2, extractor.Extract(tmp / "a.udt", UDT_MODE_EXTRACT));
    auto tree = Snapshot(tmp / "out");
    ASSERT_EQ(1u, tree.size());
    EXPECT_EQ("second", tree.begin()->second);
}

// An archive read in pieces as it arrives installs what a whole file installs, and only when committed.
TEST(UdtStageTest, StagedAsItArrivesThenCommitted) {
    CTempFolder tmp;
    ASSERT_TRUE(WriteFile(tmp / "out/Data/old.txt", "old"));
    CUdtWriter w;
    // The full header mark this time. The next two characters, a space and "e", would read as a
    // size of 0x6520 = 25888, far over what a header may have, so the search has to move on.
    w.Prefix("MZ not a header \x60\xEA either");
    std::vector<std::pair<std::string, std::string>> files = {
        {"Data/old.txt", TextData(13, 200000)}, {"Deep/er/bin.bin", BinaryData(14, 300000)}, {"empty.dat", ""},
        {"noise.bin", RandomData(15, 70000)}, {"run.bin", std::string(2100000, 'r')}};
    // Alternates the methods: entries 0, 2 and 4 use method 4, and entries 1 and 3 are stored.
    for (size_t i = 0; i < files.size(); ++i) w.Add(File(files[i].first, files[i].second, i % 2 ? 0 : 4));
    std::string archive = w.Finish();
    ASSERT_TRUE(WriteFile(tmp / "a.udt", archive));

    CPieceSource source(archive);
    CUdtExtractor extractor({tmp / "out"});
    EXPECT_EQ(5, extractor.Stage(source, tmp / "a.udt")) << extractor.GetError();
    EXPECT_TRUE(extractor.FoundArchive());
    EXPECT_EQ("old", ReadFile(tmp / "out/Data/old.txt"));  // staged only
    EXPECT_FALSE(Exists(tmp / "out/noise.bin"));
    EXPECT_EQ(5, extractor.CommitStaged()) << extractor.GetError();
    for (auto& [name, data] : files) EXPECT_TRUE(ReadFile(tmp / ("out/" + name)) == data) << name;
    EXPECT_EQ(5u, extractor.GetWrittenFiles().size());
    auto staged = Snapshot(tmp / "out");

    CTempFolder whole;
    CUdtExtractor fromFile({whole.Path()});
    ASSERT_TRUE(WriteFile(whole / "Data/old.txt", "old"));
    EXPECT_EQ(5, fromFile.Extract(tmp / "a.udt", UDT_MODE_EXTRACT));
    // Same archive, same starting folder: installing from the file has to give the tree that
    // staging and committing gave.
    EXPECT_EQ(staged, Snapshot(whole.Path()));
}

// Staged and never committed, or cut off as it arrives, or past the bound: nothing is left behind.
TEST(UdtStageTest, NotCommittedOrCutOffChangesNothing) {
    CTempFolder tmp;
    ASSERT_TRUE(WriteFile(tmp / "out/keep.txt", "installed"));
    auto before = Snapshot(tmp / "out");
    std::string archive = Archive({File("keep.txt", "new"), File("a.txt", TextData(16, 300000), 4),
                                   File("b.txt", TextData(17, 300000), 4)});
    {
        // The inner scope destroys the extractor without a commit, so the snapshot below also
        // shows that its staged files are removed with it.
        CPieceSource source(archive);
        CUdtExtractor extractor({tmp / "out"});
        EXPECT_EQ(3, extractor.Stage(source, "a.udt"));
    }
    EXPECT_EQ(before, Snapshot(tmp / "out"));
    const std::string notArchive = "a.udt is not an UDT archive";
    // Three bytes are too few to recognize an archive. Half of it breaks off later, and losing
    // only the last byte damages just the end, yet both are refused with kCantRead.
    for (auto [cut, error] : {std::pair{size_t{3}, notArchive}, std::pair{archive.size() / 2, std::string(UdtText::kCantRead)},
                              std::pair{archive.size() - 1, std::string(UdtText::kCantRead)}}) {
        CPieceSource source(archive, cut);
        CUdtExtractor extractor({tmp / "out"});
        EXPECT_EQ(0, extractor.Stage(source, "a.udt")) << cut;
        EXPECT_EQ(error, extractor.GetError()) << cut;
        // A commit after a failed Stage has nothing to install.
        EXPECT_EQ(0, extractor.CommitStaged());
        EXPECT_EQ(before, Snapshot(tmp / "out")) << cut;
    }
    CPieceSource source(archive);
    CUdtExtractor::Options options{tmp / "out"};
    // keep.txt's 3 bytes and a.txt's 300000 reach this bound exactly, so b.txt is the first entry
    // past it and the one named in the report.
    options.maxTotalSize = 300003;
    CUdtExtractor bounded(options);
    EXPECT_EQ(0, bounded.Stage(source, "a.udt"));
    EXPECT_EQ(UdtText::kTooLarge, bounded.GetError());
    EXPECT_EQ("b.txt", bounded.GetErrorEntry());
    EXPECT_EQ(before, Snapshot(tmp / "out"));
}

TEST(UdtCraftedTest, CanceledRunChangesNothing) {
    CTempFolder tmp;
    std::filesystem::create_directories(tmp / "out");
    ASSERT_TRUE(WriteFile(tmp / "a.udt", Archive({File("a.txt", "a"), File("b.txt", TextData(1, 5000000), 4)})));
    // Already set when the run starts, so no file may appear at all. Declared before the
    // extractor, which is given its address, and so outlives it.
    std::atomic<bool> cancel{true};
    CUdtExtractor extractor({tmp / "out", &cancel});
    EXPECT_EQ(0, extractor.Extract(tmp / "a.udt", UDT_MODE_EXTRACT));
    EXPECT_EQ(UdtText::kCanceled, extractor.GetError());
    EXPECT_TRUE(Snapshot(tmp / "out").empty());
}

TEST(UdtCraftedTest, MissingArchive) {
    CTempFolder tmp;
    // The plain functions answer 0 for a file that does not exist, the same value as for a failed
    // extraction.
    EXPECT_EQ(0, IsUdtArchive((tmp / "none.udt").c_str()));
    EXPECT_EQ(0, ExtractUdtArchive((tmp / "none.udt").c_str(), UDT_MODE_EXTRACT));
}

TEST(UdtCraftedTest, PaddedMusicArchive) {
    CTempFolder tmp;
    std::filesystem::create_directories(tmp / "out");
    std::string a = Archive({File("Music/readme.txt", "music")});
    ASSERT_TRUE(UdtMake::PadArchive(&a, 65536));
    // The archive is already longer than 100 bytes, so padding to that size is refused; the size
    // check below shows that the refusal left the 65536 bytes alone.
    EXPECT_FALSE(UdtMake::PadArchive(&a, 100));
    ASSERT_EQ(65536u, a.size());
    ASSERT_TRUE(WriteFile(tmp / "Music.dll", a));
    CUdtExtractor extractor({tmp / "out"});
    // Neither the padding nor the .dll ending keeps the archive from being read.
    EXPECT_EQ(1, extractor.Extract(tmp / "Music.dll", UDT_MODE_EXTRACT));
    EXPECT_EQ("music", ReadFile(tmp / "out/Music/readme.txt"));
}

}  // namespace
