// The real GUI package in the real program's start-up: a layout that cannot be read or parsed writes its
// line to the error log and makes the GUI's creation fail, so start-up ends with the GUI's box.
#include <gtest/gtest.h>

#include "Installation.h"
#include "Texts.h"

using namespace ClientTest;

namespace {

const std::string kDisplayLine = "[T] 0 x 0 x 32\n";
const std::string kExitLine = "[T] == Exit Game ==\n";
const std::string kGuiFailedLine = "[GameClient\\Src\\frame\\WinMain/L][T] !\"" + kGuiFailed + "\"\n";

// An installation whose GUI is the staged package over the staged layouts; the other services are the
// test package's.
class LayoutInstallation : public Installation {
public:
    LayoutInstallation() {
        fs::create_symlink(Stage() / "Packages" / "UInterface.so", *this / "Packages/UInterface.so");
        fs::copy(Stage() / "GUI", *this / "GUI");
        WriteFile(*this / "start.lua", "AddPackage(\"TestServices\")\nAddPackage(\"UInterface\")\n");
    }
};

// A login layout with more dialogs and controls than a layout may hold: 4097, the last on line 2049.
std::string CrowdedLayout() {
    std::string text;
    for (int i = 0; i < 2049; ++i) text += "dialog DLG_" + std::to_string(i) + " 0 0 10 10 hidden\n text TXT_" + std::to_string(i) + " 0 0 1 1\nend\n";
    return text;
}

}  // namespace

TEST(LayoutFailure, ALayoutThatCannotBeReadEndsStartUpWithTheGuiBox) {
    // A layout larger than 16 MB: a comment line, then valid statements, so only its size refuses it.
    const std::string huge = "design 800 600\n#" + std::string((16 << 20) + 1, 'x') + "\n";
    const std::string crowded = CrowdedLayout();
    const struct {
        const char* file;
        const char* text;  // null: the file is missing
        std::string line;
    } cases[] = {
        {"GUI/LOGIN_MODE.ui", "dialog DLG_LOGIN 250 330 300 172\n  frob\nend\n",
         "[T] GUI: GUI/LOGIN_MODE.ui: line 2: unknown statement 'frob'\n"},
        {"GUI/LOGIN_MODE.ui", "", "[T] GUI: GUI/LOGIN_MODE.ui: no statement in the layout\n"},
        {"GUI/LOGIN_MODE.ui", "dialog DLG_LOGIN 250 330 300 172\n",
         "[T] GUI: GUI/LOGIN_MODE.ui: dialog DLG_LOGIN has no end\n"},
        {"GUI/GAME_MODE.ui", nullptr, "[T] GUI: GUI/GAME_MODE.ui: cannot read the file\n"},
        {"GUI/GAME_MODE.ui", huge.c_str(), "[T] GUI: GUI/GAME_MODE.ui: larger than 16 MB\n"},
        {"GUI/LOGIN_MODE.ui", crowded.c_str(),
         "[T] GUI: GUI/LOGIN_MODE.ui: line 6145: more than 4096 dialogs and controls\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.text ? std::string(c.text).substr(0, 80) : "(missing)"));
        LayoutInstallation install;
        fs::remove(install / c.file);
        if (c.text) WriteFile(install / c.file, c.text);
        const RunResult run = install.Run("NOCHECK");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(install.Log(), kDisplayLine + c.line + kGuiFailedLine + kExitLine);
        EXPECT_EQ(run.err, "[Error message] " + Utf8(kGuiFailedBox + kErrorTail) + "\n");
        // No window and no other service: start-up ended at the GUI.
        EXPECT_EQ(install.Calls(), (std::vector<std::string>{"load TestServices", "unload TestServices"}));
    }
}

TEST(LayoutFailure, TheStagedLayoutsStillStart) {
    LayoutInstallation install;
    const RunResult run = install.Run("NOCHECK");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(install.Log(), kDisplayLine + kExitLine);
    const std::vector<std::string> calls = install.Calls();
    for (const char* call : {"make Input", "Scene.Init window 800 600 32 0", "Input.Update quit"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "make UInterface"), calls.end());
}
