// The real launcher in temporary installations: it patches, lists the servers, hands the chosen index to
// the client in "si.tmp", refuses a second instance, and shows its window under Xvfb.
#include <gtest/gtest.h>
#include <filesystem>
#include <random>
#include "LauncherUiSupport.h"
#include "Platform/Files.h"
#include "Platform/System.h"

using namespace LauncherTest;
using LauncherUi::WaitFor;
namespace fs = std::filesystem;

namespace {

// Player actions: wait for the update, start, choose area `area` and its first server, start the game.
std::string PlayScript(int areaRow) {
    int areaY = 135 + 30 * areaRow;
    return "wait succeeded\nclick 300 547\nwait screen server\nclick 380 " + std::to_string(areaY) +
           "\nclick 600 200\nsleep 400\nclick 330 505\n";
}

class LauncherProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteFile(m_served + "/patch1.txt", ""));
        ASSERT_TRUE(WriteFile(m_served + "/notice.html", ReadFile(VD_NOTICE_PAGE)));
        ASSERT_TRUE(m_server.Start(m_served, m_tmp / "server"));
    }
    // The launcher's part of the installation, with the recording client.
    void MakeLauncherInstallation() {
        ASSERT_TRUE(LauncherUi::CopyFromStage(m_install, {"Brakkel", "lib", "Launcher", "Sound", "Music.dll"}));
        ASSERT_TRUE(LauncherUi::WriteRecordingClient(m_install));
    }
    std::string Environment(const std::string& script) const {
        return "XDG_RUNTIME_DIR=" + Quote(m_tmp.Path()) + " VD_UPDATE_URL=" + Quote(m_server.BaseUrl()) +
               " VD_LAUNCHER_SCRIPT=" + Quote(script) + " SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" +
               Quote(VD_LSAN_SUPPRESSIONS) + ":print_suppressions=0 ";
    }
    // Runs the launcher to its end; its exit status.
    int RunLauncher(const std::string& scriptText, const std::string& extraEnv = "SDL_VIDEODRIVER=dummy ") {
        std::string script = m_tmp / "script.txt";
        WriteFile(script, scriptText);
        return LauncherTest::Run(m_install, Environment(script) + extraEnv + "timeout 60 ./Brakkel >" + Quote(m_tmp / "out.txt") +
                                  " 2>" + Quote(m_tmp / "err.txt"));
    }
    // Starts the launcher in the background; "<name>.rc" gets its exit status.
    void StartLauncher(const std::string& name, const std::string& scriptText, const std::string& extraEnv) {
        std::string script = m_tmp / (name + ".script");
        WriteFile(script, scriptText);
        std::string rc = m_tmp / (name + ".rc");
        LauncherTest::Run(m_install, "(" + Environment(script) + extraEnv + "timeout 60 ./Brakkel >" + Quote(m_tmp / (name + ".out")) +
                           " 2>" + Quote(m_tmp / (name + ".err")) + "; echo $? >" + Quote(rc + ".tmp") + "; mv " +
                           Quote(rc + ".tmp") + " " + Quote(rc) + ") &");
    }
    std::string ExitStatus(const std::string& name, int ms) {
        WaitFor([&] { return Exists(m_tmp / (name + ".rc")); }, ms);
        return ReadFile(m_tmp / (name + ".rc"));
    }

    CTempFolder m_tmp;
    std::string m_install = m_tmp / "install";
    std::string m_served = m_tmp / "served";
    CUpdateServer m_server;
};

TEST_F(LauncherProgramTest, TheChosenServersIndexReachesTheClientItStarts) {
    MakeLauncherInstallation();
    ASSERT_TRUE(WriteFile(m_install + "/Launcher/server.txt", LauncherUi::kExampleList));
    EXPECT_EQ(0, RunLauncher(PlayScript(1))) << ReadFile(m_tmp / "err.txt");
    ASSERT_TRUE(WaitFor([&] { return Exists(m_install + "/handoff.txt"); }, 60000)) << ReadFile(m_tmp / "err.txt");
    EXPECT_EQ("args=NOCHECK\ncwd=" + m_install + "\nsi=02000000\n", ReadFile(m_install + "/handoff.txt"));
    EXPECT_EQ("1", ReadFile(m_install + "/Version.dat").substr(0, 1));
    std::vector<std::string> requests = m_server.Requests();
    EXPECT_EQ(1, std::count(requests.begin(), requests.end(), "/update/patch1.txt"));
    EXPECT_EQ(1, std::count(requests.begin(), requests.end(), "/update/notice.html"));
}

// The process running the program at path, 0 when none.
int ProcessOf(const std::string& path) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code link;
        if (fs::read_symlink(entry.path() / "exe", link).string() == path) return std::stoi(name);
    }
    return 0;
}

TEST_F(LauncherProgramTest, TheRealClientTakesTheIndexFromTheFolderTheLauncherRanIn) {
    ASSERT_TRUE(LauncherUi::CopyFromStage(m_install, {"."}));
    for (const char* leftover : {"errlog.txt", "Version.dat", "si.tmp", "handoff.txt"}) fs::remove(fs::path(m_install) / leftover);
    EXPECT_EQ(0, RunLauncher(PlayScript(0), "SDL_VIDEODRIVER=dummy VD_FAKE_PAGEFILE_BYTES=4000000000 "))
        << ReadFile(m_tmp / "err.txt");
    // The client reads and deletes "si.tmp", then runs on: the error log shows how far it got.
    EXPECT_TRUE(WaitFor([&] { return !Exists(m_install + "/si.tmp") && Exists(m_install + "/errlog.txt"); }, 60000));
    std::string client = fs::weakly_canonical(m_install + "/VorlaneDararo").string();
    int pid = 0;
    WaitFor([&] { return (pid = ProcessOf(client)) != 0 || ReadFile(m_install + "/errlog.txt").find("== Exit Game ==") != std::string::npos; }, 30000);
    if (pid) LauncherTest::Run(m_tmp.Path(), "kill " + std::to_string(pid));
    EXPECT_TRUE(WaitFor([&] { return ReadFile(m_install + "/errlog.txt").find("== Exit Game ==") != std::string::npos; }, 60000));
    std::string log = ReadFile(m_install + "/errlog.txt");
    const std::string badIndex = "\xbe\xf8\xb4\xc2 \xbc\xad\xb9\xf6\xc0\xce\xb5\xa6\xbd\xba";  // no such server index
    EXPECT_EQ(std::string::npos, log.find(badIndex)) << log;
    EXPECT_FALSE(Exists(m_install + "/si.tmp"));
}

TEST_F(LauncherProgramTest, ASecondLauncherIsRefusedAndTheFirstRunsOn) {
    MakeLauncherInstallation();
    StartLauncher("first", "touch " + (m_tmp / "ready") + "\nwait file " + (m_tmp / "quit") + "\nclose\n",
                  "SDL_VIDEODRIVER=dummy ");
    ASSERT_TRUE(WaitFor([&] { return Exists(m_tmp / "ready"); }, 60000)) << ReadFile(m_tmp / "first.err");
    EXPECT_EQ(1, RunLauncher("close\n"));
    std::string err = ReadFile(m_tmp / "err.txt");
    const std::string box = "[Vorlane Dararo] Already Working Patch Program";
    size_t at = err.find(box);
    ASSERT_NE(std::string::npos, at) << err;
    EXPECT_EQ(std::string::npos, err.find(box, at + box.size()));  // once
    EXPECT_FALSE(Exists(m_tmp / "first.rc"));
    WriteFile(m_tmp / "quit", "");
    EXPECT_EQ("0\n", ExitStatus("first", 60000));
}

TEST_F(LauncherProgramTest, ALockFileThatCannotBeOpenedIsNotASecondLauncher) {
    MakeLauncherInstallation();
    // A folder where the lock file belongs: it cannot be opened, and no launcher holds it.
    ASSERT_EQ(0, LauncherTest::Run(m_tmp.Path(), "mkdir \"vd-lock-$(id -u)-Brakkel.lock\""));
    EXPECT_EQ(1, RunLauncher("close\n"));
    std::string err = ReadFile(m_tmp / "err.txt");
    EXPECT_EQ(std::string::npos, err.find("Already Working Patch Program")) << err;
    EXPECT_NE(std::string::npos, err.find("[Vorlane Dararo] Could NOT Open Lock File " + m_tmp.Path() + "/vd-lock-")) << err;
    EXPECT_NE(std::string::npos, err.find("Brakkel: the lock file ")) << err;
    EXPECT_FALSE(Exists(m_install + "/Version.dat"));  // no update ran
    EXPECT_TRUE(m_server.Requests().empty());
}

// What the "no client was started" checks rest on: a detached program is seen until it has ended, so its
// record is there once it is no longer seen, however late it writes.
TEST(LauncherUiSupportTest, ADetachedStartIsSeenUntilItHasEnded) {
    CTempFolder tmp;
    ASSERT_TRUE(LauncherUi::WriteExecutable(tmp / "late", "#!/bin/sh\nsleep 0.5\necho done > late.txt\n"));
    const std::string before = Platform::CurrentFolder();
    ASSERT_TRUE(Platform::SetCurrentFolder(tmp.Path()));
    bool started = Platform::StartProgram("late", {});
    Platform::SetCurrentFolder(before);
    ASSERT_TRUE(started);
    EXPECT_TRUE(LauncherUi::ProgramRunsIn(tmp.Path(), "late"));
    EXPECT_FALSE(LauncherUi::ProgramRunsIn(tmp.Path(), "other"));
    ASSERT_TRUE(WaitFor([&] { return !LauncherUi::ProgramRunsIn(tmp.Path(), "late"); }, 60000));
    EXPECT_EQ("done\n", ReadFile(tmp / "late.txt"));
}

#ifdef __SANITIZE_ADDRESS__  // leaks are checked in the AddressSanitizer build only
// The leak suppressions of the launcher's runs hide only what SDL itself keeps: a program that drops an
// SDL object of its own fails under them, and the same program freeing it passes.
TEST(LeakSuppressionTest, ALeakedSdlObjectOfOursIsReported) {
    CTempFolder tmp;
    for (const char* mode : {"leak", "free"}) {
        SCOPED_TRACE(mode);
        int rc = LauncherTest::Run(tmp.Path(), "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" +
                                                   Quote(VD_LSAN_SUPPRESSIONS) + ":print_suppressions=0 " +
                                                   Quote(VD_SDL_LEAK_PROBE) + " " + mode + " 2>err.txt");
        std::string err = ReadFile(tmp / "err.txt");
        if (std::string(mode) == "leak") {
            EXPECT_NE(0, rc);
            EXPECT_NE(std::string::npos, err.find("LeakSanitizer")) << err;
            EXPECT_NE(std::string::npos, err.find("libSDL2")) << err;  // allocated inside SDL
        } else {
            EXPECT_EQ(0, rc) << err;
            EXPECT_EQ(std::string::npos, err.find("LeakSanitizer")) << err;
        }
    }
}
#endif

// An X server of our own on a free display, for the real window.
class CXvfb {
public:
    bool Start(const std::string& folder) {
        if (std::string(VD_XVFB).empty()) return false;
        std::mt19937 rng(std::random_device{}());
        for (int attempt = 0; attempt < 8; ++attempt) {
            int display = 100 + static_cast<int>(rng() % 400);
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            if (Exists(socket) || Exists("/tmp/.X" + std::to_string(display) + "-lock")) continue;
            m_pidFile = folder + "/xvfb.pid";
            Run(folder, Quote(VD_XVFB) + " :" + std::to_string(display) +
                            " -screen 0 1024x768x24 -nolisten tcp >xvfb.log 2>&1 & echo $! >" + Quote(m_pidFile));
            if (WaitFor([&] { return Exists(socket); }, 30000)) {
                m_nDisplay = display;
                return true;
            }
            Stop();
        }
        return false;
    }
    void Stop() {
        std::string pid = ReadFile(m_pidFile);
        if (!pid.empty()) Run("/", "kill " + std::to_string(std::atoi(pid.c_str())) + " 2>/dev/null");
        m_pidFile.clear();
        m_nDisplay = -1;
    }
    ~CXvfb() { Stop(); }
    int Display() const { return m_nDisplay; }

private:
    std::string m_pidFile;
    int m_nDisplay = -1;
};

TEST_F(LauncherProgramTest, TheRealWindowUnderXvfbShowsTheSkins) {
    if (std::string(VD_IMPORT).empty()) GTEST_SKIP() << "no screenshot program (ImageMagick's import)";
    CXvfb x;
    if (!x.Start(m_tmp.Path())) GTEST_SKIP() << "Xvfb does not start";
    MakeLauncherInstallation();
    std::string display = ":" + std::to_string(x.Display());
    StartLauncher("shown",
                  "wait succeeded\nwait notice\nsleep 700\ntouch " + (m_tmp / "patch-shown") + "\nwait file " +
                      (m_tmp / "next") + "\nclick 300 547\nwait screen server\nsleep 700\ntouch " +
                      (m_tmp / "server-shown") + "\nwait file " + (m_tmp / "quit") + "\nclose\n",
                  // The X11 driver's libraries leave allocations of unloaded modules, which no suppression
                  // can name; the launcher's own leaks are checked by the runs without a screen.
                  "DISPLAY=" + display + " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 ");
    auto shot = [&](const std::string& marker, LauncherUi::CImage* image) {
        if (!WaitFor([&] { return Exists(m_tmp / marker); }, 60000)) return false;
        std::string raw = m_tmp / (marker + ".rgb");
        if (LauncherTest::Run(m_tmp.Path(), Quote(VD_IMPORT) + " -display " + display + " -window root -depth 8 rgb:" + Quote(raw)) != 0)
            return false;
        std::string bytes = ReadFile(raw);
        if (bytes.size() != 1024u * 768u * 3u) return false;
        image->width = 1024;
        image->height = 768;
        image->pixels.resize(1024u * 768u);
        for (size_t i = 0; i < image->pixels.size(); ++i) {
            auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[3 * i + k])); };
            image->pixels[i] = 0xFF000000u | b(0) << 16 | b(1) << 8 | b(2);
        }
        return true;
    };
    // Without a window manager the work area is the whole 1024 x 768 screen.
    const int left = (1024 - 800) / 2, top = (768 - 600) / 2;
    struct Spot {
        const char* skin;
        int x, y;  // the skin's place in the window
        int sx, sy;
    };
    auto check = [&](const LauncherUi::CImage& screen, const std::vector<Spot>& spots) {
        for (const Spot& s : spots) {
            LauncherUi::CImage skin = LauncherUi::Skin(s.skin);
            ASSERT_GT(skin.width, s.sx);
            EXPECT_EQ(skin.At(s.sx, s.sy), screen.At(left + s.x + s.sx, top + s.y + s.sy)) << s.skin;
        }
    };
    LauncherUi::CImage screen;
    ASSERT_TRUE(shot("patch-shown", &screen)) << ReadFile(m_tmp / "shown.err");
    check(screen, {{"mainback.skn", 0, 0, 20, 300}, {"mainback.skn", 0, 0, 400, 20}, {"apback.skn", 148, 81, 3, 3},
                   {"patch.skn", 148, 412, 5, 100}, {"start0.skn", 269, 540, 3, 3}, {"setup0.skn", 362, 540, 3, 3},
                   {"cancel0.skn", 455, 540, 3, 3}});
    EXPECT_EQ(0xFFFFFFFFu, screen.At(left + 169, top + 381));  // the notice page
    EXPECT_EQ(0xFF000000u, screen.At(left - 1, top - 1));      // outside the window: the bare screen
    WriteFile(m_tmp / "next", "");
    ASSERT_TRUE(shot("server-shown", &screen)) << ReadFile(m_tmp / "shown.err");
    check(screen, {{"serverlist.skn", 251, 107, 3, 3}, {"serverlist2.skn", 533, 175, 3, 3}, {"tap-sc-2.skn", 255, 454, 2, 2},
                   {"but_l_1.skn", 324, 124, 2, 2}, {"start2.skn", 300, 497, 3, 3}, {"cancel0.skn", 400, 497, 3, 3}});
    WriteFile(m_tmp / "quit", "");
    EXPECT_EQ("0\n", ExitStatus("shown", 60000)) << ReadFile(m_tmp / "shown.err");
}

}  // namespace
