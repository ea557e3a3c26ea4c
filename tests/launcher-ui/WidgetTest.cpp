// The widgets both screens share: the press and release rules, the progress arithmetic, the skins and
// the composition on the background copy.
#include <gtest/gtest.h>
#include <ostream>
#include <vector>
#include "LauncherUiSupport.h"
#include "Platform/Window.h"
#include "launcher/BitmapImage.h"
#include "launcher/Canvas.h"
#include "launcher/Element.h"
#include "launcher/LauncherLook.h"
#include "launcher/LauncherWindow.h"
#include "launcher/ProgressBar.h"

namespace {

// A maximum, a position and the filled pixels they give on a bar 360 pixels long.
struct BarCase {
    int64_t max, value;
    int filled;
};

class ProgressBarTest : public ::testing::TestWithParam<BarCase> {};

TEST_P(ProgressBarTest, FillsInProportionWithinItsLength) {
    CProgressBar bar;
    bar.Init(360, 4);
    bar.SetMax(GetParam().max);
    bar.SetPos(GetParam().value);
    EXPECT_EQ(GetParam().filled, bar.Filled());
}

// The share is rounded down: 1 of 7 is 51.4 pixels and gives 51. A position past the maximum fills
// the bar and stops there, while a negative position or a maximum of zero or less gives 0, so
// nothing is divided by zero. The last case has values that 32 bits cannot hold.
INSTANTIATE_TEST_SUITE_P(Values, ProgressBarTest,
                         ::testing::Values(BarCase{1000, 500, 180}, BarCase{1000, 2000, 360}, BarCase{1000, 1000, 360},
                                           BarCase{1000, 0, 0}, BarCase{3, 1, 120}, BarCase{7, 1, 51},
                                           BarCase{0, 10, 0}, BarCase{-5, 10, 0}, BarCase{1000, -1, 0},
                                           BarCase{int64_t{1} << 40, int64_t{1} << 39, 180}));

// State 0 is the normal one and 1 the pressed one. The left and top edges belong to the rectangle,
// the right and bottom ones do not: (10, 20) and (29, 39) are taken, x 30 and y 40 are not. An
// element in state 1 or 2 refuses the press and keeps its state.
TEST(ElementTest, APressTakesOnlyANormalElementInsideItsRectangle) {
    const RECT r{10, 20, 30, 40};
    struct Case {
        int state, x, y;
        bool taken;
        int after;
    };
    for (const Case& c : {Case{0, 10, 20, true, 1}, Case{0, 29, 39, true, 1}, Case{0, 30, 25, false, 0},
                          Case{0, 15, 40, false, 0}, Case{0, 9, 25, false, 0}, Case{1, 15, 25, false, 1},
                          Case{2, 15, 25, false, 2}}) {
        // A copy, because PressElement writes the new state through the pointer and the case is
        // const.
        int state = c.state;
        EXPECT_EQ(c.taken, PressElement(&state, r, c.x, c.y)) << c.state << " " << c.x << "," << c.y;
        EXPECT_EQ(c.after, state);
    }
}

// A pressed element goes back to 0 even when the release falls outside, it just does not act;
// otherwise it would stay pressed. State 2 is left as it is.
TEST(ElementTest, AReleaseActsOnlyInsideAPressedElementAndResetsItEitherWay) {
    const RECT r{10, 20, 30, 40};
    struct Case {
        int state, x, y;
        bool acts;
        int after;
    };
    for (const Case& c : {Case{1, 15, 25, true, 0}, Case{1, 100, 100, false, 0}, Case{0, 15, 25, false, 0},
                          Case{2, 15, 25, false, 2}}) {
        int state = c.state;
        EXPECT_EQ(c.acts, ReleaseElement(&state, r, c.x, c.y)) << c.state;
        EXPECT_EQ(c.after, state);
    }
}

// Gives each test a window of 800 by 600 with its renderer and reads the result back as pixels.
// Colours are 0xAARRGGBB.
class CanvasTest : public ::testing::Test {
protected:
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return Platform::DefWindowProc(h, m, w, l); }
    void SetUp() override {
        ASSERT_TRUE(Platform::InitVideo());
        Platform::RegisterClass(Platform::WindowClass{"Canvas Test", Proc});
        m_hWnd = Platform::CreateWindow("Canvas Test", "canvas", WS_POPUP, 0, 0, 800, 600);
        ASSERT_NE(nullptr, m_hWnd);
        // The global has to name the window before ViewRenderer is called, which takes no window
        // of its own.
        g_hViewWnd = m_hWnd;
        m_pRenderer = ViewRenderer();
        ASSERT_NE(nullptr, m_pRenderer);
    }
    void TearDown() override {
        // Cleared first, so that the global does not name a destroyed window.
        g_hViewWnd = nullptr;
        Platform::DestroyWindow(m_hWnd);
    }
    // Reads the whole picture back for one pixel, row by row from the top. A failed read gives 0,
    // which is no opaque colour and so fails the comparisons in these tests.
    uint32_t Pixel(int x, int y) {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!m_pRenderer->ReadPixels(&px, &w, &h)) return 0;
        return px[static_cast<size_t>(y) * w + x];
    }
    Platform::TextureId Solid(int w, int h, uint32_t argb) {
        std::vector<uint32_t> px(static_cast<size_t>(w) * h, argb);
        return m_pRenderer->CreateTexture(w, h, px.data());
    }

    HWND m_hWnd = nullptr;
    Platform::Renderer* m_pRenderer = nullptr;
};

TEST_F(CanvasTest, WhatNothingRepaintsStaysFromAnEarlierFrame) {
    CCanvas dc(m_pRenderer);
    Platform::TextureId back = Solid(800, 600, 0xFF102030);
    Platform::TextureId red = Solid(20, 20, 0xFFFF0000);
    Platform::TextureId panel = Solid(100, 100, 0xFF00FF00);
    dc.SetBackground(back);

    dc.DrawBitmap(red, 10, 10, 20, 20);
    dc.DrawBitmap(red, 300, 300, 20, 20);
    ASSERT_TRUE(dc.Show());
    EXPECT_EQ(0xFFFF0000u, Pixel(15, 15));
    // The next frame draws only the panel over the first square: the second one is still there.
    dc.DrawBitmap(panel, 0, 0, 100, 100);
    ASSERT_TRUE(dc.Show());
    EXPECT_EQ(0xFF00FF00u, Pixel(15, 15));
    EXPECT_EQ(0xFFFF0000u, Pixel(305, 305));
    EXPECT_EQ(0xFF102030u, Pixel(500, 500));
    // Three pictures were drawn, but the panel covers 0 to 100 both ways and with it the square at
    // 10 to 30. The square at 300 and the panel remain.
    EXPECT_EQ(2u, dc.OpCount());  // the covered square is forgotten

    // Drawing the same frame again and again keeps what is kept bounded.
    for (int i = 0; i < 50; ++i) {
        dc.DrawBitmap(panel, 0, 0, 100, 100);
        dc.FillRect(0, 0, 30, 4, LauncherLook::kBarColour);
        dc.DrawText(m_pRenderer->OpenFont(12), 5, 50, "status", LauncherLook::kTextColour);
        dc.Show();
    }
    // The far square, the panel, the bar and the text. Each round's panel covers the panel, bar
    // and text of the round before, so 50 rounds leave no more than one does.
    EXPECT_EQ(4u, dc.OpCount());
    EXPECT_EQ(LauncherLook::kBarColour, Pixel(10, 2));
    // Clear drops the kept drawing but not the background, whose colour shows again where the
    // panel was.
    dc.Clear();
    ASSERT_TRUE(dc.Show());
    EXPECT_EQ(0xFF102030u, Pixel(15, 15));
}

TEST_F(CanvasTest, APictureWithSeeThroughPixelsKeepsWhatLiesBeneath) {
    CCanvas dc(m_pRenderer);
    dc.SetBackground(Solid(800, 600, 0xFF000000));
    Platform::TextureId glass = Solid(40, 40, 0x00FFFFFF);
    dc.FillRect(10, 10, 20, 20, 0xFF0000FF);
    // The false says that the picture is not opaque. It covers the blue rectangle fully, yet the
    // rectangle must be kept, as it shows through: two operations.
    dc.DrawBitmap(glass, 0, 0, 40, 40, false);
    ASSERT_TRUE(dc.Show());
    EXPECT_EQ(0xFF0000FFu, Pixel(15, 15));
    EXPECT_EQ(2u, dc.OpCount());
    // An opaque one over the same place hides it and takes its place.
    dc.DrawBitmap(Solid(40, 40, 0xFF00FF00), 0, 0, 40, 40);
    ASSERT_TRUE(dc.Show());
    EXPECT_EQ(0xFF00FF00u, Pixel(15, 15));
    EXPECT_EQ(1u, dc.OpCount());
}

TEST_F(CanvasTest, ASkinIsDrawnWholeAtItsNaturalSizeAndAMissingOneDrawsNothing) {
    CBitmapImage skin;
    ASSERT_EQ(S_OK, skin.Load(LauncherUi::Stage() + "/launcher/START0.SKN"));  // through the resolver
    // The same skin read by the test helper gives the size and pixels to expect.
    LauncherUi::CImage file = LauncherUi::Skin("start0.skn");
    ASSERT_GT(file.width, 0);
    EXPECT_EQ(file.width, skin.Width());
    EXPECT_EQ(file.height, skin.Height());

    CBitmapImage missing;
    EXPECT_EQ(E_FAIL, missing.Load("Launcher/none.skn"));
    EXPECT_FALSE(missing.IsLoaded());

    CCanvas dc(m_pRenderer);
    EXPECT_EQ(S_OK, skin.Draw(100, 200, dc));
    EXPECT_EQ(E_FAIL, missing.Draw(0, 0, dc));
    ASSERT_TRUE(dc.Show());
    // Two opposite corners and the middle: a skin that is shifted, scaled or cut would miss at
    // least one of its edges.
    for (auto [x, y] : {std::pair{0, 0}, {file.width / 2, file.height / 2}, {file.width - 1, file.height - 1}})
        EXPECT_EQ(file.At(x, y), Pixel(100 + x, 200 + y)) << x << "," << y;
    // Just outside the skin's corner, and where the missing skin was to go: both stay black, as no
    // background was set.
    EXPECT_EQ(0xFF000000u, Pixel(99, 199));
    EXPECT_EQ(0xFF000000u, Pixel(0, 0));
}

// Where a bar at (217, 446) shows: the filled part and its outline, whose pen is as wide as the bar is
// thick and centred on the part's edge pixels.
struct BarDrawCase {
    int thickness;
    int64_t value;  // of 1000
    // A pen 4 wide reaches 2 pixels before its edge pixel and 1 after it. At 500 the part fills
    // 217 to 396, so the drawing runs from 215 to 397 and right is 398, that is 217 + 180 + 1. A
    // pen 5 wide reaches 2 both ways, and one of 1 adds nothing.
    int left, top, right, bottom;  // the drawn pixels, right and bottom excluded; all 0: nothing
};
// googletest finds this by its name and prints the case readably instead of as raw bytes.
void PrintTo(const BarDrawCase& c, std::ostream* os) { *os << c.thickness << " thick at " << c.value; }

class ProgressBarDrawTest : public CanvasTest, public ::testing::WithParamInterface<BarDrawCase> {};

TEST_P(ProgressBarDrawTest, DrawsTheFilledPartWithItsOutline) {
    const BarDrawCase& c = GetParam();
    CCanvas dc(m_pRenderer);
    CProgressBar bar;
    bar.Init(360, c.thickness);
    bar.SetMax(1000);
    bar.SetPos(c.value);
    bar.Draw(217, 446, dc);
    ASSERT_TRUE(dc.Show());
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(m_pRenderer->ReadPixels(&px, &w, &h));
    // The area searched is wider than the largest drawing, so pixels drawn outside the expected
    // rectangle are caught too. With the four zeros no pixel counts as inside, and none may have
    // the bar's colour.
    for (int y = 430; y < 466; ++y)
        for (int x = 200; x < 600; ++x) {
            bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
            // Asserts, so that a wrong drawing stops at its first pixel and does not report
            // thousands.
            ASSERT_EQ(inside, px[static_cast<size_t>(y) * w + x] == LauncherLook::kBarColour) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Outline, ProgressBarDrawTest,
                         ::testing::Values(BarDrawCase{4, 500, 215, 444, 217 + 180 + 1, 446 + 4 + 1},
                                           BarDrawCase{4, 1000, 215, 444, 217 + 360 + 1, 446 + 4 + 1},
                                           BarDrawCase{4, 3, 215, 444, 217 + 1 + 1, 446 + 4 + 1},
                                           BarDrawCase{5, 500, 215, 444, 217 + 180 + 2, 446 + 5 + 2},
                                           BarDrawCase{1, 500, 217, 446, 217 + 180, 446 + 1},
                                           BarDrawCase{4, 0, 0, 0, 0, 0}));

// Windows keeps red in the lowest byte, the renderer has it above green and blue. The grey has
// three equal parts and would look right in either order; the other two colours show a mix-up.
TEST(LookTest, ColoursAreTheWindowsValuesInTheRenderersOrder) {
    EXPECT_EQ(0xFFEBE7E3u, LauncherLook::kTextColour);
    EXPECT_EQ(0xFF686868u, LauncherLook::kGreyTextColour);
    EXPECT_EQ(0xFFCE3F0Eu, LauncherLook::kBarColour);
}

}  // namespace
