// Start-up and shutdown inside the test process, where GlobalMemory and the globals can be seen.
#include <gtest/gtest.h>

#include <filesystem>

#include "net/Client.h"
#include "Common/Component.h"
#include "Common/GlobalMemory.h"
#include "base/Global.h"
#include "frame/SceneFactory.h"
#include "base/Script.h"
#include "Settings.h"
#include "data/Sword.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "Texts.h"
#include "frame/WinMain.h"

using namespace ClientTest;
namespace fs = std::filesystem;
using support::WriteFile;

namespace {

// Runs the client's start-up and shutdown inside the test process and checks what they leave in
// the globals, the error log and GlobalMemory. SetUp writes a small set of data files and scripts
// and notes the number of live blocks; a test then calls InitGame, or InitScript followed by
// InitDevices, and ends with ExpectNothingLeft. Some tests make an allocation fail on purpose, to
// see which failures end start-up and which it survives.
class InProcessStartup : public ::testing::Test {
protected:
    void SetUp() override {
        ResetClientGlobals();
        WriteFile(m_folder / "Skill/skill.dat", std::string(Settings::kSkillDatSize, '\0'));
        WriteFile(m_folder / "config.ini", "SetVideo(640, 480, 32, 0, 0, 0, 0)\n");
        WriteFile(m_folder / "server.ini", "SetLoginServer('127.0.0.1', 2, 'a', 'b')\n");
        WriteFile(m_folder / "start.lua", "AddPackage('TestServices') AddPackage('TestMarker')\n");
        SetComponentPackageFolder(VD_CLIENT_TEST_PACKAGES);
        setenv("VD_TEST_CALLLOG", (m_folder / "calls.txt").c_str(), 1);
        // Taken before any start-up, as the mark ExpectNothingLeft compares with; blocks that were
        // already live do not count as leaks.
        m_blocks = GlobalMemory.GetLiveBlocks();
    }
    void TearDown() override {
        // Lifts a failure that a test left switched on, since GlobalMemory is shared with the
        // tests that follow.
        GlobalMemory.SetFailAfter(-1);
        unsetenv("VD_TEST_CALLLOG");
        SetComponentPackageFolder(nullptr);
        ResetClientGlobals();
    }
    // In the expected lines T stands for the time and L for the source line, which would otherwise
    // change from run to run or with each edit.
    std::string Log() { return support::NormaliseLog(m_folder.ErrLog()); }
    void ExpectNothingLeft() {
        EXPECT_EQ(GlobalMemory.GetLiveBlocks(), m_blocks);
        EXPECT_EQ(g_pGUI, nullptr);
        EXPECT_EQ(g_pInput, nullptr);
        EXPECT_EQ(g_pScene, nullptr);
        EXPECT_EQ(g_pSoundMgr, nullptr);
        EXPECT_EQ(g_pMediaPlayer, nullptr);
        EXPECT_EQ(g_pItemInfoMgr, nullptr);
        EXPECT_EQ(g_pClient, nullptr);
        EXPECT_EQ(g_pSwordTrace, nullptr);
        EXPECT_EQ(g_hWnd, nullptr);
        EXPECT_EQ(g_pLuaVM, nullptr);
        EXPECT_EQ(MakeComponent("UInterface"), nullptr);  // the packages are gone
        EXPECT_EQ(MakeComponent("Character"), nullptr);   // and so are the client's own kinds
    }

    support::WorkFolder m_folder{"vd-client"};
    size_t m_blocks = 0;
};

}  // namespace

TEST_F(InProcessStartup, StartUpAndShutdownLeaveNothingBehind) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The log is compared as a whole, so lines from the first run must not be there in the
        // second.
        fs::remove(m_folder / "errlog.txt");
        std::string next = "stale";
        CSceneBase* scene = InitGame(nullptr, "NOCHECK", SW_SHOWNORMAL, &next);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(next, "");
        // The test input ends the loop at the first frame.
        EXPECT_EQ(RunMainLoop(scene, DefaultMainLoopHooks()), 0u);
        Shutdown();
        EXPECT_EQ(Log(), "[T] 0 x 0 x 32\n[T] == Exit Game ==\n");
        // Shutdown releases the objects but keeps what the scripts set, which is why the globals
        // are reset separately before the next run.
        EXPECT_EQ(g_strGameServer[1], "b");
        EXPECT_EQ(g_vecPackage, (std::vector<std::string>{"TestServices", "TestMarker"}));
        ExpectNothingLeft();
        ResetClientGlobals();
    }
}

TEST_F(InProcessStartup, TheCreatureKindsAreRegisteredWhileThePackagesAreLoaded) {
    ASSERT_TRUE(InitScript());
    ASSERT_TRUE(InitDevices(nullptr, SW_SHOWNORMAL));
    EXPECT_NE(g_pSwordTrace, nullptr);
    EXPECT_NE(g_hWnd, nullptr);
    EXPECT_STREQ(g_apCreatureInfo[0].name, "Character");
    EXPECT_STREQ(g_apCreatureInfo[1].name, "Monster");
    EXPECT_STREQ(g_apCreatureInfo[2].name, "NPC");
    EXPECT_STREQ(g_apCreatureInfo[3].name, "Mercenary");
    EXPECT_EQ(g_apCreatureInfo[4].name, nullptr);
    Shutdown();
    ExpectNothingLeft();
}

TEST_F(InProcessStartup, ANetworkClientWithoutMemoryEndsStartUp) {
    // The failure is set before InitGame, so it hits the first allocation from GlobalMemory.
    // InitGame then answers null and has cleaned up by itself: no Shutdown follows, and the log
    // has no exit line.
    GlobalMemory.SetFailAfter(0);
    std::string next;
    EXPECT_EQ(InitGame(nullptr, "NOCHECK", SW_SHOWNORMAL, &next), nullptr);
    EXPECT_EQ(Log(), "[GameClient\\Src\\frame\\WinMain/L][T] !\"" + kAllocFailed + "\"\n");
    EXPECT_FALSE(fs::exists(m_folder / "calls.txt"));
    ExpectNothingLeft();
}

TEST_F(InProcessStartup, AWeaponTraceTableWithoutMemoryLetsStartUpGoOn) {
    ASSERT_TRUE(InitScript());
    // Set only after InitScript, so that the failure falls inside InitDevices. The trace table
    // stays null, yet the item manager is made and start-up succeeds.
    GlobalMemory.SetFailAfter(0);
    EXPECT_TRUE(InitDevices(nullptr, SW_SHOWNORMAL));
    GlobalMemory.SetFailAfter(-1);
    EXPECT_EQ(g_pSwordTrace, nullptr);
    EXPECT_NE(g_pItemInfoMgr, nullptr);
    Shutdown();
    EXPECT_EQ(Log(), "[T] 0 x 0 x 32\n[GameClient\\Src\\frame\\WinMain/L][T] !\"" + kAllocFailed + "\"\n[T] == Exit Game ==\n");
    ExpectNothingLeft();
}

TEST_F(InProcessStartup, TheServerIndexComesFromTheHandOffFile) {
    // The bytes are read as a little-endian number: 13 00 00 00 is 19 and a lone 07 is 7. 01 01 is
    // 257, which cut to a BYTE would be 1, and ec ff ff ff is -20 when signed; both are refused
    // and the index stays 0. A missing or empty file is accepted as 0. The lengths are given
    // because the strings contain zero bytes.
    struct {
        std::string bytes;
        bool absent;
        BOOL accepted;
        BYTE index;
    } const cases[] = {
        {std::string("\x13\x00\x00\x00", 4), false, TRUE, 19}, {std::string("\x07", 1), false, TRUE, 7},
        {std::string("\x01\x01", 2), false, FALSE, 0},         {std::string("\xec\xff\xff\xff", 4), false, FALSE, 0},
        {"", true, TRUE, 0},                                   {"", false, TRUE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        g_btServerIndex = 0;
        fs::remove(m_folder / "errlog.txt");
        if (!c.absent) WriteFile(m_folder / "si.tmp", c.bytes);
        EXPECT_EQ(ReadServerIndex(), c.accepted);
        EXPECT_EQ(g_btServerIndex, c.index);
        // The file is gone afterwards even when its content was refused, so a later start cannot
        // pick up an old index.
        EXPECT_FALSE(fs::exists(m_folder / "si.tmp"));
        EXPECT_EQ(Log(), c.accepted ? "" : "[GameClient\\Src\\frame\\WinMain/L][T] !\"" + kBadServerIndex + "\"\n");
    }
}

// Shutdown must cope with globals that are still null, as no start-up has run here.
TEST_F(InProcessStartup, AShutdownWithNothingMadeOnlyLogsTheEnd) {
    Shutdown();
    EXPECT_EQ(Log(), "[T] == Exit Game ==\n");
    ExpectNothingLeft();
}
