/*
 * Checks the system layer against the running operating system: processes, environment, clock,
 * locks and stored blocks. Tests that need files work in a temporary folder, either as the current
 * folder or through XDG_RUNTIME_DIR. Environment variables are shared by the whole test process,
 * so each test that sets one unsets it at its end. The lock test depends on order, as a forked
 * child tries the lock before and after its release.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "Platform/Files.h"
#include "Platform/System.h"
#include "support/Folders.h"

using namespace Platform;
using support::InFolder;
using support::TempFolder;

namespace {

TEST(System, ExecutableNameDropsTheWindowsSuffix) {
    EXPECT_EQ(ExecutableName("Brakkel.exe"), "Brakkel");
    EXPECT_EQ(ExecutableName("_Brakkel.EXE"), "_Brakkel");
    EXPECT_EQ(ExecutableName("VorlaneDararo.Exe"), "VorlaneDararo");
    EXPECT_EQ(ExecutableName("Ulvasco"), "Ulvasco");
    EXPECT_EQ(ExecutableName(".exe"), "");
    EXPECT_EQ(ExecutableName("notes.exe.txt"), "notes.exe.txt");
}

TEST(System, JoinCommandLineKeepsTheWordsAsGiven) {
    char prog[] = "prog", a[] = "NOCHECK ", b[] = "x";
    char* one[] = {prog, a};
    EXPECT_EQ(JoinCommandLine(2, one), "NOCHECK ");
    char* two[] = {prog, a, b};
    // The word's own trailing space and the separator both stay, hence two spaces before x; the
    // first entry, prog, is left out.
    EXPECT_EQ(JoinCommandLine(3, two), "NOCHECK  x");
    char* none[] = {prog};
    EXPECT_EQ(JoinCommandLine(1, none), "");
}

TEST(System, TickCountAndLocalTime) {
    DWORD before = GetTickCount();
    Sleep(20);
    // Unsigned subtraction gives the right span even if the counter wraps between the two
    // readings.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - before), 20u);
    LocalTime t = GetLocalTime();
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_LT(t.millisecond, 1000);
}

TEST(System, PageFileFromMemInfoOrTheTestOverride) {
    unsetenv("VD_FAKE_PAGEFILE_BYTES");
    EXPECT_GT(GetAvailablePageFile(), 0u);
    setenv("VD_FAKE_PAGEFILE_BYTES", "94003200", 1);
    EXPECT_EQ(GetAvailablePageFile(), 94003200u);
    unsetenv("VD_FAKE_PAGEFILE_BYTES");
}

TEST(System, StartProgramRunsDetachedWithItsArguments) {
    TempFolder dir;
    InFolder in(dir.Path());
    {
        std::ofstream script("Writer");
        // The script writes out.tmp and then renames it, so out.txt appears only once it is
        // complete. The shell's printf repeats its format for each argument, so a space that split
        // the second one would show as an extra bar.
        script << "#!/bin/sh\nprintf '%s|' \"$@\" > out.tmp\nmv out.tmp out.txt\n";
    }
    ASSERT_TRUE(SetExecutable("Writer", true));
    ASSERT_TRUE(StartProgram("Writer.exe", {"NOCHECK", "two words"}));
    // The program runs on its own; the intermediate child has been reaped already.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    std::string text;
    // Polls for about five seconds at most (500 times 10 ms), since nothing signals the end of a
    // detached program.
    for (int i = 0; i < 500 && !ReadWholeFile("out.txt", &text); ++i) Sleep(10);
    EXPECT_EQ(text, "NOCHECK|two words|");
}

TEST(System, StartProgramRefusesMissingAndPlainFiles) {
    TempFolder dir;
    InFolder in(dir.Path());
    EXPECT_FALSE(StartProgram("Missing.exe", {}));
    std::ofstream("Plain") << "#!/bin/sh\n";
    EXPECT_FALSE(StartProgram("Plain.exe", {}));
    // A folder normally has execute bits too, so a check of permissions alone would accept it.
    std::filesystem::create_directory("Folder");
    EXPECT_FALSE(StartProgram("Folder", {}));
}

TEST(System, InstanceLockIsRefusedInASecondProcess) {
    TempFolder dir;
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    const std::string name = "Brakkel test/" + std::to_string(getpid());
    ASSERT_TRUE(AcquireInstanceLock(name));
    EXPECT_TRUE(AcquireInstanceLock(name));  // the holder asking again
    auto otherProcessGets = [&] {
        pid_t child = fork();
        // _exit ends the child without running the destructors and exit handlers it inherited from
        // the parent; status 1 means it got the lock.
        if (child == 0) _exit(AcquireInstanceLock(name) ? 1 : 0);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 1;
    };
    EXPECT_FALSE(otherProcessGets());
    ReleaseInstanceLock(name);
    EXPECT_TRUE(otherProcessGets());
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(System, ClipboardBlocksOfAPrivateFormat) {
    TempFolder dir;
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    // The block contains zero bytes, so it comes back whole only if its length is kept.
    std::vector<uint8_t> block = {1, 0, 0, 0, 3, 0, 'a', '=', 'b'}, read;
    EXPECT_FALSE(GetClipboardData("OrvikGameParameterFormat", &read));
    EXPECT_TRUE(SetClipboardData("OrvikGameParameterFormat", block));
    EXPECT_TRUE(GetClipboardData("OrvikGameParameterFormat", &read));
    EXPECT_EQ(read, block);
    EXPECT_FALSE(GetClipboardData("OtherFormat", &read));
    EXPECT_TRUE(SetClipboardData("OrvikGameParameterFormat", {}));  // an empty block clears the format
    EXPECT_FALSE(GetClipboardData("OrvikGameParameterFormat", &read));
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
