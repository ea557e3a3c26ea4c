// The real program's start-up and shutdown in temporary installations: the launcher hand-off, the
// server-list swap, "si.tmp", the scripts, the memory check and every row of the failure table.
#include <gtest/gtest.h>

#include <cstring>

#include "Installation.h"
#include "Texts.h"

using namespace ClientTest;

namespace {

// Logged once start-up gets past the scripts and the skill data, so a log without it shows that
// the run stopped earlier.
const std::string kDisplayLine = "[T] 0 x 0 x 32\n";
// Logged by the shutdown. Runs that stop at the server index or at a script do not have it.
const std::string kExitLine = "[T] == Exit Game ==\n";

// Builds the log line of a failed assertion: the source file without its extension, then the text
// of the condition.
std::string Assertion(const std::string& text, const char* file = "WinMain") {
    return std::string("[GameClient\\Src\\frame\\") + file + "/L][T] " + text + "\n";
}
// The form for assertions whose condition is a negated string literal, so the message stands in
// quotes after the exclamation mark.
std::string MessageAssertion(const std::string& message, const char* file = "WinMain") {
    return Assertion("!\"" + message + "\"", file);
}
// The message and its tail are converted together, because the client's texts are not kept as
// UTF-8 while standard error is compared as UTF-8.
std::string ErrorBox(const std::string& message) { return "[Error message] " + Utf8(message + kErrorTail) + "\n"; }
std::string WarningBox(const std::string& message) { return "[Warning message] " + Utf8(message + kWarningTail) + "\n"; }

// Counts where part begins, moving on one character after each match, so overlapping matches count
// too.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// What a full start-up does to the test services, in order.
const std::vector<std::string> kStartupCalls = {
    "load TestServices",
    "load TestMarker",
    "make UInterface",
    "UInterface.Create 800 600 1",
    "make Input",
    "Input.Init window 1",
    "Input.SetMouseArea 0 0 800 600",
    "make Scene",
    "Scene.Init window 800 600 32 0",
    "Scene.SetOption 0",
    "Scene.SetAmbientLight 0.8 0.8 0.8",
    "make SoundMgr",
    "SoundMgr.Init",
    "SoundMgr.SetListener 0 0 0 1 1 0",
    "make MediaPlayer",
    "MediaPlayer.Init window",
    "make ItemInfoMgr",
    "ItemInfoMgr.Init",
    "UInterface.SetDevice window input",
    "Input.Update quit",  // the first scene's first frame
};

// Start-up's calls up to and including `last` (all when empty), without those that mention `skip`,
// then shutdown's releases of what was made, in its order, and the unloads in loading order.
std::vector<std::string> ExpectedCalls(const std::string& last, const std::string& skip = "") {
    std::vector<std::string> calls;
    for (const std::string& call : kStartupCalls) {
        // The call is added before it is compared with last, so last itself is part of the result.
        // A call that mentions skip is left out without ending the walk.
        if (skip.empty() || call.find(skip) == std::string::npos) calls.push_back(call);
        if (call == last) break;
    }
    // A service is released if its "make" line is in the list. One that was made but failed to
    // initialise is therefore released too, while one whose making failed is not.
    for (const char* service : {"UInterface", "ItemInfoMgr", "MediaPlayer", "SoundMgr", "Scene", "Input"})
        if (std::find(calls.begin(), calls.end(), std::string("make ") + service) != calls.end())
            calls.push_back(std::string("release ") + service);
    // Both unloads are added whatever last says, so the result fits runs that got as far as
    // loading both packages.
    calls.push_back("unload TestServices");
    calls.push_back("unload TestMarker");
    return calls;
}

// Waits (at most 10 s) until no launcher started from the installation runs there any more. A detached
// start has executed the program by the time the client ends, so afterwards its record is on disk if it
// ever will be, and "the launcher was not started" can be concluded.
void WaitForLaunchersToEnd(const Installation& install) {
    std::error_code ec;
    // The cwd links under /proc show resolved paths, so the root has to be resolved as well, or a
    // symbolic link in the temporary folder's path would hide every match.
    const fs::path root = fs::weakly_canonical(install.Root(), ec);
    auto running = [&] {
        for (const fs::directory_entry& process : fs::directory_iterator("/proc", ec)) {
            std::error_code link;
            // A process that has ended meanwhile, or whose link may not be read, gives an empty
            // path; that differs from root, so it is skipped.
            if (fs::read_symlink(process.path() / "cwd", link) != root) continue;
            const std::string args = ReadFile(process.path() / "cmdline");
            // The arguments in cmdline are separated by zero bytes, so each step skips one
            // argument and its terminator. For "sh\0Brakkel\0" the starts are 0 and 3. All
            // arguments are looked at, since a launcher that is a script appears after its
            // interpreter.
            for (size_t at = 0; at < args.size(); at += std::strlen(args.c_str() + at) + 1)
                if (fs::path(args.c_str() + at).filename() == "Brakkel") return true;
        }
        return false;
    };
    support::WaitFor([&] { return !running(); }, std::chrono::seconds(10));
    // The wait may also end by running out of time; this second look turns that into a failure.
    EXPECT_FALSE(running());
}

}  // namespace

TEST(Startup, AFullStartUpMakesEveryServiceAndShutsDownInOrder) {
    // The test input ends the run at the first frame of the first scene.
    Installation install;
    const RunResult run = install.Run("NOCHECK");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(install.Log(), kDisplayLine + kExitLine);
    EXPECT_EQ(install.Calls(), ExpectedCalls(""));
    // The client may end while a launcher is still working, so looking for its record at once
    // could miss it.
    WaitForLaunchersToEnd(install);
    EXPECT_FALSE(install.Exists("launcher.txt"));
}

TEST(Startup, TheStagedInstallationStartsWithItsOwnScriptsAndPackages) {
    // The installation's own scripts, packages and data; only its input is the test's, which ends the
    // run at the first frame.
    Installation install;
    for (const char* name : {"config.ini", "server.ini", "start.lua"})
        fs::copy_file(install.Stage() / name, install / name, fs::copy_options::overwrite_existing);
    // Adds the test's package after the staged ones, so that it is loaded last. The line break in
    // front keeps the call apart from a last line that has none.
    WriteFile(install / "start.lua", ReadFile(install / "start.lua") + "\nAddPackage(\"TestQuit\")\n");
    // Removes the test's own skill data so that the loop below links the staged folder in its
    // place.
    fs::remove_all(install / "Skill");
    for (const fs::directory_entry& entry : fs::directory_iterator(install.Stage()))
        if (entry.is_directory() && !install.Exists(entry.path().filename()))
            fs::create_directory_symlink(entry.path(), install / entry.path().filename());
    // The installation already has a Packages folder, so the loop above skipped it. Its entries
    // are linked one by one beside the test's packages.
    for (const fs::directory_entry& entry : fs::directory_iterator(install.Stage() / "Packages"))
        fs::create_symlink(entry.path(), install / "Packages" / entry.path().filename());
    const RunResult run = install.Run("NOCHECK");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(install.Log(), kDisplayLine + kExitLine);
}

TEST(Startup, TheExitCodeIsTheQuitMessagesParameter) {
    Installation install;
    EXPECT_EQ(install.Run("NOCHECK", "VD_TEST_EXIT_CODE=3").exitCode, 3);
    EXPECT_EQ(install.Log(), kDisplayLine + kExitLine);
}

TEST(Startup, WithoutTheExactCommandLineTheLauncherStartsInstead) {
    // The command line must match completely: other letter case, a space before or after it and a
    // leading dash all lead to the launcher. The null pointer stands for no argument at all.
    for (const char* argument : {static_cast<const char*>(nullptr), "nocheck", "NOCHECK ", " NOCHECK", "-NOCHECK"}) {
        SCOPED_TRACE(argument ? argument : "(none)");
        Installation install;
        const RunResult run = install.Run(argument);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(install.WaitForLauncher(), "launcher 0\n");
        // No script ran, no package was loaded, nothing was logged.
        EXPECT_FALSE(install.Exists("errlog.txt"));
        EXPECT_FALSE(install.Exists("calls.txt"));
    }
}

TEST(Startup, AMissingLauncherIsLogged) {
    Installation install;
    // An empty command line asks for the launcher, which is now gone. The client reports that in
    // its log and still ends with exit code 0.
    fs::remove(install / "Brakkel");
    EXPECT_EQ(install.Run("").exitCode, 0);
    EXPECT_EQ(install.Log(), "[T] Can not start Brakkel.exe\n");
}

TEST(Startup, ADeliveredLauncherReplacesTheOldOneAndWinsOverTheCommandLine) {
    // The delivered file must take the launcher's place whether there is an old one to replace or
    // not.
    for (bool oldLauncher : {true, false}) {
        SCOPED_TRACE(oldLauncher);
        Installation install;
        if (!oldLauncher) fs::remove(install / "Brakkel");
        install.WriteLauncher("_Brakkel", "delivered");
        // Read before the run, since the file is gone under this name afterwards.
        const std::string delivered = ReadFile(install / "_Brakkel");
        EXPECT_EQ(install.Run("NOCHECK").exitCode, 0);
        EXPECT_EQ(install.WaitForLauncher(), "delivered 0\n");
        EXPECT_FALSE(install.Exists("_Brakkel"));
        EXPECT_EQ(ReadFile(install / "Brakkel"), delivered);
        EXPECT_FALSE(install.Exists("errlog.txt"));
        // NOCHECK would normally start the game. That no package was loaded shows that the
        // delivered launcher was dealt with first.
        EXPECT_FALSE(install.Exists("calls.txt"));
    }
}

TEST(Startup, AFailedReplacementKeepsBothAndStartsTheDeliveredLauncher) {
    Installation install;
    fs::remove(install / "Brakkel");
    // Makes the launcher's name a folder with a file in it. Renaming a file onto a folder fails,
    // so the delivered launcher stays where it is and is started under its own name.
    WriteFile(install / "Brakkel" / "busy", "a folder cannot be replaced by a file");
    install.WriteLauncher("_Brakkel", "delivered");
    EXPECT_EQ(install.Run("NOCHECK").exitCode, 0);
    EXPECT_EQ(install.WaitForLauncher(), "delivered 0\n");
    EXPECT_TRUE(install.Exists("_Brakkel"));
    EXPECT_TRUE(install.Exists("Brakkel/busy"));
    EXPECT_EQ(install.Log(), "[T] Can not replace Brakkel.exe with _Brakkel.exe\n");
}

TEST(Startup, APatchedServerListReplacesTheOldOneOnce) {
    Installation install;
    // With one package in start.lua and the other in the new server list, the loading order tells
    // which lists ran and when.
    WriteFile(install / "start.lua", "AddPackage(\"TestServices\")\n");
    WriteFile(install / "server.ini", "SetLoginServer(\"old\", 0)\n");
    WriteFile(install / "server_c.ini", "SetLoginServer(\"new\", 0) AddPackage(\"TestMarker\")\n");
    EXPECT_EQ(install.Run("NOCHECK").exitCode, 0);
    // The swap has two steps: the old list is kept as server_k.ini, then server_c.ini takes its
    // name. Both contents are compared, so a swap in the wrong order would show.
    EXPECT_EQ(ReadFile(install / "server_k.ini"), "SetLoginServer(\"old\", 0)\n");
    EXPECT_EQ(ReadFile(install / "server.ini"), "SetLoginServer(\"new\", 0) AddPackage(\"TestMarker\")\n");
    EXPECT_FALSE(install.Exists("server_c.ini"));
    // The new list ran: its package was loaded before start.lua's.
    const std::vector<std::string> calls = install.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "load TestMarker");
    EXPECT_EQ(calls[1], "load TestServices");
    EXPECT_EQ(install.Log(), kDisplayLine + kExitLine);
}

TEST(Startup, AKeptServerListIsNeverOverwritten) {
    Installation install;
    // The kept list already exists, so the swap must not take place. The new list is not valid
    // Lua, so start-up would fail with a script error if it were used after all.
    WriteFile(install / "server_k.ini", "-- kept\n");
    WriteFile(install / "server.ini", "SetLoginServer(\"old\", 0)\n");
    WriteFile(install / "server_c.ini", "this is not lua\n");
    EXPECT_EQ(install.Run("NOCHECK").exitCode, 0);
    EXPECT_EQ(ReadFile(install / "server_k.ini"), "-- kept\n");
    EXPECT_EQ(ReadFile(install / "server.ini"), "SetLoginServer(\"old\", 0)\n");
    EXPECT_EQ(ReadFile(install / "server_c.ini"), "this is not lua\n");
    EXPECT_EQ(install.Log(), kDisplayLine + kExitLine);
}

// The file holds an index from 0 to 19 as a 32-bit little-endian number. Missing bytes count as 0,
// so a single byte 5 is 5 and an empty file is 0, and bytes after the fourth are ignored.
TEST(Startup, TheServerIndexFileIsCheckedAndAlwaysDeleted) {
    struct {
        const char* name;
        std::string bytes;  // "" with absent: no file
        bool absent;
        bool accepted;
    } const cases[] = {
        {"19", std::string("\x13\x00\x00\x00", 4), false, true},
        {"0", std::string("\x00\x00\x00\x00", 4), false, true},
        {"20", std::string("\x14\x00\x00\x00", 4), false, false},
        {"-1", std::string("\xff\xff\xff\xff", 4), false, false},
        {"2^24 + 5", std::string("\x05\x00\x00\x01", 4), false, false},
        {"one byte 5", std::string("\x05", 1), false, true},
        {"one byte 255", std::string("\xff", 1), false, false},
        {"empty", "", false, true},
        {"longer, first four count", std::string("\x02\x00\x00\x00\xff", 5), false, true},
        {"absent", "", true, true},
    };
    for (const auto& c : cases) {
        // In the row "2^24 + 5" the lowest byte alone would be a valid 5, so the refusal shows
        // that all four bytes are compared.
        SCOPED_TRACE(c.name);
        Installation install;
        if (!c.absent) WriteFile(install / "si.tmp", c.bytes);
        const RunResult run = install.Run("NOCHECK");
        EXPECT_EQ(run.exitCode, 0);
        // Checked before the two outcomes part, because a refused file must be deleted as well.
        EXPECT_FALSE(install.Exists("si.tmp"));
        if (c.accepted) {
            EXPECT_EQ(install.Log(), kDisplayLine + kExitLine);
        } else {
            // Only the log line: no services, no shutdown.
            EXPECT_EQ(install.Log(), MessageAssertion(kBadServerIndex));
            EXPECT_FALSE(install.Exists("calls.txt"));
            EXPECT_EQ(run.err, "");
        }
    }
}

// Spoils one script in each round and leaves the others as the installation made them. The log
// ends with the assertion line, without the exit line, so the shutdown does not log in these
// cases.
TEST(Startup, AFailingScriptStopsStartUpWithOneBox) {
    struct {
        const char* name;
        const char* file;
        const char* content;  // null: the file is missing
        const char* luaMessage;
    } const cases[] = {
        {"syntax error", "config.ini", "SetVideo(800,\n", "config.ini"},
        {"runtime error", "server.ini", "NoSuchFunction()\n", "NoSuchFunction"},
        {"missing start.lua", "start.lua", nullptr, "start.lua"},
        {"precompiled garbage", "config.ini", "\x1bLua\x51\x00", "config.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Installation install;
        // The content is a C string and ends at its first zero byte, so the row of precompiled
        // garbage writes five bytes: the signature and one more.
        if (c.content)
            WriteFile(install / c.file, c.content);
        else
            fs::remove(install / c.file);
        const RunResult run = install.Run("NOCHECK");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(install.Log(), MessageAssertion(kScriptError));
        // Standard error also carries Lua's own message, so the box is counted and searched for
        // instead of comparing the whole text.
        EXPECT_EQ(Count(run.err, "[Error message]"), 1u) << run.err;
        EXPECT_NE(run.err.find(c.luaMessage), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(ErrorBox(kScriptErrorBox)), std::string::npos) << run.err;
        EXPECT_FALSE(install.Exists("calls.txt"));
    }
}

TEST(Startup, TheMemoryCheckNeedsMoreThan94003200BytesOfPageFile) {
    Installation install;
    // Run without NOCHECK, which would otherwise start the launcher. The box and the missing
    // launcher record show that the memory check comes before the hand-off.
    RunResult run = install.Run(nullptr, "VD_FAKE_PAGEFILE_BYTES=94003200");
    EXPECT_EQ(run.exitCode, 0);
    // This box has no tail after its message, so ErrorBox cannot be used here.
    EXPECT_EQ(run.err, "[Error message] " + kNotEnoughMemory + "\n");
    EXPECT_FALSE(install.Exists("errlog.txt"));
    WaitForLaunchersToEnd(install);
    EXPECT_FALSE(install.Exists("launcher.txt"));

    // One byte more is enough, so the limit itself is still refused. The same installation can be
    // used again because the first run wrote no log.
    run = install.Run("NOCHECK", "VD_FAKE_PAGEFILE_BYTES=94003201");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(install.Log(), kDisplayLine + kExitLine);
}

TEST(Startup, TheSkillDataMustHaveItsLength) {
    // -1 stands for a missing file. The others are an empty file and one byte less and one byte
    // more than the required length.
    for (long size : {-1L, 0L, Settings::kSkillDatSize - 1, Settings::kSkillDatSize + 1}) {
        SCOPED_TRACE(size);
        Installation install;
        fs::remove(install / "Skill" / "skill.dat");
        if (size >= 0) WriteFile(install / "Skill" / "Skill.DAT", std::string(size, ' '));
        const RunResult run = install.Run("NOCHECK");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        // No line of its own, no package loaded; the shutdown still runs.
        EXPECT_EQ(install.Log(), kExitLine);
        EXPECT_FALSE(install.Exists("calls.txt"));
    }
    // The name is matched without regard to letter case.
    Installation install;
    fs::rename(install / "Skill", install / "SKILL");
    // Changes the case of both the folder and the file, so each part of the path has to be matched
    // without regard to it.
    fs::rename(install / "SKILL" / "skill.dat", install / "SKILL" / "Skill.Dat");
    install.Run("NOCHECK");
    EXPECT_EQ(install.Log(), kDisplayLine + kExitLine);
}

TEST(Startup, EveryServiceFailureHasItsLineBoxAndOutcome) {
    // One failure that the test services can be told to produce, with the log text, the box and
    // the service calls it must lead to.
    struct Row {
        const char* fail;
        std::string logged;
        std::string box;  // "" none
        bool goesOn;
        std::vector<std::string> calls;
    };
    // A service that cannot be made records nothing, so its row ends at the call before it; one
    // that fails later ends at its own call. Sound and media failures give a warning and start-up
    // goes on: after "sound.make" all SoundMgr calls are missing, while after "sound.init" the
    // full list remains, SetListener included.
    const Row rows[] = {
        {"gui.make", MessageAssertion(kGuiFailed), ErrorBox(kGuiFailedBox), false, ExpectedCalls("load TestMarker")},
        {"gui.create", MessageAssertion(kGuiFailed), ErrorBox(kGuiFailedBox), false,
         ExpectedCalls("UInterface.Create 800 600 1")},
        {"input.make", MessageAssertion(kInputFailed), ErrorBox(kInputFailedBox), false,
         ExpectedCalls("UInterface.Create 800 600 1")},
        {"input.init", MessageAssertion(kInputFailed), ErrorBox(kInputFailedBox), false,
         ExpectedCalls("Input.Init window 1")},
        {"scene.make", MessageAssertion(kSceneFailed), ErrorBox(kSceneFailed), false,
         ExpectedCalls("Input.SetMouseArea 0 0 800 600")},
        {"scene.init", MessageAssertion(kSceneFailed), ErrorBox(kSceneFailed), false,
         ExpectedCalls("Scene.Init window 800 600 32 0")},
        {"sound.make", MessageAssertion(kSoundFailed), WarningBox(kSoundFailedBox), true, ExpectedCalls("", "SoundMgr")},
        {"sound.init", MessageAssertion(kSoundFailed), WarningBox(kSoundFailedBox), true, ExpectedCalls("")},
        {"media.make", MessageAssertion(kMediaFailed), WarningBox(kMediaFailedBox), true,
         ExpectedCalls("", "MediaPlayer")},
        {"media.init", MessageAssertion(kMediaFailed), WarningBox(kMediaFailedBox), true, ExpectedCalls("")},
        {"item.make", MessageAssertion(kItemFailed), ErrorBox(kItemFailedBox), false,
         ExpectedCalls("MediaPlayer.Init window")},
        {"item.init", MessageAssertion(kItemFailed), ErrorBox(kItemFailedBox), false, ExpectedCalls("ItemInfoMgr.Init")},
        {"gui.setdevice", Assertion("!\"Filed Setting Device UInterface\""), "", false,
         ExpectedCalls("UInterface.SetDevice window input")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fail);
        Installation install;
        const RunResult run = install.Run("NOCHECK", std::string("VD_TEST_FAIL=") + row.fail);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(install.Log(), kDisplayLine + row.logged + "" + kExitLine);
        // Compared as a whole, so a second box would fail the test. The failure of SetDevice is
        // logged but shows no box.
        EXPECT_EQ(run.err, row.box);
        EXPECT_EQ(install.Calls(), row.calls);
    }
}

TEST(Startup, AWindowThatCannotBeMadeEndsStartUp) {
    Installation install;
    // A width of 0 makes the window fail. The GUI is created before the window, so it has already
    // received the 0 and must be released again.
    WriteFile(install / "config.ini", "SetVideo(0, 600, 32, 0, 0, 0, 0)\n");
    const RunResult run = install.Run("NOCHECK");
    EXPECT_EQ(install.Log(), kDisplayLine + MessageAssertion(kWindowFailed, "MainWindow") + kExitLine);
    EXPECT_EQ(run.err, ErrorBox(kWindowFailedBox));
    EXPECT_EQ(install.Calls(), (std::vector<std::string>{"load TestServices", "load TestMarker", "make UInterface",
                                                         "UInterface.Create 0 600 1", "release UInterface",
                                                         "unload TestServices", "unload TestMarker"}));
}

TEST(Startup, VideoSettingsReachTheDisplayAndTheServices) {
    Installation install;
    // Asks for full screen with values that differ from the defaults, so a setting that was not
    // passed on would be noticed. The scene option 511 must reach the scene as 255.
    WriteFile(install / "config.ini", "SetVideo(1024, 768, 16, 1, 511, 0, 2)\n");
    const RunResult run = install.Run("NOCHECK", "VD_DISPLAY_MODES=1024x768x32,1024x768x16,800x600x32");
    EXPECT_EQ(run.err, "");
    // The second line comes from the switch to the asked mode; windowed runs have just the first.
    EXPECT_EQ(install.Log(), kDisplayLine + "[T] 1024 x 768 x 16\n" + kExitLine);
    const std::vector<std::string> calls = install.Calls();
    // Looks for the calls that carry a setting, wherever they stand in the list. The full order is
    // checked by the tests above.
    for (const char* call : {"UInterface.Create 1024 768 1", "Input.SetMouseArea 0 0 1024 768",
                             "Scene.Init window 1024 768 16 1", "Scene.SetOption 255"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
}
