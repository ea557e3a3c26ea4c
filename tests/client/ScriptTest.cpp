// The configuration scripts in a bare state and their three callbacks.
#include <cmath>
#include <climits>

#include <gtest/gtest.h>

#include <filesystem>

#include "base/ErrLog.h"
#include "base/Global.h"
#include "base/Script.h"
#include "support/ErrLog.h"
#include "support/Folders.h"

namespace fs = std::filesystem;

namespace {

// Opens one script state for each test, with the client's globals at their defaults. A test may
// run several chunks, and these share that state and the globals.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetClientGlobals();
        // A test opens no state of its own, so it would be pointless without this one; a fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_TRUE(RegisterScriptFunctions());
    }
    void TearDown() override {
        CloseScript();
        ResetClientGlobals();
    }
    // Runs one chunk from a file; the script's error text is kept in m_error.
    bool Run(const std::string& chunk) {
        // Overwrites the same file at each call. The path given to RunScriptFile is relative, so
        // it relies on the work folder being the current one.
        support::WriteFile(m_folder / "test.lua", chunk);
        // Google Test allows one capture of standard error at a time, so it is ended before the
        // function returns, whether the script failed or not.
        testing::internal::CaptureStderr();
        const bool ok = RunScriptFile("./test.lua");
        m_error = testing::internal::GetCapturedStderr();
        return ok;
    }
    std::string Log() { return support::NormaliseLog(m_folder.ErrLog()); }

    support::WorkFolder m_folder{"vd-client"};
    std::string m_error;
};

// A script and the values the globals must hold after it, listed in the order of SetVideo's
// arguments.
struct VideoCase {
    const char* script;
    int width, height, bpp, fullScreen, scene, shadow, world;
};

}  // namespace

// The limits are approached from both sides: 2147483647.9 reaches INT_MAX by losing its fraction,
// while 2147483648.0 must be clamped to it. A NaN has no nearest integer and gives 0.
TEST(ScriptNumbers, TruncatedTowardZeroAndClamped) {
    EXPECT_EQ(ScriptNumberToInt(1024.9), 1024);
    EXPECT_EQ(ScriptNumberToInt(-1024.9), -1024);
    EXPECT_EQ(ScriptNumberToInt(2147483647.9), INT_MAX);
    EXPECT_EQ(ScriptNumberToInt(2147483648.0), INT_MAX);
    EXPECT_EQ(ScriptNumberToInt(-2147483648.9), INT_MIN);
    EXPECT_EQ(ScriptNumberToInt(-1e300), INT_MIN);
    EXPECT_EQ(ScriptNumberToInt(INFINITY), INT_MAX);
    EXPECT_EQ(ScriptNumberToInt(NAN), 0);
}

// Missing or unusable arguments count as 0, and the numeric string '640' as 640. The sixth value
// is stored inverted: 0 or nothing gives 1, and 6 gives 0. -0.5 is truncated to 0 first and so
// gives 1, whereas -2^31 - 1 is clamped to INT_MIN, which is not 0, and gives 0.
TEST_F(ScriptTest, SetVideoSetsAllSevenValuesAtEveryCall) {
    const VideoCase cases[] = {
        {"", 800, 600, 32, 0, 0, 1, 0},
        {"SetVideo(1024, 768, 16, 1, 0, 0, 2)", 1024, 768, 16, 1, 0, 1, 2},
        {"SetVideo(1024, 768)", 1024, 768, 0, 0, 0, 1, 0},
        {"SetVideo(1024.9, 768.2, 32, 0, 3, 1, 0)", 1024, 768, 32, 0, 3, 0, 0},
        {"SetVideo(0/0, -0/0, 1e300, -1e300, 2^31, -2^31 - 1, '640')", 0, 0, INT_MAX, INT_MIN, INT_MAX, 0, 640},
        {"SetVideo('x', {}, true, nil, 7, -0.5)", 0, 0, 0, 0, 7, 1, 0},
        {"SetVideo()", 0, 0, 0, 0, 0, 1, 0},
        {"SetVideo(1, 2, 3, 4, 5, 6, 7) SetVideo(640, 480, 32)", 640, 480, 32, 0, 0, 1, 0},
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.script);
        // Without this the row with the empty script would see the values of an earlier row
        // instead of the defaults.
        ResetClientGlobals();
        ASSERT_TRUE(Run(c.script)) << m_error;
        EXPECT_EQ(g_nScreenWidth, c.width);
        EXPECT_EQ(g_nScreenHeight, c.height);
        EXPECT_EQ(g_nScreenBpp, c.bpp);
        EXPECT_EQ(g_bFullScreen, c.fullScreen);
        EXPECT_EQ(g_nSceneOption, c.scene);
        EXPECT_EQ(g_nShadowOption, c.shadow);
        EXPECT_EQ(g_nWorldOption, c.world);
    }
}

TEST_F(ScriptTest, SetLoginServerFillsTheCountedEntriesOnly) {
    // Marks the whole table, so that an entry the call leaves alone can be told from one it sets
    // to an empty string.
    for (std::string& server : g_strGameServer) server = "keep";
    ASSERT_TRUE(Run("SetLoginServer('login.example', 2, '10.0.0.1', '10.0.0.2')")) << m_error;
    EXPECT_EQ(g_strLoginServer, "login.example");
    EXPECT_EQ(g_btGameServerNum, 2);
    EXPECT_EQ(g_strGameServer[0], "10.0.0.1");
    EXPECT_EQ(g_strGameServer[1], "10.0.0.2");
    for (int i = 2; i < NUM_GAMESERVER; ++i) EXPECT_EQ(g_strGameServer[i], "keep");

    // A count of 0 still replaces the login server, but the entries of the earlier call stay in
    // the table. g_btGameServerNum alone says how many are meant.
    ASSERT_TRUE(Run("SetLoginServer('other', 0)")) << m_error;
    EXPECT_EQ(g_strLoginServer, "other");
    EXPECT_EQ(g_btGameServerNum, 0);
    EXPECT_EQ(g_strGameServer[0], "10.0.0.1");
    EXPECT_FALSE(fs::exists(m_folder / "errlog.txt"));
}

TEST_F(ScriptTest, SetLoginServerMissingArgumentsReadAsEmpty) {
    for (std::string& server : g_strGameServer) server = "keep";
    // A table, a boolean and a missing argument all read as an empty string. The count of 3
    // decides how many entries are written, so the fourth keeps its mark.
    ASSERT_TRUE(Run("SetLoginServer({}, 3, 'a', true)")) << m_error;
    EXPECT_EQ(g_strLoginServer, "");
    EXPECT_EQ(g_strGameServer[0], "a");
    EXPECT_EQ(g_strGameServer[1], "");
    EXPECT_EQ(g_strGameServer[2], "");
    EXPECT_EQ(g_strGameServer[3], "keep");
}

// The count is stored in a byte: 300 becomes 300 - 256 = 44, 256 becomes 0 and -1 becomes 255. The
// limit is checked on the stored value, which is why 256 is not logged.
TEST_F(ScriptTest, SetLoginServerCountIsAByteAndTheTableHoldsTwenty) {
    struct {
        int count;
        int stored;  // BYTE value
        bool logged;
    } const cases[] = {{25, 25, true}, {300, 44, true}, {256, 0, false}, {20, 20, false}, {-1, 255, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        fs::remove(m_folder / "errlog.txt");
        for (std::string& server : g_strGameServer) server = "keep";
        std::string script = "SetLoginServer('login', " + std::to_string(c.count);
        // Thirty names are passed, more than the table holds, so a write past the twentieth entry
        // would have real text to write.
        for (int i = 0; i < 30; ++i) script += ", 'server" + std::to_string(i) + "'";
        ASSERT_TRUE(Run(script + ")")) << m_error;
        EXPECT_EQ(g_btGameServerNum, c.stored);
        // The stored count may exceed the table. With 25, g_btGameServerNum stays 25 while just
        // the 20 entries that exist are filled.
        const int filled = std::min(c.stored, NUM_GAMESERVER);
        for (int i = 0; i < NUM_GAMESERVER; ++i)
            EXPECT_EQ(g_strGameServer[i], i < filled ? "server" + std::to_string(i) : "keep");
        EXPECT_EQ(Log(), c.logged ? "[GameClient\\Src\\base\\Script/L][T] g_btGameServerNum <= NUM_GAMESERVER\n" : "");
    }
}

TEST_F(ScriptTest, AddPackageAppendsInCallOrderAndIgnoresEmptyNames) {
    // A repeated name is kept, so 'UInterface' appears twice. A missing name and a table read as
    // empty and are dropped like ''.
    ASSERT_TRUE(Run("AddPackage('UInterface') AddPackage('') AddPackage() AddPackage({}) AddPackage('Scene') "
                    "AddPackage('UInterface')"))
        << m_error;
    EXPECT_EQ(g_vecPackage, (std::vector<std::string>{"UInterface", "Scene", "UInterface"}));
}

TEST_F(ScriptTest, TheStateIsBare) {
    // The second SetVideo runs if each of the nine names is nil. A script cannot print or raise an
    // error of its own here, so the screen width carries the answer out.
    ASSERT_TRUE(Run("SetVideo(1) "
                    "if print == nil and os == nil and io == nil and require == nil and string == nil and "
                    "math == nil and pcall == nil and load == nil and _G == nil then "
                    "SetVideo(2) end"))
        << m_error;
    EXPECT_EQ(g_nScreenWidth, 2);
    EXPECT_FALSE(Run("print('hello')"));
    EXPECT_NE(m_error.find("print"), std::string::npos) << m_error;
}

TEST_F(ScriptTest, FailuresReportTheScriptsOwnMessageOnStandardError) {
    // This fails while it is compiled, so nothing of it runs. The next chunk compiles and fails at
    // its second call, after SetVideo(1) has taken effect.
    EXPECT_FALSE(Run("SetVideo(800,"));
    EXPECT_NE(m_error.find("test.lua"), std::string::npos) << m_error;
    EXPECT_FALSE(Run("SetVideo(1) NoSuchFunction()"));
    EXPECT_NE(m_error.find("NoSuchFunction"), std::string::npos) << m_error;
    EXPECT_EQ(g_nScreenWidth, 1);  // what ran before the error stays

    // Captures by hand, because Run would first write the file that has to be missing.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RunScriptFile("./missing.lua"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.lua"), std::string::npos);
    // The client itself logs nothing here: start-up reports the failed file.
    EXPECT_FALSE(fs::exists(m_folder / "errlog.txt"));
}

TEST_F(ScriptTest, FileNamesIgnoreLetterCase) {
    // The name on disk differs in case from the one asked for, which matters on a file system that
    // tells them apart.
    support::WriteFile(m_folder / "Config.INI", "SetVideo(320, 200)");
    EXPECT_TRUE(RunScriptFile("./config.ini"));
    EXPECT_EQ(g_nScreenWidth, 320);
}

// SetUp has already opened the state, so this call is the second. It logs the failed assertion but
// still returns true, and scripts go on running afterwards.
TEST_F(ScriptTest, OpeningTheStateTwiceIsLogged) {
    EXPECT_TRUE(RegisterScriptFunctions());
    EXPECT_EQ(Log(), "[GameClient\\Src\\base\\Script/L][T] NULL == g_pLuaVM\n");
    EXPECT_TRUE(Run("SetVideo(5)"));
    EXPECT_EQ(g_nScreenWidth, 5);
    CloseScript();
    EXPECT_EQ(g_pLuaVM, nullptr);
    // The file exists from the run above, so the missing state is what makes this fail.
    EXPECT_FALSE(RunScriptFile("./test.lua"));
}
