/*
 * Checks display modes against a list given in an environment variable, and how windows count as
 * full screen while a mode is applied. The fixture sets the variable before InitVideo. The applied
 * mode is shared by the whole process, so it is restored both before and after each test; a width
 * of 0 stands for no applied mode. A last test reads what a message box writes when there is no
 * screen.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/Display.h"
#include "Platform/Window.h"

using namespace Platform;

namespace {

LRESULT PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VD_DISPLAY_MODES", "800x600x32,1024x768x16", 1);
        ASSERT_TRUE(InitVideo());
        // A mode's zero fields are filled from the applied mode, so one left over would change the
        // answers.
        RestoreDisplayMode();
    }
    void TearDown() override {
        RestoreDisplayMode();
        ShutdownVideo();
        unsetenv("VD_DISPLAY_MODES");
    }
};

TEST_F(DisplayTest, ModesNameOnlyTheirNonzeroFields) {
    struct Case {
        DisplayMode mode;
        bool supported;
    } cases[] = {
        {{800, 600, 32}, true},   {{1024, 768, 16}, true}, {{1024, 768, 32}, false}, {{640, 480, 32}, false},
        {{0, 0, 32}, true},       // the display's own size (the list's first mode) at 32 bits
        {{0, 0, 16}, false},      {{1024, 768, 0}, false}, {{800, 600, 0}, true},
        {{0, 0, 0}, true},
    };
    // Zero fields are completed first and the result is looked up: 1024 x 768 x 0 takes the
    // display's 32 bits and is not listed, while 800 x 600 x 0 becomes the listed 800 x 600 x 32.
    for (const Case& c : cases)
        EXPECT_EQ(TestDisplayMode(c.mode), c.supported)
            << c.mode.width << "x" << c.mode.height << "x" << c.mode.bitsPerPixel;
    DisplayMode none = GetAppliedDisplayMode();
    EXPECT_EQ(none.width, 0);  // testing changes nothing
}

TEST_F(DisplayTest, ApplyRecordsTheCompletedModeAndRestoreClearsIt) {
    EXPECT_FALSE(ApplyDisplayMode({1024, 768, 32}));
    EXPECT_EQ(GetAppliedDisplayMode().width, 0);
    ASSERT_TRUE(ApplyDisplayMode({1024, 768, 16}));
    DisplayMode applied = GetAppliedDisplayMode();
    EXPECT_EQ(applied.width, 1024);
    EXPECT_EQ(applied.height, 768);
    EXPECT_EQ(applied.bitsPerPixel, 16);
    EXPECT_FALSE(TestDisplayMode({0, 0, 32}));  // unnamed fields now come from 1024 x 768
    EXPECT_FALSE(ApplyDisplayMode({800, 600, 0}));  // 800 x 600 at the current 16 bits is not listed
    EXPECT_EQ(GetAppliedDisplayMode().width, 1024);
    ASSERT_TRUE(ApplyDisplayMode({800, 600, 32}));
    // The same question was refused under 1024 x 768; the size now comes from 800 x 600, which is
    // listed at 32 bits.
    EXPECT_TRUE(TestDisplayMode({0, 0, 32}));
    RestoreDisplayMode();
    EXPECT_EQ(GetAppliedDisplayMode().width, 0);
}

TEST_F(DisplayTest, PopupIsFullScreenOnlyWhileAModeIsApplied) {
    RegisterClass(WindowClass{"Display Class", PlainProc, 0});
    HWND borderless = CreateWindow("Display Class", "popup", WS_POPUP, 0, 0, 800, 600);
    ASSERT_NE(borderless, nullptr);
    // Size and style already fit the first mode, so only the missing applied mode makes this
    // false.
    EXPECT_FALSE(IsFullScreenWindow(borderless));
    ASSERT_TRUE(ApplyDisplayMode({800, 600, 32}));
    HWND full = CreateWindow("Display Class", "full", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600);
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(IsFullScreenWindow(full));
    RECT client;
    ASSERT_TRUE(GetClientRect(full, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    HWND framed = CreateWindow("Display Class", "framed", WS_CAPTION, 0, 0, 800, 600);
    // This window has the mode's size too, but a caption instead of the popup style.
    EXPECT_FALSE(IsFullScreenWindow(framed));
    RestoreDisplayMode();
    // The window itself has not changed, so the answer must follow the current mode and not one
    // stored at creation.
    EXPECT_FALSE(IsFullScreenWindow(full));
    UnregisterClass("Display Class");
}

TEST(MessageBoxTest, HeadlessBoxGoesToStandardErrorAsUtf8) {
    // Stops here if there is a screen, where a real box could wait for someone to answer it.
    ASSERT_TRUE(IsHeadless());
    testing::internal::CaptureStderr();
    // "에러" in CP949.
    int answer = MessageBox(nullptr, "\xbf\xa1\xb7\xaf text", "Error message", MB_OK | MB_ICONERROR);
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDOK);
    // The title comes in brackets, and the two CP949 characters of two bytes each are written as
    // three UTF-8 bytes each.
    EXPECT_EQ(written, "[Error message] \xec\x97\x90\xeb\x9f\xac text\n");
}

}  // namespace
