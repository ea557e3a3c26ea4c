// The patch worker end to end against a real HTTP server on loopback.
#include <gtest/gtest.h>
#include <ostream>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include "LauncherTestSupport.h"
#include "Platform/Audio.h"
#include "Platform/Window.h"
#include "Settings.h"
#include "launcher/LauncherMessages.h"
#include "launcher/PatchList.h"
#include "launcher/PatchWorker.h"
#include "tools/udt/UdtWriter.h"

using namespace LauncherTest;

namespace {

// The length SetUp pads Music.dll to and Config tells the worker to expect. The two must agree: a
// music archive of another length ends the run in failure, as the MusicOfAnotherLength case shows.
constexpr long long kMusicSize = 8192;
// Upper bound for one run in RunToEnd, so that a worker that hangs shows up as a failed
// expectation. It has to stay above the time the slowest paced download in these tests takes.
constexpr DWORD kRunBoundMs = 30000;

using Files = std::vector<std::pair<std::string, std::string>>;

// Builds an archive in memory with the entries in the order given, all packed with the same
// method. The result is the complete file, so its size() is what a list line has to state.
std::string MakeArchive(const Files& files, int method = 4) {
    UdtMake::CUdtWriter w;
    for (const auto& [name, data] : files) {
        UdtMake::Entry e;
        e.name = name;
        e.data = data;
        e.method = method;
        e.crc = ZlibCrc32(data);  // not the launcher's own reckoning
        w.Add(e);
    }
    return w.Finish();
}

// The exact bytes expected in Version.dat: the decimal digits, then NULs up to kVersionRecordSize.
// Record(7) is '7' followed by NULs only, so comparing it with the whole file also checks the
// length and the padding.
std::string Record(long long version) {
    std::string r = std::to_string(version);
    r.resize(kVersionRecordSize, '\0');
    return r;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    // The length test has to come first: the sizes are unsigned, so for a string shorter than the
    // tail the subtraction would wrap round to a huge position.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Fixture with an installation folder, a served folder and a running server for each test. Its
// members are public because the set-up functions in FailureCases are free lambdas that reach them
// through a reference. No Version.dat is created here; a test that needs a recorded version calls
// SetVersion.
class PatchWorkerTest : public ::testing::Test {
public:
    // Builds the smallest installation a run can succeed in: two sounds and a music archive of the
    // expected length. A failed ASSERT here makes gtest skip the test body, so tests can rely on
    // the server being up.
    void SetUp() override {
        std::filesystem::create_directories(m_install);
        std::filesystem::create_directories(m_served);
        ASSERT_TRUE(WriteFile(m_install + "/sound/notify.wav", SilentWav()));
        ASSERT_TRUE(WriteFile(m_install + "/sound/button.wav", SilentWav()));
        std::string music = MakeArchive({{"Music/readme.txt", "music"}}, 0);
        ASSERT_TRUE(UdtMake::PadArchive(&music, kMusicSize));
        ASSERT_TRUE(WriteFile(m_install + "/Music.dll", music));
        // The server's work folder lies outside the installation, so its files cannot appear among
        // the Leftovers. Its output is shown when it does not start.
        ASSERT_TRUE(m_server.Start(m_served, m_tmp / "server")) << ReadFile(m_tmp / "server/server.out");
    }

    // The ASSERT works only because the function returns void, and on failure it leaves just this
    // helper, not the calling test.
    void Serve(const std::string& name, const std::string& bytes) { ASSERT_TRUE(WriteFile(m_served + "/" + name, bytes)); }
    // Serves the archive as "<version>.patch" and gives its list line.
    std::string ServePatch(int version, const Files& files) {
        std::string a = MakeArchive(files);
        Serve(std::to_string(version) + ".patch", a);
        // The line states the real archive size, for example "6 140\n" for 140 bytes. Nothing is
        // added to patch1.txt here: the caller joins the lines and serves the list itself.
        return std::to_string(version) + " " + std::to_string(a.size()) + "\n";
    }
    void SetVersion(long long v) { ASSERT_TRUE(WriteFile(m_install + "/Version.dat", Record(v))); }
    // Returns the raw bytes, padding included, so it is to be compared with Record() and not with
    // a plain number.
    std::string Version() const { return ReadFile(m_install + "/Version.dat"); }

    // Settings for a quick run against this fixture's server. Tests change the returned copy
    // before they construct the worker. The server must have been started, since its port is part
    // of the address.
    CPatchWorker::Config Config() const {
        CPatchWorker::Config c;
        c.baseUrl = m_server.BaseUrl();
        c.installFolder = m_install;
        // The worker waits after its reports; a short wait keeps runs with several reports fast.
        c.reportWaitMs = 10;
        c.musicDllSize = kMusicSize;
        return c;
    }
    // Runs a worker to its end.
    CPatchStatus RunToEnd(CPatchWorker& worker) {
        // These are EXPECTs because gtest's ASSERT macros cannot be used in a function that
        // returns a value. The status is read only after the wait, so it is the final one.
        EXPECT_TRUE(worker.Start());
        EXPECT_TRUE(worker.WaitForEnd(kRunBoundMs));
        EXPECT_FALSE(worker.IsRunning());
        return worker.GetStatus();
    }
    // Downloads and temporaries of the worker left in the installation.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> out;
        // Looks at the top level of the installation only; names inside subfolders such as Data
        // are not examined.
        for (const auto& e : std::filesystem::directory_iterator(m_install)) {
            std::string n = e.path().filename().string();
            // The rfind with position 0 is a prefix test: it matches the staging folder's ".udt-"
            // name only at the start. ".tmp" is accepted anywhere in the name, since a suffix may
            // follow it.
            if (EndsWith(n, ".patch") || EndsWith(n, ".part") || n.rfind(".udt-", 0) == 0 ||
                n.find(".tmp") != std::string::npos)
                out.push_back(n);
        }
        return out;
    }

    // Must stay the first member: the two paths below are initialised from it in declaration
    // order. Destruction runs in reverse, so the server goes before the folder it serves from.
    CTempFolder m_tmp;
    std::string m_install = m_tmp / "install";
    std::string m_served = m_tmp / "served";
    CUpdateServer m_server;
};

TEST_F(PatchWorkerTest, AppliesNewerVersionsInOrder) {
    SetVersion(5);
    // Version 5 is already installed and no 5.patch is served. The request list below proves that
    // the worker passes over this line without asking for the file.
    std::string list = "5 100\n";
    list += ServePatch(6, {{"a.txt", "six"}, {"Data/b.txt", TextData(1, 30000)}});
    list += ServePatch(7, {{"a.txt", "seven"}});
    Serve("patch1.txt", list);
    CPatchWorker worker(Config());
    CPatchStatus s = RunToEnd(worker);

    EXPECT_TRUE(s.m_bSucceeded);
    EXPECT_EQ(BUTTON_NORMAL, s.m_nStartState);
    EXPECT_EQ(BUTTON_NORMAL, s.m_nSetupState);
    EXPECT_EQ(BUTTON_NORMAL, s.m_nCancelState);
    // Both archives carry a.txt; the later version's contents must win, which shows that 7 was
    // installed after 6.
    EXPECT_EQ("seven", ReadFile(m_install + "/a.txt"));
    EXPECT_TRUE(TextData(1, 30000) == ReadFile(m_install + "/Data/b.txt"));
    EXPECT_EQ("music", ReadFile(m_install + "/Music/readme.txt"));
    EXPECT_EQ(Record(7), Version());
    EXPECT_EQ((std::vector<std::string>{"/update/patch1.txt", "/update/6.patch", "/update/7.patch"}), m_server.Requests());
    EXPECT_TRUE(Leftovers().empty());

    int64_t s6 = static_cast<int64_t>(ReadFile(m_served + "/6.patch").size());
    int64_t s7 = static_cast<int64_t>(ReadFile(m_served + "/7.patch").size());
    // The position of the total bar counts the bytes of the list as well, while its maximum is the
    // sum of the archives to apply. At the end the position therefore passes the maximum by
    // list.size().
    int64_t received = s6 + s7 + static_cast<int64_t>(list.size());
    EXPECT_EQ(s6 + s7, s.m_totalBar.m_nMax);
    EXPECT_EQ(received, s.m_totalBar.m_nPos);
    // The file bar is left at the last archive, so both its ends equal the size of 7.patch.
    EXPECT_EQ(s7, s.m_fileBar.m_nMax);
    EXPECT_EQ(s7, s.m_fileBar.m_nPos);
    // The kb figures are whole thousands, rounded down: 12999 bytes would read 12kb. The first
    // figure includes the list, the second does not.
    EXPECT_EQ("2/2 ( " + std::to_string(received / 1000) + "kb / " + std::to_string((s6 + s7) / 1000) + "kb )",
              s.m_strStatus2);
    EXPECT_EQ(PatchText::kCompleted, s.m_strStatus1);
    // One extracting report for each applied archive and none for the music archive. The
    // comparison is of the whole sequence, so an added report anywhere in a normal run breaks it.
    EXPECT_EQ((std::vector<std::string>{PatchText::kConnecting, PatchText::kExtracting, PatchText::kExtracting,
                                        PatchText::kCompleted}),
              worker.GetReports());
    EXPECT_TRUE(EndsWith(Platform::LastPlayedSound(), "sound/notify.wav")) << Platform::LastPlayedSound();
}

// A missing Version.dat counts as version 1: 1.patch is served and listed but must not be
// requested, and only 2.patch is applied. The record is created on the way and ends at 2.
TEST_F(PatchWorkerTest, WithoutVersionRecordStartsAtOne) {
    std::string list = ServePatch(1, {{"one.txt", "1"}}) + ServePatch(2, {{"two.txt", "2"}});
    list.pop_back();  // no line break at the end
    Serve("patch1.txt", list);
    CPatchWorker worker(Config());
    CPatchStatus s = RunToEnd(worker);
    EXPECT_TRUE(s.m_bSucceeded);
    EXPECT_EQ(Record(2), Version());
    EXPECT_FALSE(Exists(m_install + "/one.txt"));
    EXPECT_EQ("2", ReadFile(m_install + "/two.txt"));
    EXPECT_EQ((std::vector<std::string>{"/update/patch1.txt", "/update/2.patch"}), m_server.Requests());
    // Index 0 is the connecting report; creating the record is reported directly after it.
    EXPECT_EQ(PatchText::kCreateVersion, worker.GetReports().at(1));
}

// A list that exists but has no entries is a success with nothing to download, unlike a list the
// server does not have, which fails in the ListMissing case. The music is still unpacked and the
// version stays.
TEST_F(PatchWorkerTest, EmptyListStillExtractsMusic) {
    SetVersion(3);
    Serve("patch1.txt", "");
    CPatchWorker worker(Config());
    CPatchStatus s = RunToEnd(worker);
    EXPECT_TRUE(s.m_bSucceeded);
    EXPECT_EQ(Record(3), Version());
    EXPECT_EQ("music", ReadFile(m_install + "/Music/readme.txt"));
    EXPECT_EQ(0, s.m_totalBar.m_nMax);
}

TEST_F(PatchWorkerTest, InstallationMusicArchivePassesTheDefaultCheck) {
    // VD_STAGE names the folder that holds the real Music.dll. Without it the test fails instead
    // of being skipped.
    const char* stage = std::getenv("VD_STAGE");
    ASSERT_NE(nullptr, stage);
    std::string music = ReadFile(std::string(stage) + "/Music.dll");
    ASSERT_FALSE(music.empty());
    ASSERT_TRUE(WriteFile(m_install + "/Music.dll", music));
    SetVersion(1);
    // The only listed version equals the recorded one, so nothing is downloaded. The run then
    // depends on the music archive alone.
    Serve("patch1.txt", "1 10\n");
    CPatchWorker::Config c = Config();
    // Replaces the fixture's small size, so that the worker applies its default length check to
    // the installation's own archive.
    c.musicDllSize = -1;
    CPatchWorker worker(c);
    EXPECT_TRUE(RunToEnd(worker).m_bSucceeded) << worker.GetReports().back();
}

// One way for a run to fail. The test first records version 5, then calls setUp to arrange the
// server and the installation, runs the worker and compares the outcome. A negative version means
// the record is not compared.
struct FailureCase {
    const char* label;
    std::function<void(PatchWorkerTest&)> setUp;
    std::vector<std::string> lastReports;  // the reports that end the run, "Update has failed. " last
    long long version;                     // recorded afterwards
};
// Found by gtest through the parameter's type, so messages show the label instead of the raw bytes
// of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }


// WithParamInterface adds the parameter to a fixture that already derives from testing::Test, so
// the cases share the installation and server of PatchWorkerTest.
class PatchFailureTest : public PatchWorkerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PatchFailureTest, FailsAndKeepsTheInstallation) {
    SetVersion(5);
    // Runs after SetVersion, because a case may replace the version record, as
    // VersionRecordUnwritable does.
    GetParam().setUp(*this);
    CPatchWorker worker(Config());
    CPatchStatus s = RunToEnd(worker);
    EXPECT_FALSE(s.m_bSucceeded);
    EXPECT_EQ(BUTTON_DISABLED, s.m_nStartState);
    EXPECT_EQ(BUTTON_DISABLED, s.m_nSetupState);
    std::vector<std::string> reports = worker.GetReports();
    const auto& want = GetParam().lastReports;
    // Must be an ASSERT: with fewer reports than wanted, the iterator arithmetic on the next line
    // would reach before the beginning.
    ASSERT_GE(reports.size(), want.size());
    // Only the tail is compared, so a case lists the reports from the failure on and can leave out
    // the connecting report before them.
    EXPECT_EQ(want, std::vector<std::string>(reports.end() - static_cast<long>(want.size()), reports.end()));
    EXPECT_EQ(PatchText::kFailed, s.m_strStatus1);
    if (GetParam().version >= 0) {
        EXPECT_EQ(Record(GetParam().version), Version());
    }
    // By convention the cases use the name bad.txt for a file whose archive must not be installed,
    // so one check serves them all. A new case should keep to that name.
    EXPECT_FALSE(Exists(m_install + "/bad.txt"));
    // front() is evaluated only when the expectation fails, that is, when there is at least one
    // leftover.
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

// Builds the table of failing runs, roughly in the order a run proceeds: list, archives, music,
// version record. A case about the music serves an empty list so that the run gets that far
// without a download.
std::vector<FailureCase> FailureCases() {
    using T = PatchWorkerTest;
    const std::string failed = PatchText::kFailed;
    std::vector<FailureCase> c;
    c.push_back({"ListMissing", [](T&) {}, {PatchText::kCannotConnect, failed}, 5});
    // The list is really there, but the answer is a 302. Any status that is not a plain success
    // counts as no list at all, whatever the body holds.
    c.push_back({"ListRefused",
                 [](T& t) {
                     t.Serve("patch1.txt", "6 10\n");
                     t.m_server.SetRules(R"({"patch1.txt": {"status": 302}})");
                 },
                 {PatchText::kCannotConnect, failed}, 5});
    // The first line is valid, yet the list is refused as a whole. Had the worker started on
    // version 6, the run would have ended in a transfer failure, since no 6.patch is served.
    c.push_back({"ListNotIntegers", [](T& t) { t.Serve("patch1.txt", "6 100\n7 abc\n"); },
                 {PatchText::kIncorrectList, failed}, 5});
    c.push_back({"ListUnmatched", [](T& t) { t.Serve("patch1.txt", "6 100\n7\n"); },
                 {PatchText::kMatchingFailed, failed}, 5});
    // Each size is the largest signed 64-bit value and valid by itself; only their sum overflows.
    // The list has to be refused before any bar maximum is computed from it.
    c.push_back({"HugeSizes",
                 [](T& t) { t.Serve("patch1.txt", "6 9223372036854775807\n7 9223372036854775807\n"); },
                 {PatchText::kIncorrectList, failed}, 5});
    // Twenty digits, more than 64 bits can hold, so the single number already fails to parse.
    c.push_back({"SizeNoNumberHolds", [](T& t) { t.Serve("patch1.txt", "6 99999999999999999999\n"); },
                 {PatchText::kIncorrectList, failed}, 5});
    c.push_back({"ArchiveMissing", [](T& t) { t.Serve("patch1.txt", "6 100\n"); },
                 {PatchText::kTransferFailed, failed}, 5});
    // The archive is sound and its size is right; the status 500 alone must stop it from being
    // installed.
    c.push_back({"ArchiveRefused",
                 [](T& t) {
                     auto& f = t;
                     f.Serve("patch1.txt", f.ServePatch(6, {{"bad.txt", "x"}}));
                     f.m_server.SetRules(R"({"6.patch": {"status": 500}})");
                 },
                 {PatchText::kTransferFailed, failed}, 5});
    // Version 6 is applied and recorded before 7.patch breaks off. The expected version is
    // therefore 6: a later failure does not undo an archive that was completed earlier.
    c.push_back({"ShortDownload",
                 [](T& t) {
                     auto& f = t;
                     std::string list = f.ServePatch(6, {{"six.txt", "6"}});
                     list += f.ServePatch(7, {{"bad.txt", TextData(2, 50000)}});
                     f.Serve("patch1.txt", list);
                     f.m_server.SetRules(R"({"7.patch": {"truncate": 1000}})");
                 },
                 {PatchText::kIncorrectSize, PatchText::kTransferFailed, failed}, 6});
    c.push_back({"WrongSize",
                 [](T& t) {
                     auto& f = t;
                     std::string line = f.ServePatch(6, {{"bad.txt", "x"}});
                     // substr(2) skips "6 ", and stoll stops at the line break. A line "6 140\n"
                     // becomes "6 150\n": the server sends the whole archive, but it is 10 bytes
                     // short of what the list states.
                     f.Serve("patch1.txt", "6 " + std::to_string(std::stoll(line.substr(2)) + 10) + "\n");
                 },
                 {PatchText::kIncorrectSize, PatchText::kTransferFailed, failed}, 5});
    // Whole entries have arrived, and are decoded, before the download breaks off.
    c.push_back({"CutOffAfterWholeEntries",
                 [](T& t) {
                     auto& f = t;
                     // The random entry hardly shrinks, so it fills the end of the archive. If the
                     // two texts pack to 100000 bytes together, the file is about 200000 long and
                     // breaks off at 150000, inside last.bin, with both texts complete.
                     std::string line = f.ServePatch(6, {{"bad.txt", TextData(6, 200000)}, {"Data/more.txt", TextData(7, 200000)},
                                                         {"last.bin", RandomData(8, 100000)}});
                     f.Serve("patch1.txt", line);
                     long long size = std::stoll(line.substr(2));
                     // The raw string ends in the middle of the JSON object; the number and the
                     // two closing braces are appended to it.
                     f.m_server.SetRules(R"({"6.patch": {"rate": 2000000, "truncate": )" + std::to_string(size * 3 / 4) + "}}");
                 },
                 {PatchText::kIncorrectSize, PatchText::kTransferFailed, failed}, 5});
    // The last entry is damaged: found while the archive arrives, reported after the download.
    c.push_back({"DamagedWhileArriving",
                 [](T& t) {
                     auto& f = t;
                     UdtMake::CUdtWriter w;
                     UdtMake::Entry good{"bad.txt", RandomData(9, 300000)}, more{"Data/more.txt", TextData(10, 300000)},
                         bad{"last.txt", "damaged"};
                     good.crc = ZlibCrc32(good.data);
                     more.crc = ZlibCrc32(more.data);
                     // A checksum that does not match the data. The archive is otherwise well
                     // formed and its listed size is right, so the run can fail only when this
                     // entry's contents are checked.
                     bad.crc = 1;
                     w.Add(good);
                     w.Add(more);
                     w.Add(bad);
                     std::string a = w.Finish();
                     f.Serve("6.patch", a);
                     f.Serve("patch1.txt", "6 " + std::to_string(a.size()) + "\n");
                     f.m_server.SetRules(R"({"6.patch": {"rate": 2000000}})");
                 },
                 {PatchText::kExtracting, PatchText::kExtractFailed, failed}, 5});
    // The same damage in a tiny archive sent at full speed, so the outcome does not depend on how
    // download and decoding interleave. The intact first entry does not make the archive count as
    // applied.
    c.push_back({"DamagedArchive",
                 [](T& t) {
                     auto& f = t;
                     UdtMake::CUdtWriter w;
                     UdtMake::Entry good{"good.txt", "fine"}, bad{"bad.txt", "damaged"};
                     bad.crc = 1;
                     w.Add(good);
                     w.Add(bad);
                     std::string a = w.Finish();
                     f.Serve("6.patch", a);
                     f.Serve("patch1.txt", "6 " + std::to_string(a.size()) + "\n");
                 },
                 {PatchText::kExtracting, PatchText::kExtractFailed, failed}, 5});
    c.push_back({"NotAnArchive",
                 [](T& t) {
                     auto& f = t;
                     // 35 bytes, listed as "6 35". Because the size agrees, the page passes the
                     // size check and has to be recognised as no archive by its contents.
                     std::string page = "<html><body>Not Found</body></html>";
                     f.Serve("6.patch", page);
                     f.Serve("patch1.txt", "6 " + std::to_string(page.size()) + "\n");
                 },
                 {PatchText::kExtracting, PatchText::kNotArchive, failed}, 5});
    c.push_back({"MusicMissing",
                 [](T& t) {
                     auto& f = t;
                     f.Serve("patch1.txt", "");
                     std::filesystem::remove(f.m_install + "/Music.dll");
                 },
                 {PatchText::kCannotOpen, failed}, 5});
    // A valid archive, but not padded to kMusicSize, so the length check refuses it. No report of
    // its own explains this: the failure follows the connecting report directly.
    c.push_back({"MusicOfAnotherLength",
                 [](T& t) {
                     auto& f = t;
                     f.Serve("patch1.txt", "");
                     WriteFile(f.m_install + "/Music.dll", MakeArchive({{"bad.txt", "m"}}));
                 },
                 {PatchText::kConnecting, failed}, 5});
    c.push_back({"MusicNotAnArchive",
                 [](T& t) {
                     auto& f = t;
                     f.Serve("patch1.txt", "");
                     // Exactly the expected length, which gets the file past the length check and
                     // leaves the format to be the reason for the failure.
                     WriteFile(f.m_install + "/Music.dll", std::string(kMusicSize, 'm'));
                 },
                 {PatchText::kNotArchive, failed}, 5});
    c.push_back({"MusicDamaged",
                 [](T& t) {
                     auto& f = t;
                     f.Serve("patch1.txt", "");
                     UdtMake::CUdtWriter w;
                     UdtMake::Entry bad{"bad.txt", "damaged"};
                     bad.crc = 7;
                     w.Add(bad);
                     std::string a = w.Finish();
                     // Padding after Finish gives the archive the expected length, so the wrong
                     // checksum is the only thing that can stop it.
                     UdtMake::PadArchive(&a, kMusicSize);
                     WriteFile(f.m_install + "/Music.dll", a);
                 },
                 {PatchText::kExtractFailed, failed}, 5});
    // A folder takes the name Version.dat, so no version can be read and no record created. No
    // list is served either: the run has to fail on the record before it asks for one. The version
    // is -1 because there is no file to compare.
    c.push_back({"VersionRecordUnwritable",
                 [](T& t) {
                     auto& f = t;
                     std::filesystem::remove(f.m_install + "/Version.dat");
                     WriteFile(f.m_install + "/Version.dat/inside", "a folder in the record's place");
                 },
                 {PatchText::kCreateVersion, PatchText::kCreateVersionFailed, failed}, -1});
    return c;
}

// gtest builds the test names from the labels, so these must be unique and consist of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Runs, PatchFailureTest, ::testing::ValuesIn(FailureCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// An archive longer than its entry says: no more than the entry's size is taken in, however the server
// announces it.
TEST_F(PatchWorkerTest, AnArchiveIsCutOffWhereItsListedSizeEnds) {
    const std::string failed = PatchText::kFailed;
    // Four MiB against a listed size of 10, so an unbounded read would be plain to see in the
    // bars.
    Serve("6.patch", RandomData(4, 4 << 20));
    // The rules differ only in the length: the server's usual one, null, and a number too large
    // for 64 bits. The limit must come from the list in all three.
    for (const char* rules : {"{}", R"({"6.patch": {"length": null}})",
                              R"({"6.patch": {"length": "99999999999999999999999"}})"}) {
        SCOPED_TRACE(rules);
        SetVersion(5);
        const std::string list = "6 10\n";
        Serve("patch1.txt", list);
        m_server.SetRules(rules);
        CPatchWorker worker(Config());
        CPatchStatus s = RunToEnd(worker);
        EXPECT_FALSE(s.m_bSucceeded);
        std::vector<std::string> reports = worker.GetReports();
        ASSERT_GE(reports.size(), 3u);
        EXPECT_EQ((std::vector<std::string>{PatchText::kIncorrectSize, PatchText::kTransferFailed, failed}),
                  std::vector<std::string>(reports.end() - 3, reports.end()));
        EXPECT_LE(s.m_fileBar.m_nPos, 10);
        // The list is 5 bytes long, so the total may reach 15 at most.
        EXPECT_LE(s.m_totalBar.m_nPos, static_cast<int64_t>(list.size()) + 10);
        EXPECT_EQ(Record(5), Version());
        EXPECT_TRUE(Leftovers().empty());
    }
}

// The version list has no size of its own: it is read up to a fixed bound and not past it.
TEST_F(PatchWorkerTest, TheVersionListIsReadUpToItsBound) {
    // The last size that is accepted and the first that is not.
    for (int64_t size : {kMaxVersionListBytes, kMaxVersionListBytes + 1}) {
        SCOPED_TRACE(size);
        SetVersion(5);
        std::string list = "5 100\n";
        // Blanks are separators to the list parser, so the padding changes the length and not the
        // entries. With version 5 recorded there is nothing to download, and the outcome depends
        // on the length alone.
        list.resize(static_cast<size_t>(size), ' ');
        Serve("patch1.txt", list);
        CPatchWorker worker(Config());
        CPatchStatus s = RunToEnd(worker);
        bool fits = size <= kMaxVersionListBytes;
        EXPECT_EQ(fits, s.m_bSucceeded);
        // Index 1 follows the connecting report. A list past the bound is treated like one that
        // could not be fetched, not like a malformed one.
        EXPECT_EQ(fits ? PatchText::kCompleted : PatchText::kCannotConnect, worker.GetReports().at(1));
        EXPECT_TRUE(Leftovers().empty());
    }
}

// A server that keeps the connection but stops sending, or sends too slowly to be serving, fails the
// transfer instead of holding the run.
TEST_F(PatchWorkerTest, AStalledServerFailsTheTransfer) {
    const std::string failed = PatchText::kFailed;
    for (const char* rules : {R"({"6.patch": {"stall": 100}})", R"({"6.patch": {"rate": 50}})"}) {
        SCOPED_TRACE(rules);
        SetVersion(5);
        // Random data does not compress, so well over a thousand bytes remain to be sent when the
        // server stalls or crawls.
        Serve("patch1.txt", ServePatch(6, {{"bad.txt", RandomData(5, 1500)}}));
        m_server.SetRules(rules);
        CPatchWorker::Config c = Config();
        // Shortened to keep the test quick. The second rule keeps sending a little, so a check for
        // complete silence alone would not end that transfer.
        c.http.stallTimeoutMs = 1000;
        CPatchWorker worker(c);
        auto start = std::chrono::steady_clock::now();
        CPatchStatus s = RunToEnd(worker);
        // Tighter than kRunBoundMs: a run that ends, but only after a long wait, fails as well.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
        EXPECT_FALSE(s.m_bSucceeded);
        std::vector<std::string> reports = worker.GetReports();
        ASSERT_GE(reports.size(), 2u);
        EXPECT_EQ((std::vector<std::string>{PatchText::kTransferFailed, failed}),
                  std::vector<std::string>(reports.end() - 2, reports.end()));
        EXPECT_FALSE(Exists(m_install + "/bad.txt"));
        EXPECT_TRUE(Leftovers().empty());
    }
}

// The archive is decoded while it downloads (its staging folder is there before the download ends), but
// nothing of it is installed before the download has ended whole and the extraction has been reported.
TEST_F(PatchWorkerTest, ExtractionOverlapsTheDownloadButInstallsAfterIt) {
    SetVersion(5);
    Files files;
    // Six incompressible files of 100000 bytes make an archive of at least 600000. At the limited
    // rate it arrives slowly enough for the polling loop to see many intermediate states.
    for (int i = 0; i < 6; ++i) files.push_back({"Data/part" + std::to_string(i) + ".bin", RandomData(40 + i, 100000)});
    Serve("patch1.txt", ServePatch(6, files));
    m_server.SetRules(R"({"6.patch": {"rate": 400000}})");
    auto staging = [this] {
        for (const auto& e : std::filesystem::directory_iterator(m_install))
            if (e.path().filename().string().rfind(".udt-", 0) == 0) return true;
        return false;
    };
    CPatchWorker worker(Config());
    ASSERT_TRUE(worker.Start());
    bool stagedWhileDownloading = false, installedWhileDownloading = false, reportedWhileDownloading = false;
    while (worker.IsRunning()) {
        // The signs are sampled before the status on purpose. With the status read first, the
        // download could end in between, and a proper installation would be counted as one made
        // too early.
        bool staged = staging();
        bool installed = Exists(m_install + "/Data/part0.bin") || Record(5) != Version();
        std::vector<std::string> reports = worker.GetReports();
        bool reported = std::count(reports.begin(), reports.end(), PatchText::kExtracting) > 0;
        // The bar only grows, so what was seen above was seen during the download.
        CPatchStatus s = worker.GetStatus();
        // The maximum is 0 until the archive's size is set, so that phase does not count as
        // downloading. Once position equals maximum, installing is allowed and the samples are
        // ignored.
        if (s.m_fileBar.m_nMax > 0 && s.m_fileBar.m_nPos < s.m_fileBar.m_nMax) {
            // The flags only accumulate: one sighting in any round is enough.
            stagedWhileDownloading |= staged;
            installedWhileDownloading |= installed;
            reportedWhileDownloading |= reported;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    CPatchStatus s = worker.GetStatus();
    EXPECT_TRUE(s.m_bSucceeded);
    // This expects a sighting while the other two flags expect none. It also proves that the loop
    // really sampled during the download, without which the other two would hold trivially.
    EXPECT_TRUE(stagedWhileDownloading);
    EXPECT_FALSE(installedWhileDownloading);
    EXPECT_FALSE(reportedWhileDownloading);
    for (const auto& [name, data] : files) EXPECT_TRUE(ReadFile(m_install + "/" + name) == data) << name;
    EXPECT_EQ(Record(6), Version());
    EXPECT_EQ((std::vector<std::string>{PatchText::kConnecting, PatchText::kExtracting, PatchText::kCompleted}),
              worker.GetReports());
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(PatchWorkerTest, CancelDuringDownload) {
    SetVersion(5);
    Serve("patch1.txt", ServePatch(6, {{"bad.txt", RandomData(3, 400000)}}));
    // Slow enough for 400000 incompressible bytes that the cancel falls inside the download.
    m_server.SetRules(R"({"6.patch": {"rate": 40000}})");
    CPatchWorker worker(Config());
    ASSERT_TRUE(worker.Start());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits for the first bytes of the archive, so that the cancel meets a transfer under way. The
    // deadline keeps a dead transfer from looping forever, and the ASSERT below tells the two
    // exits apart.
    while (worker.GetStatus().m_fileBar.m_nPos == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(worker.GetStatus().m_fileBar.m_nPos, 0);
    worker.Cancel();
    // No wait in between: the worker must have ended by the time Cancel returns.
    EXPECT_FALSE(worker.IsRunning());
    CPatchStatus s = worker.GetStatus();
    EXPECT_EQ(PatchText::kCanceled, s.m_strStatus1);
    EXPECT_FALSE(s.m_bSucceeded);
    // Shows that the download was really interrupted and had not just finished.
    EXPECT_LT(s.m_fileBar.m_nPos, s.m_fileBar.m_nMax);
    EXPECT_EQ(Record(5), Version());
    EXPECT_FALSE(Exists(m_install + "/bad.txt"));
    EXPECT_TRUE(Leftovers().empty());
    // A cancelled run leaves the button sound as the last one played, where a completed run leaves
    // notify.wav.
    EXPECT_TRUE(EndsWith(Platform::LastPlayedSound(), "sound/button.wav")) << Platform::LastPlayedSound();
}

TEST_F(PatchWorkerTest, StopEndsAWaitingWorker) {
    Serve("patch1.txt", "");
    CPatchWorker::Config c = Config();
    // Ten minutes.
    c.reportWaitMs = 600000;  // the first report's wait would outlast the test
    CPatchWorker worker(c);
    ASSERT_TRUE(worker.Start());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Without a version record, the second report announces its creation. Once both are there, the
    // worker is inside a report's wait, which is the state Stop has to end.
    while (worker.GetReports().size() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ((std::vector<std::string>{PatchText::kConnecting, PatchText::kCreateVersion}), worker.GetReports());
    // The wait comes between the report and the writing of the record, so a stopped worker must
    // not go on to create the file.
    EXPECT_FALSE(Exists(m_install + "/Version.dat"));
}

LRESULT IgnoringProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Platform::DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(PatchWorkerTest, PostsStatusAndDoneToTheView) {
    // Video has to be up and the class registered before the window can be created; the clean-up
    // at the end runs in the reverse order.
    ASSERT_TRUE(Platform::InitVideo());
    Platform::RegisterClass(Platform::WindowClass{"Patch View", IgnoringProc, 0});
    HWND view = Platform::CreateWindow("Patch View", "view", WS_POPUP, 0, 0, 80, 60);
    ASSERT_NE(nullptr, view);
    SetVersion(5);
    Serve("patch1.txt", ServePatch(6, {{"a.txt", "a"}}));
    CPatchWorker::Config c = Config();
    c.window = view;
    CPatchWorker worker(c);
    // The messages are queued while the worker runs and counted only afterwards, when no more can
    // arrive.
    RunToEnd(worker);
    int status = 0, done = 0;
    MSG m;
    while (Platform::PeekMessage(&m)) {
        if (m.hwnd == view && m.message == WM_PATCH_STATUS) ++status;
        if (m.hwnd == view && m.message == WM_PATCH_DONE) ++done;
    }
    // A lower bound, because the number of status messages depends on how the transfer is divided
    // up. The done message must come exactly once.
    EXPECT_GE(status, 5);
    EXPECT_EQ(1, done);
    Platform::DestroyWindow(view);
    Platform::UnregisterClass("Patch View");
    Platform::ShutdownVideo();
}

// The installation's setting in both forms, each against a server of its scheme.
TEST_F(PatchWorkerTest, PatchesFromEitherFormOfTheUpdateSetting) {
    // The certificate must exist before the second server starts, since that server is given its
    // path.
    ASSERT_TRUE(MakeTestCertificate(m_tmp.Path()));
    // Serves the same folder as the fixture's server, so one Serve call reaches both. It has a
    // work folder of its own.
    CUpdateServer tls;
    ASSERT_TRUE(tls.Start(m_served, m_tmp / "tls-server", true, m_tmp / "cert.pem", m_tmp / "key.pem"))
        << ReadFile(m_tmp / "tls-server/server.out");
    // One round: the setting as the installation would hold it, the certificate file the worker is
    // to accept, and whether the run succeeds.
    struct Form {
        std::string setting;
        std::string caFile;
        bool succeeds;
    };
    const std::string port = std::to_string(m_server.Port()), tlsPort = std::to_string(tls.Port());
    for (const Form& form : {Form{"127.0.0.1:" + port, "", true}, Form{"http://127.0.0.1:" + port + "/", "", true},
                             Form{"https://127.0.0.1:" + tlsPort, m_tmp / "cert.pem", true},
                             Form{"https://127.0.0.1:" + tlsPort, "", false}}) {  // the certificate is checked
        // Every round starts from version 5 without a.txt. Otherwise a successful round would
        // leave version 6 behind, the next would have nothing to download, and the failing one
        // would find the file in place.
        SetVersion(5);
        std::filesystem::remove(m_install + "/a.txt");
        Serve("patch1.txt", ServePatch(6, {{"a.txt", "six"}}));
        CPatchWorker::Config c = Config();
        c.baseUrl = UpdateBaseUrl(form.setting);
        c.http.caFile = form.caFile;
        CPatchWorker worker(c);
        CPatchStatus s = RunToEnd(worker);
        EXPECT_EQ(form.succeeds, s.m_bSucceeded) << form.setting;
        EXPECT_EQ(form.succeeds ? "six" : "", ReadFile(m_install + "/a.txt")) << form.setting;
        EXPECT_EQ(Record(form.succeeds ? 6 : 5), Version()) << form.setting;
        if (!form.succeeds) EXPECT_EQ(PatchText::kCannotConnect, worker.GetReports().at(1)) << form.setting;
    }
    std::vector<std::string> overTls = tls.Requests();
    // One list and one archive, both from the round that was given the certificate. The round
    // without it breaks off before any request reaches the server.
    EXPECT_EQ(2, std::count(overTls.begin(), overTls.end(), "/update/6.patch") +
                     std::count(overTls.begin(), overTls.end(), "/update/patch1.txt"));
}

struct BaseUrlCase {
    const char* setting;
    const char* base;
};

TEST(UpdateBaseUrlTest, HostOrSchemeAndHost) {
    for (const BaseUrlCase& c : {BaseUrlCase{"127.0.0.1:8080", "http://127.0.0.1:8080/update/"},
                                 BaseUrlCase{"patch.example.org", "http://patch.example.org/update/"},
                                 BaseUrlCase{"http://patch.example.org:81", "http://patch.example.org:81/update/"},
                                 BaseUrlCase{"https://patch.example.org", "https://patch.example.org/update/"},
                                 BaseUrlCase{"https://patch.example.org:8443/", "https://patch.example.org:8443/update/"},
                                 BaseUrlCase{"HTTPS://Patch.Example.org", "HTTPS://Patch.Example.org/update/"}})
        EXPECT_EQ(c.base, UpdateBaseUrl(c.setting)) << c.setting;
    // Without an address of its own the worker takes the installation's.
    CPatchWorker worker(CPatchWorker::Config{});
    EXPECT_EQ(UpdateBaseUrl(Settings::kUpdateHost), worker.BaseUrl());
}

TEST(PatchListTest, Parsing) {
    std::vector<CPatchEntry> e;
    // Line feed, CR LF and tab all separate fields, and the last line needs no line break.
    EXPECT_EQ(PatchListResult::Ok, ParsePatchList("5 100\n6 200\r\n7\t300", &e));
    ASSERT_EQ(3u, e.size());
    EXPECT_EQ("7", e[2].m_strVersion);
    EXPECT_EQ(300, e[2].m_nSize);
    // The version is kept both as text and as a number: "007" stays as written and has the value
    // 7. The entries of the previous call are replaced, not added to.
    EXPECT_EQ(PatchListResult::Ok, ParsePatchList("007 5\n", &e));
    EXPECT_EQ("007", e[0].m_strVersion);
    EXPECT_EQ(7, e[0].m_nVersion);
    EXPECT_EQ(PatchListResult::Ok, ParsePatchList(" \n\n ", &e));
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(PatchListResult::NotIntegers, ParsePatchList("5 1x\n", &e));
    EXPECT_EQ(PatchListResult::NotIntegers, ParsePatchList("5 -3\n", &e));
    EXPECT_EQ(PatchListResult::NotIntegers, ParsePatchList("5 99999999999999999999999\n", &e));
    // Sizes that each fit but together pass what a size holds.
    EXPECT_EQ(PatchListResult::NotIntegers, ParsePatchList("5 9223372036854775807\n6 1\n", &e));
    // The sum is 9223372036854775807, the largest value that still fits; one more, as above, is
    // refused.
    EXPECT_EQ(PatchListResult::Ok, ParsePatchList("5 9223372036854775806\n6 1\n", &e));
    // Three fields: the last version has no size, which is told apart from a field that is not a
    // number.
    EXPECT_EQ(PatchListResult::Unmatched, ParsePatchList("5 100 6", &e));
}

TEST(VersionRecordTest, WriteAndRead) {
    CTempFolder tmp;
    // 0 stands for no record; a run then starts from version 1, as WithoutVersionRecordStartsAtOne
    // shows.
    EXPECT_EQ(0, CPatchWorker::ReadVersion(tmp.Path()));
    ASSERT_TRUE(CPatchWorker::WriteVersion(tmp.Path(), 1234));
    EXPECT_EQ(Record(1234), ReadFile(tmp / "Version.dat"));
    EXPECT_EQ(1234, CPatchWorker::ReadVersion(tmp.Path()));
    // A shorter number over a longer one: the record must read "99" and then NULs, with no "34"
    // left over from 1234.
    ASSERT_TRUE(CPatchWorker::WriteVersion(tmp.Path(), 99));
    EXPECT_EQ(Record(99), ReadFile(tmp / "Version.dat"));
    // Reading stops at the end of the first number, so a hand-edited record without padding and
    // with further lines still gives 42.
    WriteFile(tmp / "Version.dat", "42\nnext line 7\n");
    EXPECT_EQ(42, CPatchWorker::ReadVersion(tmp.Path()));
    // A record that does not start with a number reads as 0, the same as a missing one.
    WriteFile(tmp / "Version.dat", "junk");
    EXPECT_EQ(0, CPatchWorker::ReadVersion(tmp.Path()));
}

}  // namespace
