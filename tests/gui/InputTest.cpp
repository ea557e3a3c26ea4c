/*
 * Drives CInput through a real window: mouse and key messages are posted and dispatched at once,
 * and the state they leave is read after the next Update, which closes a frame. Wheel steps are
 * the exception, going in through AddWheel directly. The fixture gives each test its own window
 * and input object, with a mouse area of 800 by 600.
 */
#include <gtest/gtest.h>

#include "CInput.h"
#include "Platform/Window.h"
#include "support/Window.h"

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(hwnd, nullptr);
        input = new CInput();
        ASSERT_EQ(input->Init(nullptr, hwnd, 1), 1);
        input->SetMouseArea(0, 0, 800, 600);
    }
    void TearDown() override {
        // TearDown runs even when an assertion ended SetUp early, so the pointer may still be
        // null.
        if (input) input->Release();
    }
    // Posts window messages and hands them out, as the main loop does before a frame.
    void Deliver(UINT msg, WPARAM w, LPARAM l) {
        Platform::PostMessage(hwnd, msg, w, l);
        MSG m;
        while (Platform::PeekMessage(&m)) Platform::DispatchMessage(&m);
    }
    support::TestWindow m_window{800, 600};
    // Initialised from m_window, so it must stay declared after it.
    HWND hwnd = m_window.Handle();
    CInput* input = nullptr;
};

}  // namespace

TEST_F(InputTest, InitNeedsAWindow) {
    CInput* other = new CInput();
    EXPECT_EQ(other->Init(nullptr, nullptr, 1), 0);
    other->Release();
}

TEST_F(InputTest, WheelIsSignExtendedAndGatheredForOneFrame) {
    // 65416 is 65536 - 120, so the three steps add up to -120 - 120 + 120 = -120.
    input->AddWheel(65416);  // -120 as 16 bits
    input->AddWheel(65416);
    input->AddWheel(120);
    EXPECT_EQ(input->GetWheel(), 0);  // counted at the next Update
    input->Update();
    EXPECT_EQ(input->GetWheel(), -120);
    input->Update();
    EXPECT_EQ(input->GetWheel(), 0);
}

TEST_F(InputTest, MovementSinceThePreviousUpdateAndTheArea) {
    Deliver(WM_MOUSEMOVE, 0, MAKELPARAM(100, 200));
    input->Update();
    Deliver(WM_MOUSEMOVE, 0, MAKELPARAM(130, 190));
    input->Update();
    EXPECT_EQ(input->GetMouseX(), 130);
    EXPECT_EQ(input->GetMouseY(), 190);
    EXPECT_EQ(input->GetMouseDX(), 30);
    EXPECT_EQ(input->GetMouseDY(), -10);
    input->Update();
    EXPECT_EQ(input->GetMouseDX(), 0);
    // Both coordinates leave the area: -5 is held at 0, and 900 at 599, the last row of 600.
    Deliver(WM_MOUSEMOVE, 0, MAKELPARAM(-5, 900));
    input->Update();
    EXPECT_EQ(input->GetMouseX(), 0);
    EXPECT_EQ(input->GetMouseY(), 599);
}

TEST_F(InputTest, ClicksLastOneFrameAndButtonsAreHeld) {
    Deliver(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    input->Update();
    EXPECT_TRUE(input->IsLeftClicked());
    EXPECT_TRUE(input->IsLeftButtonDown());
    EXPECT_FALSE(input->IsRightClicked());
    input->Update();
    EXPECT_FALSE(input->IsLeftClicked());
    EXPECT_TRUE(input->IsLeftButtonDown());
    Deliver(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    Deliver(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    input->Update();
    EXPECT_FALSE(input->IsLeftButtonDown());
    EXPECT_TRUE(input->IsRightClicked());
    EXPECT_TRUE(input->IsRightButtonDown());
    Deliver(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(10, 10));
    input->Update();
    EXPECT_TRUE(input->IsMiddleButtonDown());
}

TEST_F(InputTest, KeysByScanCode) {
    // The low word is the repeat count, and bits 16 to 23 hold the scan code, here 17.
    Deliver(WM_KEYDOWN, 'W', 1 | (17 << 16));
    input->Update();
    EXPECT_TRUE(input->IsKeyDown(17));
    EXPECT_FALSE(input->IsKeyDown(30));
    // Codes outside the key table must answer false.
    EXPECT_FALSE(input->IsKeyDown(-1));
    EXPECT_FALSE(input->IsKeyDown(300));
    // Bits 30 and 31 mark a key that was down and is being released; LPARAM keeps the shift from
    // overflowing an int.
    Deliver(WM_KEYUP, 'W', 1 | (17 << 16) | (LPARAM{3} << 30));
    input->Update();
    EXPECT_FALSE(input->IsKeyDown(17));
}

TEST_F(InputTest, ATapPressedAndLetGoWithinOneFrameStillCountsOnce) {
    Deliver(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    Deliver(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    Deliver(WM_KEYDOWN, VK_OEM_3, 1 | (41 << 16));
    Deliver(WM_KEYUP, VK_OEM_3, 1 | (41 << 16) | (LPARAM{3} << 30));
    input->Update();
    EXPECT_TRUE(input->IsLeftClicked());
    EXPECT_FALSE(input->IsLeftButtonDown());
    EXPECT_TRUE(input->IsKeyDown(41));
    input->Update();
    EXPECT_FALSE(input->IsLeftClicked());
    EXPECT_FALSE(input->IsKeyDown(41));
    // A held key's repeats are one press.
    Deliver(WM_KEYDOWN, 'W', 1 | (17 << 16));
    input->Update();
    // Bit 30 says the key was already down, so this repeat followed by a release must not count as
    // a new tap.
    Deliver(WM_KEYDOWN, 'W', 1 | (17 << 16) | (LPARAM{1} << 30));
    Deliver(WM_KEYUP, 'W', 1 | (17 << 16) | (LPARAM{3} << 30));
    input->Update();
    EXPECT_FALSE(input->IsKeyDown(17));
}
