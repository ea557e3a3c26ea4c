// The platform layer's log hook: lines reach the installed writer (standard error without one), keyed
// lines come once, and the loaders name a file that is there but damaged with the reason, and say
// nothing of a missing one (its caller reports that).
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Audio.h"
#include "Platform/Log.h"
#include "Platform/Render.h"
#include "support/Folders.h"
#include "support/Window.h"

using namespace Platform;
using support::TempFolder;

namespace {

// Held while a line is added and while the lines are copied, so a line written on another thread
// cannot disturb the copy.
std::mutex g_mutex;
std::vector<std::string> g_lines;

// The text is copied, so the pointer need only be valid during the call.
void Keep(const char* text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.push_back(text);
}

class PlatformLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        SetLogWriter(Keep);
    }
    void TearDown() override { SetLogWriter(nullptr); }
    // Returns a copy, so tests compare the lines without holding the lock.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_lines;
    }
    // The one line kept, which must begin with the prefix and give a reason after it.
    void ExpectOneLine(const std::string& prefix, const std::string& reason = "") {
        const std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), 1u) << prefix;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the line begins with the prefix.
        EXPECT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
        if (reason.empty())
            EXPECT_GT(lines[0].size(), prefix.size()) << lines[0];
        else
            EXPECT_EQ(lines[0].substr(prefix.size()), reason);
    }
};

TEST_F(PlatformLogTest, LinesReachTheWriterAndStandardErrorWithoutOne) {
    WriteLog("Platform: %d%% of %s", 50, "this");
    // This call does no formatting, so the lone percent sign comes through as it is.
    WriteLogText("as it is: 100%");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Platform: 50% of this", "as it is: 100%"}));
    WriteLog("%s", std::string(2000, 'x').c_str());
    // A formatted line is cut at 1023 characters: of the 2000 given, the rest is dropped and the
    // line still arrives.
    EXPECT_EQ(Lines().back(), std::string(1023, 'x'));

    SetLogWriter(nullptr);
    testing::internal::CaptureStderr();
    WriteLog("Platform: to %s", "stderr");
    // Standard error gets a line break that the writer's text does not have.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Platform: to stderr\n");
    // Two short lines and the long one: nothing more reached the removed writer.
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(PlatformLogTest, AKeyedLineComesOnce) {
    for (int i = 0; i < 3; ++i) {
        WriteLogOnce("log test a", "Platform: a %d", i);
        WriteLogOnce("log test b", "Platform: b %d", i);
    }
    // The key decides and not the text: "a 1" and "a 2" are new texts but are dropped, as "a 0"
    // has used up their key.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Platform: a 0", "Platform: b 0"}));
}

class PlatformLoaderLogTest : public PlatformLogTest {
protected:
    void SetUp() override {
        PlatformLogTest::SetUp();
        m_window = std::make_unique<support::TestWindow>(32, 32);
        ASSERT_NE(m_window->Handle(), nullptr);
        m_renderer = Renderer::ForWindow(m_window->Handle());
        ASSERT_NE(m_renderer, nullptr);
        // Lines logged while the window and renderer were made are dropped, so the tests count
        // only those of their own loads.
        g_lines.clear();
    }
    void TearDown() override {
        // The window goes first, while the writer is still installed, so anything logged on
        // closing is still kept. The renderer was only looked up by the window's handle and is not
        // freed here.
        m_window.reset();
        PlatformLogTest::TearDown();
    }
    TempFolder m_dir;
    std::unique_ptr<support::TestWindow> m_window;
    Renderer* m_renderer = nullptr;
};

// A BMP header of a 4 x 4 picture at 24 bits whose rows are all there, and the same with its rows cut.
std::string Bmp(bool whole) {
    std::string b = "BM";
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) b += static_cast<char>(v >> (8 * i)); };
    // Four pixels of 3 bytes make a row of 12, which needs no padding, and four rows make 48,
    // after 54 bytes of headers.
    u32(54 + 48);
    u32(0);
    u32(54);
    u32(40);
    u32(4);
    u32(4);
    u16(1);
    u16(24);
    u32(0);
    u32(48);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // The cut picture keeps the same header but holds only one row and 8 bytes of the next.
    b += std::string(whole ? 48 : 20, '\x7f');
    return b;
}

TEST_F(PlatformLoaderLogTest, ADamagedPictureIsNamedWithTheReasonOnce) {
    struct Case {
        const char* file;
        std::string bytes;
        std::string reason;  // empty: the library's own words
    };
    std::string huge = Bmp(true);
    // The width is stored lowest byte first from offset 18, so these three bytes turn 4 into
    // 0x7f7f7f, or 8355711 pixels.
    huge[18] = huge[19] = huge[20] = '\x7f';  // a width the file cannot hold
    // The TGA case gives its length of 18 because the header contains zero bytes that would
    // otherwise end the string. It announces 4 x 4 pixels at 32 bits, which is 64 bytes, and only
    // 3 follow.
    const Case cases[] = {
        {"cut.bmp", Bmp(false), ""},
        {"huge.bmp", huge, "its header announces more pixels than the file holds"},
        {"text.bmp", "no picture at all", ""},
        {"cut.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\4\0\4\0\x20\0", 18) + "abc", "not a whole TGA picture"},
    };
    ASSERT_TRUE(m_dir.Write("whole.bmp", Bmp(true)));
    // The undamaged picture loads without a line, which shows that the later failures come from
    // the damage and not from how Bmp builds its files.
    const TextureId whole = m_renderer->LoadPicture(m_dir / "whole.bmp");
    EXPECT_NE(whole, 0);
    EXPECT_TRUE(Lines().empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        g_lines.clear();
        ASSERT_TRUE(m_dir.Write(c.file, c.bytes));
        EXPECT_EQ(m_renderer->LoadPicture(m_dir / c.file), 0);
        // The second attempt fails like the first but must add no line.
        EXPECT_EQ(m_renderer->LoadPicture(m_dir / c.file), 0);
        ExpectOneLine("Platform: cannot load picture " + (m_dir / c.file) + ": ", c.reason);
    }
    g_lines.clear();
    EXPECT_EQ(m_renderer->LoadBmp(m_dir / "missing.bmp"), 0);
    EXPECT_EQ(m_renderer->LoadPicture(m_dir / "missing.tga"), 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(PlatformLoaderLogTest, APictureInMemoryThatCannotBeDecodedIsLogged) {
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    EXPECT_FALSE(DecodePicture("junk", 4, &argb, &w, &h));
    // A picture in memory has no file name, so the line gives its size instead.
    ExpectOneLine("Platform: cannot decode a picture of 4 bytes: ");
}

TEST_F(PlatformLoaderLogTest, ADamagedSoundIsNamedWithTheReasonOnce) {
    ASSERT_TRUE(m_dir.Write("broken.wav", "RIFF\x10\0\0\0WAVEfmt junk"));
    EXPECT_EQ(LoadSound(m_dir / "broken.wav"), 0);
    EXPECT_EQ(LoadSound(m_dir / "broken.wav"), 0);
    ExpectOneLine("Platform: cannot load sound " + (m_dir / "broken.wav") + ": ");
    g_lines.clear();
    // A missing sound returns the same 0 as a damaged one; only the log tells them apart.
    EXPECT_EQ(LoadSound(m_dir / "missing.wav"), 0);
    EXPECT_TRUE(Lines().empty());
}

}  // namespace
