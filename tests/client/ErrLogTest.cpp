// The error log's lines and the boxes' texts, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "base/ErrLog.h"
#include "Platform/Text.h"
#include "support/Folders.h"
#include "Texts.h"

using namespace ClientTest;
namespace fs = std::filesystem;

namespace {

// Checks the text of error log lines and message boxes, first through the ErrLog functions that
// build it, then through the writers, whose output is read back from errlog.txt or from captured
// standard error. Lines are compared byte for byte, so the fixture gives the writers this fixed
// clock, while the format tests pass the time in themselves. The length tests use two-byte CP949
// text to see that a cut does not split a character.
Platform::LocalTime FixedTime() { return Platform::LocalTime{2004, 3, 5, 7, 8, 9, 0}; }

class ErrLogTest : public ::testing::Test {
protected:
    void SetUp() override { ErrLog::SetClock(FixedTime); }
    void TearDown() override { ErrLog::SetClock(nullptr); }
    std::string Log() { return m_folder.ErrLog(); }

    support::WorkFolder m_folder{"vd-client"};
};

// A lead byte needs another byte after it, which the inner ++i steps over so that it is not tested
// as a lead byte itself. "a\xb0" fails: i is 1 at the lead byte, becomes 2 and reaches the size.
bool WholeCharacters(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (Platform::IsCp949LeadByte(static_cast<unsigned char>(text[i])) && ++i >= text.size()) return false;
    return true;
}

}  // namespace

TEST(ErrLogFormat, SourceNameBelowTheRootWithBackslashesAndNoExtension) {
    EXPECT_EQ(ErrLog::SourceName("GameClient/Src/WinMain.cpp"), "GameClient\\Src\\WinMain");
    EXPECT_EQ(ErrLog::SourceName("GameClient/Src/Packet.h"), "GameClient\\Src\\Packet");
    EXPECT_EQ(ErrLog::SourceName("a.b/c"), "a.b\\c");
    EXPECT_EQ(ErrLog::SourceName("Main"), "Main");
    // Leading ./ and ../ steps are dropped, so a relative path gives the same name as one that
    // starts at the root.
    EXPECT_EQ(ErrLog::SourceName("../GameClient/Src/Packet.cpp"), "GameClient\\Src\\Packet");
    EXPECT_EQ(ErrLog::SourceName("./../GameClient/Src/Packet.cpp"), "GameClient\\Src\\Packet");
}

TEST(ErrLogFormat, LinesWithTheLocalTime) {
    EXPECT_EQ(ErrLog::AssertLine(FixedTime(), "GameClient/Src/WinMain.cpp", 42, "nSize <= m_nRecvSize"),
              "[GameClient\\Src\\WinMain/42][2004/03/05 07:08:09] nSize <= m_nRecvSize\n");
    EXPECT_EQ(ErrLog::ErrLine(FixedTime(), "== Exit Game =="), "[2004/03/05 07:08:09] == Exit Game ==\n");
    // The last field, 999 here, does not show: the time stops at whole seconds and is not rounded
    // up.
    EXPECT_EQ(ErrLog::ErrLine(Platform::LocalTime{2026, 12, 31, 23, 59, 58, 999}, "x"), "[2026/12/31 23:59:58] x\n");
}

TEST(ErrLogFormat, OverlongLinesAreCutOnACharacterBoundaryAndKeepTheirEnd) {
    const std::string ascii(5000, 'a');
    std::string hangul;
    for (int i = 0; i < 3000; ++i) hangul += "\xb0\xa1";  // 가
    // The extra "a" moves each two-byte character along by one, so wherever the limit falls, one
    // of the two Hangul texts has a character lying across it.
    for (const std::string& text : {ascii, hangul, "a" + hangul}) {
        for (const std::string& line : {ErrLog::ErrLine(FixedTime(), text),
                                        ErrLog::AssertLine(FixedTime(), "GameClient/Src/WinMain.cpp", 7, text)}) {
            EXPECT_LE(line.size(), ErrLog::TEXT_SIZE - 1);
            EXPECT_GE(line.size(), ErrLog::TEXT_SIZE - 2);
            EXPECT_EQ(line.back(), '\n');
            // The newline is taken off first: after a stray lead byte it would count as the second
            // byte and hide the split.
            EXPECT_TRUE(WholeCharacters(line.substr(0, line.size() - 1)));
        }
    }
}

TEST(ErrLogFormat, BoxTexts) {
    EXPECT_EQ(ErrLog::ErrorBoxText(kScriptErrorBox.c_str()), kScriptErrorBox + kErrorTail);
    EXPECT_EQ(ErrLog::WarningBoxText(kSoundFailedBox.c_str()), kSoundFailedBox + kWarningTail);
    EXPECT_EQ(ErrLog::ErrorBoxText("100% %s"), "100% %s" + kErrorTail);

    std::string hangul;
    for (int i = 0; i < 200; ++i) hangul += "\xb0\xa1";
    for (const std::string& message : {hangul, "a" + hangul}) {
        const std::string text = ErrLog::ErrorBoxText(message.c_str());
        EXPECT_LE(text.size(), ErrLog::BOX_SIZE - 1);
        EXPECT_GE(text.size(), ErrLog::BOX_SIZE - 2);
        EXPECT_TRUE(WholeCharacters(text));
    }
}

TEST_F(ErrLogTest, WritersAppendWholeLines) {
    WriteErrLog("== Exit Game ==");
    WriteErrLog("%d x %d x %d", 1024, 768, 16);
    // Only the format is expanded; percent signs inside the argument reach the file unchanged.
    WriteErrLog("%s", "100% done %d");
    // The line of the first assertion below. The expected text counts on from it, so the four
    // macro lines must stay together; the one at line + 2 holds and writes nothing.
    const int line = __LINE__ + 1;
    LOG_ASSERT(7 % 2 == 0);
    LOG_ASSERT(!"message");
    LOG_ASSERT(1 + 1 == 2);
    LOG_ASSERT_MSG(kScriptError.c_str());
    EXPECT_EQ(Log(),
              "[2004/03/05 07:08:09] == Exit Game ==\n"
              "[2004/03/05 07:08:09] 1024 x 768 x 16\n"
              "[2004/03/05 07:08:09] 100% done %d\n"
              "[tests\\client\\ErrLogTest/" + std::to_string(line) + "][2004/03/05 07:08:09] 7 % 2 == 0\n"
              "[tests\\client\\ErrLogTest/" + std::to_string(line + 1) + "][2004/03/05 07:08:09] !\"message\"\n"
              "[tests\\client\\ErrLogTest/" + std::to_string(line + 3) + "][2004/03/05 07:08:09] !\"" + kScriptError +
                  "\"\n");
}

TEST_F(ErrLogTest, TwoLinesInOneSecondKeepTheirOrder) {
    ErrLog::SetClock(nullptr);
    WriteErrLog("first");
    WriteErrLog("second");
    const std::vector<std::string> lines = support::ReadLines(m_folder / "errlog.txt");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(lines[0].size() - 6), " first");
    EXPECT_EQ(lines[1].substr(lines[1].size() - 7), " second");
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\] first)")));
}

TEST_F(ErrLogTest, OverlongTextIsCutInTheFile) {
    WriteErrLog("%s", std::string(3000, 'x').c_str());
    const std::string log = Log();
    // The time and its space take 22 bytes and the newline 1, so 22 + (TEXT_SIZE - 24) + 1 gives
    // TEXT_SIZE - 1.
    EXPECT_EQ(log.size(), ErrLog::TEXT_SIZE - 1);
    EXPECT_EQ(log, "[2004/03/05 07:08:09] " + std::string(ErrLog::TEXT_SIZE - 24, 'x') + "\n");
}

TEST_F(ErrLogTest, AnUnopenableLogWritesNothing) {
    // A directory of that name makes opening the log fail; both writers must still return, and
    // leave nothing in it.
    fs::create_directory(m_folder / "errlog.txt");
    WriteErrLog("lost");
    LOG_ASSERT(false);
    EXPECT_TRUE(fs::is_directory(m_folder / "errlog.txt"));
    EXPECT_TRUE(fs::is_empty(m_folder / "errlog.txt"));
}

TEST_F(ErrLogTest, BoxesWithoutAWindowGoToStandardError) {
    testing::internal::CaptureStderr();
    ShowErrorBox(kScriptErrorBox.c_str());
    ShowWarningBox(kMediaFailedBox.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Error message] " + Utf8(kScriptErrorBox + kErrorTail) + "\n[Warning message] " +
                  Utf8(kMediaFailedBox + kWarningTail) + "\n");
    EXPECT_FALSE(fs::exists(m_folder / "errlog.txt"));
}
