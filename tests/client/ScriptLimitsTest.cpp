// Hostile configuration scripts: precompiled or damaged chunks are refused, and a script that loops or
// grows without end fails as any other failed script does.
#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include <lauxlib.h>
#include <lua.h>

#include "base/Global.h"
#include "base/Script.h"
#include "frame/WinMain.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "Texts.h"

using namespace ClientTest;

namespace {

// The width differs from the default of 800, so g_nScreenWidth tells whether this script ran.
const std::string kConfig = "SetVideo(640, 480, 32, 0, 0, 0, 0)\n";
// Fills the login server, which is empty after a reset, and so marks that the second script ran.
const std::string kServer = "SetLoginServer('127.0.0.1', 2, 'a', 'b')\n";
// Two valid package names. If a later check finds g_vecPackage empty, this script did not run.
const std::string kStart = "AddPackage('TestServices') AddPackage('TestMarker')\n";

// Allocates nothing as it runs, so the instruction count has to stop it.
const char kEndlessLoop[] = "while true do end\n";
// Doubles its string in each pass, so it meets the memory limit after few instructions: 30 passes
// would already make 2^30 bytes.
const char kDoublingString[] = "local s = 'x' while true do s = s .. s end\n";
// Reaches the memory limit through a great many small tables instead of one large block.
const char kGrowingTable[] = "local t, i = {}, 0 while true do i = i + 1 t[i] = {i} end\n";

// A binary chunk of this very library, as its own compiler writes it.
std::string Precompiled(const std::string& source) {
    // A state without any libraries is enough, since the source is compiled and dumped but not
    // run. Source that does not compile gives an empty string.
    lua_State* L = luaL_newstate();
    std::string chunk;
    if (luaL_loadstring(L, source.c_str()) == LUA_OK)
        lua_dump(
            L,
            [](lua_State*, const void* bytes, size_t size, void* out) {
                // lua_dump hands the chunk over in pieces, so they are appended. Returning 0 tells
                // it to go on; another value would stop the dump.
                static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
                return 0;
            },
            &chunk, 0);
    lua_close(L);
    return chunk;
}

// Its own current folder and a closed script state for each test.
class ScriptLimits : public ::testing::Test {
protected:
    // The scripts write to the client's globals, which outlive a test, so they are reset before
    // and after it.
    ScriptLimits() { ResetClientGlobals(); }
    ~ScriptLimits() override {
        CloseScript();
        ResetClientGlobals();
    }
    // One file run in a fresh state.
    bool RunFresh(const std::string& chunk) {
        // RegisterScriptFunctions expects that no state is open, so the one left by the previous
        // run is closed first. That also keeps globals of one chunk from reaching the next.
        CloseScript();
        m_folder.Write("test.lua", chunk);
        // False covers both a state that could not be opened and a script that failed; the tests
        // tell them apart by what was written to standard error.
        return RegisterScriptFunctions() && RunScriptFile("./test.lua");
    }

    support::WorkFolder m_folder{"vd-client"};
};

}  // namespace

// Runs the real InitGame twelve times: each of the three start-up scripts is replaced in turn by
// each of the four bad kinds, while the other two stay valid.
TEST_F(ScriptLimits, EachScriptThatIsPrecompiledLoopsOrGrowsEndsStartUpWithTheScriptError) {
    const std::string box = "[Error message] " + Utf8(kScriptErrorBox + kErrorTail) + "\n";
    const std::string failed = "[GameClient\\Src\\frame\\WinMain/L][T] !\"" + kScriptError + "\"\n";
    struct {
        const char* name;
        std::string content;
        const char* luaMessage;
    } const kinds[] = {
        {"precompiled", "", "binary chunk"},
        {"endless loop", kEndlessLoop, "instruction budget"},
        {"doubling string", kDoublingString, "not enough memory"},
        {"growing table", kGrowingTable, "not enough memory"},
    };
    const std::pair<const char*, const std::string*> files[] = {
        {"config.ini", &kConfig}, {"server.ini", &kServer}, {"start.lua", &kStart}};
    for (size_t bad = 0; bad < std::size(files); ++bad) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(files[bad].first) + ": " + kind.name);
            ResetClientGlobals();
            // The log is compared as a whole, so the line from the previous round has to go first.
            std::remove((m_folder / "errlog.txt").c_str());
            for (size_t i = 0; i < std::size(files); ++i) m_folder.Write(files[i].first, *files[i].second);
            // Empty content stands for the precompiled kind. The file's own valid source is
            // compiled, so its being binary is the sole reason to refuse it.
            const std::string content = kind.content.empty() ? Precompiled(*files[bad].second) : kind.content;
            // Guards the test itself: the Lua signature must be there for the precompiled kind and
            // absent for the others. It would also catch a source that failed to compile and gave
            // an empty chunk.
            ASSERT_EQ(content.compare(0, 4, "\x1bLua") == 0, kind.content.empty());
            m_folder.Write(files[bad].first, content);

            std::string next = "stale";
            testing::internal::CaptureStderr();
            EXPECT_EQ(InitGame(nullptr, "NOCHECK", SW_SHOWNORMAL, &next), nullptr);
            const std::string err = testing::internal::GetCapturedStderr();
            // Closes the state that InitGame opened, so the next round starts with none.
            CloseScript();
            EXPECT_EQ(support::NormaliseLog(m_folder.ErrLog()), failed);
            EXPECT_NE(err.find(kind.luaMessage), std::string::npos) << err;
            EXPECT_NE(err.find(files[bad].first), std::string::npos) << err;
            // The box must appear, and the second search, starting one character later, must not
            // find it again.
            const size_t at = err.find(box);
            EXPECT_NE(at, std::string::npos) << err;
            EXPECT_EQ(err.find(box, at + 1), std::string::npos) << err;
            // The scripts before the failed one ran; those after it did not.
            EXPECT_EQ(g_nScreenWidth, bad > 0 ? 640 : 800);
            EXPECT_EQ(g_strLoginServer, bad > 1 ? "127.0.0.1" : "");
            EXPECT_TRUE(g_vecPackage.empty());
        }
    }
}

// A sweep over damaged versions of one valid chunk. Had a version run as written, f(10) = 55 would
// have become the screen width and 'Scene' would have been added, so the default width and the
// empty package list show that nothing ran.
TEST_F(ScriptLimits, DamagedBinaryChunksAreRefusedWithoutRunning) {
    const std::string chunk = Precompiled(
        "local function f(n) if n < 2 then return n end return f(n - 1) + f(n - 2) end\n"
        "local t = {} for i = 1, 10 do t[i] = f(i) end\n"
        "SetVideo(t[10], 480, 32) SetLoginServer('login', 1, 'a') AddPackage('Scene')\n");
    // Also keeps the offsets used below apart: with more than 64 bytes, at, at + 7 and at + 14
    // remain three different positions after the modulo.
    ASSERT_GT(chunk.size(), 64u);
    const size_t n = chunk.size();
    // One, two or three bytes changed, at every offset; each refusal writes one line.
    size_t runs = 0;
    testing::internal::CaptureStderr();
    for (size_t at = 0; at < n; ++at) {
        for (int flips = 1; flips <= 3; ++flips) {
            // None of the masks is 0, so XOR changes every byte it is applied to. Offset 0 matters
            // on its own: without its first byte the chunk no longer counts as binary in Lua and
            // has to fail as text.
            for (unsigned char mask : {0x01, 0x80, 0xff}) {
                SCOPED_TRACE(std::to_string(at) + " " + std::to_string(flips) + " " + std::to_string(mask));
                std::string damaged = chunk;
                for (int k = 0; k < flips; ++k) {
                    char& byte = damaged[(at + k * 7) % n];
                    byte = static_cast<char>(byte ^ mask);
                }
                ResetClientGlobals();
                EXPECT_FALSE(RunFresh(damaged));
                EXPECT_EQ(g_nScreenWidth, 800);
                EXPECT_TRUE(g_vecPackage.empty());
                ++runs;
            }
        }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Nine runs for each offset, so 9 * n lines are expected. A message with a line break in it,
    // or a silent refusal, would upset the count.
    EXPECT_EQ(static_cast<size_t>(std::count(err.begin(), err.end(), '\n')), runs);
    EXPECT_FALSE(m_folder.Exists("errlog.txt"));
}

TEST_F(ScriptLimits, ARealisticallyLargeScriptStillRuns) {
    // Some hundred thousand strings in a table and some ten million instructions.
    ASSERT_TRUE(RunFresh("local t = {} for i = 1, 200000 do t[i] = 'server' .. i end\n"
                         "local sum = 0 for i = 1, 3000000 do sum = sum + i % 7 end\n"
                         "SetVideo(#t, sum % 1000) AddPackage(t[200000])\n"));
    EXPECT_EQ(g_nScreenWidth, 200000);
    // 3000000 is 428571 * 7 + 3. A full round of remainders 0 to 6 adds 21, which makes 8999991,
    // and the last three steps add 6, so the sum is 8999997.
    EXPECT_EQ(g_nScreenHeight, 997);  // (428571 * 21 + 1 + 2 + 3) % 1000
    EXPECT_EQ(g_vecPackage, (std::vector<std::string>{"server200000"}));
}

// One state runs all five files in a row. Two busy files together need four thirds of the budget,
// so the second would fail if the count carried over from file to file.
TEST_F(ScriptLimits, TheBudgetIsPerFileAndTheStateRunsOnAfterAFailure) {
    // Each file may use two thirds of the budget; a failed file leaves the state usable.
    const std::string busy = "local n = 0 for i = 1, " + std::to_string(SCRIPT_INSTRUCTION_BUDGET / 3) +
                             " do n = n + 1 end SetVideo(n)\n";
    ASSERT_TRUE(RegisterScriptFunctions());
    m_folder.Write("busy.lua", busy);
    m_folder.Write("loop.lua", kEndlessLoop);
    m_folder.Write("grow.lua", kDoublingString);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(RunScriptFile("./busy.lua"));
    EXPECT_TRUE(RunScriptFile("./busy.lua"));
    EXPECT_FALSE(RunScriptFile("./loop.lua"));
    EXPECT_FALSE(RunScriptFile("./grow.lua"));
    // Runs after both kinds of failure, which shows that neither the used-up count nor the
    // exhausted memory stays with the state.
    EXPECT_TRUE(RunScriptFile("./busy.lua"));
    const std::string err = testing::internal::GetCapturedStderr();
    // The loop counter passed to SetVideo proves that the busy script reached its last statement.
    EXPECT_EQ(g_nScreenWidth, SCRIPT_INSTRUCTION_BUDGET / 3);
    EXPECT_NE(err.find("instruction budget"), std::string::npos) << err;
    EXPECT_NE(err.find("not enough memory"), std::string::npos) << err;
}
