// Temporary folders and files, the staged data, waiting on a condition, the error log's texts, the test
// window and the staged packages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "Common/Component.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "support/Packages.h"
#include "support/Wait.h"
#include "support/Window.h"

namespace fs = std::filesystem;
using namespace support;

namespace {

// The inner block ends the folder's life, so the check after it sees what the destructor left; the
// path is copied out beforehand for that.
TEST(TempFolderTest, AFreshFolderGoesWithEverythingInIt) {
    std::string path;
    {
        TempFolder folder("vd-support");
        path = folder.Path();
        ASSERT_FALSE(path.empty());
        // With start position 0, rfind can match at index 0 alone, so this is a starts-with test;
        // a miss gives npos.
        EXPECT_EQ(fs::path(path).filename().string().rfind("vd-support-", 0), 0u);
        EXPECT_TRUE(fs::is_directory(path));
        EXPECT_TRUE(fs::is_empty(path));
        EXPECT_EQ(folder / "a.txt", path + "/a.txt");
        // The length 3 is given because a plain "x\0y" would end at the zero byte as "x"; Deep and
        // Er do not exist yet and must be made by the write.
        EXPECT_TRUE(folder.Write("Deep/Er/b.bin", std::string("x\0y", 3)));
        EXPECT_EQ(folder.Read("Deep/Er/b.bin"), std::string("x\0y", 3));
        EXPECT_TRUE(folder.Exists("Deep/Er"));
        EXPECT_FALSE(folder.Exists("c.txt"));
        // A missing file reads like an empty one, so Exists is what tells them apart.
        EXPECT_EQ(folder.Read("c.txt"), "");
        TempFolder other("vd-support");
        EXPECT_NE(other.Path(), path);
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(TempFolderTest, FilesAreReplacedWholeAndReadByLines) {
    TempFolder folder;
    const std::string file = folder / "lines.txt";
    ASSERT_TRUE(WriteFile(file, "a long first line\nsecond\n"));
    // The second text (13 bytes) is shorter than the first (25), so an overwrite that did not
    // truncate would leave a tail behind.
    ASSERT_TRUE(WriteFile(file, "one\ntwo\n\nfour"));
    EXPECT_EQ(ReadFile(file), "one\ntwo\n\nfour");
    // The empty third line is kept, and "four" counts as a line though no line end follows it.
    EXPECT_EQ(ReadLines(file), (std::vector<std::string>{"one", "two", "", "four"}));
    EXPECT_EQ(ReadLines(folder / "missing"), std::vector<std::string>{});
    EXPECT_FALSE(WriteFile(folder / "lines.txt/inside", "x"));  // a file is no folder
}

TEST(TempFolderTest, TheCurrentFolderComesBack) {
    const fs::path before = fs::current_path();
    std::string work;
    {
        TempFolder folder;
        // Declared after the folder and so destroyed before it: the current folder is put back
        // before the temporary one is removed. WorkFolder gets the same order from its base and
        // its member.
        InFolder in(folder.Path());
        // Both sides are made canonical, since the temporary folder's path may lead through a
        // symbolic link.
        EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(folder.Path()));
    }
    EXPECT_EQ(fs::current_path(), before);
    {
        WorkFolder folder("vd-support");
        work = folder.Path();
        EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(work));
        WriteFile("errlog.txt", "[T] line\n");
        EXPECT_EQ(folder.ErrLog(), "[T] line\n");
    }
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_FALSE(fs::exists(work));
}

TEST(StageFolderTest, TheEnvironmentNamesTheStage) {
    // Needs VD_STAGE in the environment: getenv gives null otherwise, which cannot be compared
    // with a string.
    EXPECT_EQ(StageFolder(), std::getenv("VD_STAGE"));
    EXPECT_TRUE(fs::is_directory(StageFolder() + "/Packages"));
}

TEST(StageFolderTest, StagedDataIsLinkedIntoAFolder) {
    TempFolder folder;
    ASSERT_TRUE(LinkStageData(folder.Path(), {"Object", "Body"}));
    EXPECT_TRUE(fs::is_symlink(folder / "Object"));
    // read_symlink gives the stored target unresolved, so the link must name the stage folder
    // exactly as StageFolder() spells it.
    EXPECT_EQ(fs::read_symlink(folder / "Body"), fs::path(StageFolder()) / "Body");
    EXPECT_TRUE(fs::exists(folder / "Object/stage_always_01.mod"));
    EXPECT_FALSE(LinkStageData(folder.Path(), {"Object"})) << "the name is taken";
}

TEST(WaitForTest, AConditionIsWaitedForUntilItHoldsOrTheWaitRunsOut) {
    int polls = 0;
    // False on the first two polls and true on the third; the count of 3 then shows that the
    // condition is not run again once it has held.
    EXPECT_TRUE(WaitFor([&] { return ++polls == 3; }));
    EXPECT_EQ(polls, 3);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitFor([] { return false; }, std::chrono::milliseconds(30)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(ErrLogTextTest, StampsAndSourceLinesAreNormalised) {
    EXPECT_EQ(NormaliseLog("[GameClient\\Src\\frame\\WinMain/123][2004/03/05 07:08:09] !\"x\"\n"
                           "[2004/03/05 07:08:09] 800 x 600 x 32\n"),
              "[GameClient\\Src\\frame\\WinMain/L][T] !\"x\"\n[T] 800 x 600 x 32\n");
}

TEST(ErrLogTextTest, TextsAfterThePrefixesBySource) {
    const std::string log =
        "[GameClient\\Src\\game\\Game/10][2004/03/05 07:08:09] NULL != pScene\n"
        "[2004/03/05 07:08:09] [bracketed] message] with\n"
        "[GameClient\\Src\\game\\GameProcessPacket/77][2004/03/05 07:08:09] size\n"
        "not a log line\n"
        "[GameClient\\Src\\game\\Game/11][2004/03/05 07:08:09] NULL != pScene\n";
    // The line without a stamp is dropped, and brackets that belong to the text survive the
    // cutting of the prefixes.
    EXPECT_EQ(LogTexts(log), (std::vector<std::string>{"NULL != pScene", "[bracketed] message] with", "size",
                                                        "NULL != pScene"}));
    // "Game" also begins "GameProcessPacket", so the source must match as a whole name; that is
    // why "size" counts 0 for it below.
    EXPECT_EQ(LogTexts(log, "GameClient\\Src\\game\\Game"), (std::vector<std::string>{"NULL != pScene", "NULL != pScene"}));
    EXPECT_EQ(CountLogText(log, "size"), 1);
    EXPECT_EQ(CountLogText(log, "size", "GameClient\\Src\\game\\Game"), 0);
    EXPECT_EQ(CountLogText(log, "NULL != pScene", "GameClient\\Src\\game\\Game"), 2);
}

// Kept outside the test because a window procedure is a plain function and cannot capture a local.
std::vector<UINT> s_messages;
LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    s_messages.push_back(message);
    return Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(TestWindowTest, MessagesReachTheProcedureAndTheWindowGoes) {
    s_messages.clear();
    HWND hwnd = nullptr;
    {
        TestWindow window(320, 240, WS_CAPTION, RecordingProc);
        hwnd = window.Handle();
        ASSERT_NE(hwnd, nullptr);
        RECT client{};
        ASSERT_TRUE(Platform::GetClientRect(hwnd, &client));
        // The size asked for is that of the client area; the caption comes on top of it.
        EXPECT_EQ(client.right - client.left, 320);
        EXPECT_EQ(client.bottom - client.top, 240);
        // Drops the messages of the window's creation, so the search below sees later ones.
        s_messages.clear();
        // Posting just queues the message; the procedure gets it when Pump dispatches.
        Platform::PostMessage(hwnd, WM_USER + 5, 0, 0);
        TestWindow::Pump();
        EXPECT_NE(std::find(s_messages.begin(), s_messages.end(), WM_USER + 5), s_messages.end());
    }
    EXPECT_FALSE(Platform::IsWindow(hwnd));
}

TEST(PackageScopeTest, APackageLivesForItsScope) {
    {
        PackageScope camera("Camera");
        ASSERT_TRUE(camera.Loaded());
        IComponent* made = MakeComponent("Camera");
        ASSERT_NE(made, nullptr);
        // Released inside the scope, while the package it came from is still loaded.
        made->Release();
    }
    EXPECT_EQ(MakeComponent("Camera"), nullptr);
    PackageScope none("NoSuchPackage");
    EXPECT_FALSE(none.Loaded());
    // PackageScope sets the package folder and leaves it set, so the test clears it.
    SetComponentPackageFolder(nullptr);
}

}  // namespace
