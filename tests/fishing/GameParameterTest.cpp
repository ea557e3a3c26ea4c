// The portal's launch parameters: the list and its block, then the clipboard of an Xvfb of the tests'
// own, written and read back by the client, written and read by xclip, and malformed blocks refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Clipboard.h"
#include "base/GameParameter.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "support/Wait.h"

namespace {

using support::WorkFolder;

// Checks CGameParameter in three layers: its list alone, its block format as plain bytes, and the
// exchange of blocks over an X clipboard. Le32, Le16 and Entry build the expected blocks
// independently of BuildBlock, and one table of damaged blocks serves both the format test and the
// clipboard test. DISPLAY is state of the whole process: the list tests remove it, while the
// clipboard suite points it at its own Xvfb. There a fresh CGameParameter reads what another
// object or xclip has put on the clipboard.
std::string Le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// Holds the low 16 bits only, so Entry can describe texts of up to 65535 bytes.
std::string Le16(uint32_t v) { return std::string{char(v), char(v >> 8)}; }
// The length does not count its own two bytes: "id=1" becomes 04 00 and the four characters.
std::string Entry(const std::string& text) { return Le16(static_cast<uint32_t>(text.size())) + text; }

std::string ValueOf(CGameParameter& parameter, const char* key, int size = 64, BOOL* result = nullptr) {
    std::vector<char> buffer(static_cast<size_t>(size) + 1, 'X');
    const BOOL r = parameter.Get(key, buffer.data(), size);
    if (result) *result = r;
    return r ? std::string(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(size))) : std::string("<none>");
}

// Without a display the clipboard cannot be opened: these tests stay off any X server.
class GameParameterList : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // Copied before unsetenv, after which the pointer from getenv need not be valid.
        m_strDisplay = display ? display : "";
        unsetenv("DISPLAY");
    }
    void TearDown() override {
        if (!m_strDisplay.empty()) setenv("DISPLAY", m_strDisplay.c_str(), 1);
    }
    std::string m_strDisplay;
    WorkFolder m_folder{"vd-parameter"};
};

TEST_F(GameParameterList, SetReplacesTheFirstEntryOfItsKeyAtTheEnd) {
    CGameParameter parameter;
    EXPECT_EQ(parameter.Set("id", "xyz"), 1);
    EXPECT_EQ(parameter.Add("ids=1"), 1);
    EXPECT_EQ(parameter.Add("raw text"), 1);
    // Case does not matter in keys: "ID" replaces "id=xyz", and the next read gives abc.
    EXPECT_EQ(parameter.Set("ID", "abc"), 1);
    EXPECT_EQ(ValueOf(parameter, "id"), "abc");
    EXPECT_EQ(ValueOf(parameter, "Ids"), "1");
    EXPECT_EQ(ValueOf(parameter, "i"), "<none>");  // "ids=1" is not the key i
    // An entry without '=' is stored, but no key finds it.
    EXPECT_EQ(ValueOf(parameter, "raw text"), "<none>");
    EXPECT_EQ(ValueOf(parameter, "missing"), "<none>");
    EXPECT_EQ(parameter.Publish(), 0);  // no display
}

TEST_F(GameParameterList, AValueFillingTheBufferLeavesNoTerminator) {
    CGameParameter parameter;
    parameter.Set("key", "abcd");
    char buffer[6] = {'X', 'X', 'X', 'X', 'X', 'X'};
    ASSERT_EQ(parameter.Get("key", buffer, 4), 1);
    EXPECT_EQ(std::string(buffer, 6), "abcdXX");
    // Copies only abc. The d is left from the call before, so the buffer looks unchanged.
    ASSERT_EQ(parameter.Get("key", buffer, 3), 1);
    EXPECT_EQ(std::string(buffer, 6), "abcdXX");
    // With room to spare, the rest of the six bytes is filled with zeros, over both X.
    ASSERT_EQ(parameter.Get("key", buffer, 6), 1);
    EXPECT_EQ(std::string(buffer, 6), std::string("abcd\0\0", 6));
}

TEST_F(GameParameterList, AnEntryLongerThanItsLengthCanSayIsRefused) {
    CGameParameter parameter;
    // The length field has 16 bits, so 65535 is the longest entry: 2 bytes of "k=" and 65533 of
    // value. One more byte makes 65536 and is refused.
    EXPECT_EQ(parameter.Set("k", std::string(65533, 'v').c_str()), 1);  // 65535 bytes with "k="
    EXPECT_EQ(parameter.Set("k", std::string(65534, 'v').c_str()), 0);
    EXPECT_EQ(parameter.Add(std::string(65536, 'v').c_str()), 0);
    // The refused Set left the earlier value in place. 70000 is more than the value needs, so it
    // comes back whole.
    EXPECT_EQ(ValueOf(parameter, "k", 70000).size(), 65533u);
    EXPECT_EQ(support::LogTexts(m_folder.ErrLog()).size(), 2u);
}

TEST_F(GameParameterList, WithoutAClipboardGetFindsNothing) {
    CGameParameter parameter;
    EXPECT_EQ(ValueOf(parameter, "id"), "<none>");
    EXPECT_EQ(parameter.Clear(), 0);
}

TEST(GameParameterBlock, EntriesGoAsCountThenLengthAndBytes) {
    // 18 bytes: 4 of count, 2 + 6 for "id=xyz", 2 + 2 for "a=" and 2 for the empty entry, which is
    // a bare zero length.
    EXPECT_EQ(CGameParameter::BuildBlock({"id=xyz", "a=", ""}), Le32(3) + Entry("id=xyz") + Entry("a=") + Entry(""));
    EXPECT_EQ(CGameParameter::BuildBlock({}), Le32(0));
    std::list<std::string> entries;
    ASSERT_EQ(CGameParameter::ReadBlock(Le32(2) + Entry("id=xyz") + Entry("k=v"), &entries),
              CGameParameter::BlockRead::WHOLE);
    EXPECT_EQ(entries, (std::list<std::string>{"id=xyz", "k=v"}));
    // No bytes at all count as an empty list, not as damage, and the two entries read before are
    // dropped.
    ASSERT_EQ(CGameParameter::ReadBlock("", &entries), CGameParameter::BlockRead::WHOLE);
    EXPECT_TRUE(entries.empty());
}

// Damaged blocks: only a block without its count is refused whole; otherwise the good entries before the
// first damaged one are kept.
struct MalformedBlock {
    const char* what;
    std::string block;
    // REFUSED when the four bytes of the count are not all there, CUT when damage follows a
    // readable count.
    CGameParameter::BlockRead read;
    // A list that is not empty has to begin with "id=1": the clipboard test looks up "id" and
    // expects "1".
    std::list<std::string> kept;
};
const std::vector<MalformedBlock>& MalformedBlocks() {
    using R = CGameParameter::BlockRead;
    // Texts with zero bytes are given an explicit length, since a plain literal would end at the
    // first zero.
    static const std::vector<MalformedBlock> blocks = {
        {"short count", std::string("\x01\x00\x00", 3), R::REFUSED, {}},
        {"count beyond the entries", Le32(2) + Entry("id=1"), R::CUT, {"id=1"}},
        {"huge count", Le32(0xFFFFFFFF) + Entry("id=1"), R::CUT, {"id=1"}},
        {"half a length", Le32(1) + std::string("\x05", 1), R::CUT, {}},
        {"length beyond the block", Le32(1) + Le16(200) + "id=1", R::CUT, {}},
        {"length beyond the block after a good entry", Le32(2) + Entry("id=1") + Le16(200) + "k=v", R::CUT, {"id=1"}},
        {"bytes after the entries", Le32(1) + Entry("id=1") + "x", R::CUT, {"id=1"}},
        {"NUL inside an entry", Le32(1) + Entry(std::string("id=1\0z", 6)), R::CUT, {}},
        {"NUL inside the second entry", Le32(2) + Entry("id=1") + Entry(std::string("k\0", 2)), R::CUT, {"id=1"}},
    };
    return blocks;
}

TEST(GameParameterBlock, DamagedBlocksKeepTheGoodEntriesBeforeTheDamage) {
    for (const MalformedBlock& m : MalformedBlocks()) {
        SCOPED_TRACE(m.what);
        // Filled beforehand to show that ReadBlock drops old contents even when it refuses the
        // block.
        std::list<std::string> entries{"kept?"};
        EXPECT_EQ(CGameParameter::ReadBlock(m.block, &entries), m.read);
        EXPECT_EQ(entries, m.kept);
    }
}

// An X server of the tests' own on a display it picks, and xclip beside the client.
class ClipboardTest : public ::testing::Test {
protected:
    // Starts one Xvfb for the whole suite. With -displayfd the server picks a free display and
    // writes its number and a newline into the pipe once it is ready, so reading the pipe also
    // waits for the start. An answer of 5 makes DISPLAY ":5". If nothing arrives, s_display stays
    // empty and SetUp skips the tests.
    static void SetUpTestSuite() {
        if (std::string(VD_XVFB).empty()) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        s_xvfb = fork();
        if (s_xvfb == 0) {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            execl(VD_XVFB, VD_XVFB, "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24",
                  static_cast<char*>(nullptr));
            // Reached only if execl failed. _exit leaves without running the exit handlers or
            // flushing the buffers copied from the test process.
            _exit(127);
        }
        // The parent must close its writing end: otherwise a child that dies without an answer
        // would never end the read below.
        close(fds[1]);
        char number[32] = {};
        ssize_t got = 0, n = 0;
        // Reads single bytes up to the newline and stops at 31, leaving room for the closing zero.
        while (got < static_cast<ssize_t>(sizeof number) - 1 && (n = read(fds[0], number + got, 1)) == 1 &&
               number[got] != '\n')
            ++got;
        close(fds[0]);
        number[got] = 0;
        if (got > 0) {
            const char* old = std::getenv("DISPLAY");
            s_oldDisplay = old ? old : "";
            s_display = std::string(":") + number;
            setenv("DISPLAY", s_display.c_str(), 1);
        }
    }
    static void TearDownTestSuite() {
        // Done while the X server still runs, as the clipboard is given up through it.
        Platform::ReleaseClipboard();
        // The check matters: kill with -1 would signal every process the user may signal. waitpid
        // then collects the child so that no zombie remains.
        if (s_xvfb > 0) {
            kill(s_xvfb, SIGTERM);
            waitpid(s_xvfb, nullptr, 0);
            s_xvfb = -1;
        }
        if (s_oldDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", s_oldDisplay.c_str(), 1);
        s_display.clear();
    }
    void SetUp() override {
        if (s_display.empty()) GTEST_SKIP() << "no Xvfb";
        if (std::string(VD_XCLIP).empty()) GTEST_SKIP() << "no xclip";
    }

    // The start of both commands; -t limits xclip to the game's own format.
    static std::string Xclip() { return std::string(VD_XCLIP) + " -selection clipboard -t " + GAME_PARAMETER_FORMAT; }
    // What xclip reads under the format ("" when it reads nothing).
    std::string XclipRead() {
        const std::string out = m_folder / "xclip-out.bin";
        // Removed first, so a failed run cannot hand back the result of an earlier one.
        std::remove(out.c_str());
        if (std::system((Xclip() + " -o >'" + out + "' 2>/dev/null").c_str()) != 0) return "";
        return support::ReadFile(out);
    }
    // xclip takes the clipboard with the block; true once it answers with it. A loaded X server may
    // turn xclip away now and then, so a failed start is tried again.
    bool XclipWrite(const std::string& block) {
        m_folder.Write("xclip-in.bin", block);
        const std::string command = Xclip() + " -i '" + (m_folder / "xclip-in.bin") + "' >/dev/null 2>&1";
        // A zero exit status is not enough: the block also has to be read back unchanged before a
        // test goes on.
        return support::WaitFor([&] { return std::system(command.c_str()) == 0 && XclipRead() == block; },
                                std::chrono::milliseconds(5000));
    }

    static pid_t s_xvfb;
    static std::string s_display, s_oldDisplay;
    WorkFolder m_folder{"vd-clipboard"};
};
pid_t ClipboardTest::s_xvfb = -1;
std::string ClipboardTest::s_display, ClipboardTest::s_oldDisplay;

TEST_F(ClipboardTest, ParametersPublishedAreReadBackByTheClientAndByXclip) {
    {
        CGameParameter parameter;
        parameter.Set("id", "player1");
        parameter.Add("server=3");
        ASSERT_EQ(parameter.Publish(), 1);
        EXPECT_EQ(parameter.Publish(), 1);  // unchanged: nothing to do
        parameter.Set("token", "t0k");
    }  // the destructor publishes the change
    const std::string expected = Le32(3) + Entry("id=player1") + Entry("server=3") + Entry("token=t0k");
    // xclip is a process of its own: under load its first read may come before the X server answers.
    EXPECT_TRUE(support::WaitFor([&] { return XclipRead() == expected; }, std::chrono::milliseconds(3000)));
    EXPECT_EQ(XclipRead(), expected);
    // A new object has no entries of its own, so its values come from the clipboard.
    CGameParameter reader;
    EXPECT_EQ(ValueOf(reader, "ID"), "player1");
    EXPECT_EQ(ValueOf(reader, "token"), "t0k");
    EXPECT_EQ(ValueOf(reader, "server"), "3");

    CGameParameter cleared;
    EXPECT_EQ(cleared.Clear(), 1);
    CGameParameter after;
    EXPECT_EQ(ValueOf(after, "id"), "<none>");  // the empty block
    Platform::ReleaseClipboard();
    // The empty block still has four bytes of count, so an empty read shows that the client has
    // given up the clipboard.
    ASSERT_TRUE(support::WaitFor([&] { return XclipRead().empty(); }, std::chrono::milliseconds(3000)));
    CGameParameter nothing;
    EXPECT_EQ(ValueOf(nothing, "id"), "<none>");  // no owner at all
    EXPECT_EQ(support::LogTexts(m_folder.ErrLog()), std::vector<std::string>{});
}

TEST_F(ClipboardTest, ABlockXclipWritesIsReadByTheClient) {
    // Only the first '=' divides key and value, so "Session=ab=cd" yields "ab=cd".
    ASSERT_TRUE(XclipWrite(Le32(2) + Entry("ID=portal") + Entry("Session=ab=cd")));
    CGameParameter parameter;
    EXPECT_EQ(ValueOf(parameter, "id"), "portal");
    EXPECT_EQ(ValueOf(parameter, "session"), "ab=cd");
    EXPECT_EQ(support::LogTexts(m_folder.ErrLog()), std::vector<std::string>{});
}

TEST_F(ClipboardTest, DamagedBlocksFromAnotherProgramAreReadUpToTheDamageWithALogLine) {
    for (const MalformedBlock& m : MalformedBlocks()) {
        SCOPED_TRACE(m.what);
        // Emptied for each row, so the one line expected below belongs to this block.
        m_folder.Write("errlog.txt", "");
        ASSERT_TRUE(XclipWrite(m.block));
        CGameParameter parameter;
        EXPECT_EQ(ValueOf(parameter, "id"), m.kept.empty() ? "<none>" : "1");
        const std::vector<std::string> texts = support::LogTexts(m_folder.ErrLog());
        ASSERT_EQ(texts.size(), 1u);
        const std::string size = std::to_string(m.block.size());
        // "count beyond the entries" has 4 + 2 + 4 bytes, so its line names 10 bytes and 1 good
        // entries; "short count" is refused with 3.
        EXPECT_EQ(texts[0], m.read == CGameParameter::BlockRead::REFUSED
                                ? "launch parameters refused: the clipboard block of " + size +
                                      " bytes is not in the format"
                                : "launch parameters: the clipboard block of " + size + " bytes is damaged after " +
                                      std::to_string(m.kept.size()) + " good entries");
    }
}

}  // namespace
