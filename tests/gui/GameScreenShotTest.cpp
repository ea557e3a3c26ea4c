// The game screen's heads-up display and chat as drawn: the pixels of a headless frame.
#include <cstdlib>

#include "GuiFixture.h"
#include "LookCatalogue.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;

class GameScreenShotTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        Make();
        gui->SetMode("[GAME_MODE]");
    }
    // Draws one frame over black and reads it back.
    void Shoot() {
        Platform::Renderer* r = Platform::Renderer::ForWindow(hwnd);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->BeginFrame(kBlack));
        gui->Render();
        r->Present();
        ASSERT_TRUE(r->ReadPixels(&m_pixels, &m_w, &m_h));
        ASSERT_EQ(m_w, W);
        ASSERT_EQ(m_h, H);
        if (const char* keep = std::getenv("VD_KEEP_SHOT"); keep && *keep) r->SaveBmp(keep);
    }
    uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_w + x]; }
    RECT Rect(const char* control) {
        RECT r{};
        EXPECT_TRUE(gui->GetControlRect(control, &r)) << control;
        return r;
    }
    // How many pixels of the rectangle are near the colour (each channel within 48).
    int CountNear(const RECT& r, uint32_t colour) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                uint32_t p = At(x, y);
                bool near = true;
                for (int shift : {0, 8, 16}) near = near && std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= 48;
                n += near;
            }
        return n;
    }

    std::vector<uint32_t> m_pixels;
    int m_w = 0, m_h = 0;
};

}  // namespace

TEST_F(GameScreenShotTest, TheBarsAreFilledToTheirShare) {
    gui->SetHP(200, 50);   // a quarter
    gui->SetMP(100, 100);  // full
    gui->SetClassExp(1, 10, 5, 1);
    gui->SetTargetInfo(7, 100, 80, "Wolf");
    Shoot();
    struct Case {
        const char* bar;
        uint32_t fill;
        double share;
    };
    const Case cases[] = {
        {"PRO_HP", 0xFFC03030, 0.25},
        {"PRO_MP", 0xFF3050C0, 1.0},
        {"PRO_CLASSEXP1", 0xFF40B0D0, 0.5},
        {"PRO_TARGET_HP", 0xFFC03030, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bar);
        RECT r = Rect(c.bar);
        const int y = r.top + 2;  // above the centred number
        const int w = r.right - r.left;
        const int inside = r.left + static_cast<int>(w * c.share) - 4;
        EXPECT_EQ(At(r.left + 3, y), c.fill);
        EXPECT_EQ(At(inside, y), c.fill);
        if (c.share < 1.0) EXPECT_NE(At(r.left + static_cast<int>(w * c.share) + 4, y), c.fill);
    }
}

TEST_F(GameScreenShotTest, ChatLinesAreDrawnInTheirColoursAndColourZeroStaysReadable) {
    const std::string wide(40, 'W');
    gui->AddChatLine("", wide, 0xFFFF2020, 0, 1);  // red, party tab
    gui->AddChatLine("", wide, 0, 0, 0);           // colour 0: drawn light
    Shoot();
    RECT log = Rect("CHAT_LINES");
    int lineH = 0, lineW = 0;
    Platform::Renderer::ForWindow(hwnd)->MeasureText(Platform::Renderer::ForWindow(hwnd)->OpenFont(14), "Ag", &lineW,
                                                     &lineH);
    ASSERT_GT(lineH, 0);
    // Newest at the bottom: the light line lies under the red one.
    RECT newest = {log.left, log.bottom - 2 - lineH, log.right, log.bottom - 2};
    RECT older = {log.left, newest.top - lineH, log.right, newest.top};
    EXPECT_GT(CountNear(older, 0xFFFF2020), 20);
    EXPECT_EQ(CountNear(newest, 0xFFFF2020), 0);
    EXPECT_GT(CountNear(newest, 0xFFF0F0F0), 20);
    // The party tab shows the red line alone, at the bottom.
    Click("CHK_CHAT_TAB1");
    Shoot();
    EXPECT_GT(CountNear(newest, 0xFFFF2020), 20);
    EXPECT_EQ(CountNear(older, 0xFFFF2020), 0);
}

TEST_F(GameScreenShotTest, TheMiniMapDrawsItsMarkersAndTheOwnCell) {
    gui->SetMiniMap(1);
    gui->AddMapMarker(250, 250);
    gui->SetPlayerPosition(0, 0);
    Shoot();
    RECT map = Rect("MAP_MINIMAP");
    const int w = map.right - map.left, h = map.bottom - map.top;
    EXPECT_EQ(At(map.left + (w - 1) / 2, map.bottom - 1 - (h - 1) / 2), 0xFFF0D040u);  // the marker, mid-map
    EXPECT_EQ(At(map.left + 1, map.bottom - 2), 0xFFFF4040u);                           // the own cell, bottom left
}

// The town's mini-map is the zone's picture from the installation: the ground's colour, the roads, the
// lake and the walls of the houses where the zone has them, with the markers and the own cell on top.
TEST_F(GameScreenShotTest, TheMiniMapShowsTheZoneUnderItsMarkers) {
    gui->SetMiniMap(1);
    gui->AddMapMarker(100, 400);
    gui->SetPlayerPosition(250, 240);
    Shoot();
    const RECT map = Rect("MAP_MINIMAP");
    const int w = map.right - map.left, h = map.bottom - map.top;
    // The screen pixels of a rectangle of cells (north up).
    const auto cells = [&](int x0, int y0, int x1, int y1) {
        return RECT{map.left + x0 * w / 500, map.bottom - (y1 + 1) * h / 500, map.left + (x1 + 1) * w / 500,
                    map.bottom - y0 * h / 500};
    };
    struct Case {
        const char* what;
        RECT area;
        uint32_t colour;
        double share;  // at least this share of the area's pixels
    };
    const Case cases[] = {
        {"the road west of the square", cells(130, 249, 220, 251), 0xFF9A8A6A, 0.6},
        {"open ground west of the town", cells(40, 240, 70, 260), 0xFF5E8C3E, 0.9},
        {"the lake", cells(360, 140, 380, 180), 0xFF3A6EA8, 0.9},
        {"a house's walls", cells(228, 262, 240, 274), 0xFF3C3026, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int pixels = (c.area.right - c.area.left) * (c.area.bottom - c.area.top);
        ASSERT_GT(pixels, 0);
        EXPECT_GE(CountNear(c.area, c.colour), static_cast<int>(c.share * pixels)) << pixels;
    }
    const auto countExact = [&](uint32_t colour) {
        int n = 0;
        for (int y = map.top; y < map.bottom; ++y)
            for (int x = map.left; x < map.right; ++x) n += At(x, y) == colour;
        return n;
    };
    EXPECT_EQ(countExact(0xFF1E3A24) + countExact(0xFF2E5236), 0);  // no bare grid under it
    EXPECT_EQ(At(map.left + 100 * (w - 1) / 500, map.bottom - 1 - 400 * (h - 1) / 500), 0xFFF0D040u);  // the marker
    EXPECT_EQ(At(map.left + 250 * (w - 1) / 500, map.bottom - 1 - 240 * (h - 1) / 500), 0xFFFF4040u);  // the own cell
    // A zone without a picture keeps the grid.
    gui->SetMiniMap(77);
    Shoot();
    EXPECT_GT(countExact(0xFF1E3A24), w * h / 2);
}

// A window's back is opaque: a window over the world, or in front of another window, hides what is
// behind it; only its own controls are drawn there.
TEST_F(GameScreenShotTest, WindowBacksAreOpaque) {
    const uint32_t kPanel = 0xFF182028;
    Platform::Renderer* r = Platform::Renderer::ForWindow(hwnd);
    for (uint32_t world : {0xFFFFFFFFu, 0xFF000000u}) {
        SCOPED_TRACE(world);
        gui->ShowDialog("DLG_CINFO", 1, 0);
        ASSERT_TRUE(r->BeginFrame(world));
        gui->Render();
        r->Present();
        ASSERT_TRUE(r->ReadPixels(&m_pixels, &m_w, &m_h));
        const RECT d = Rect("DLG_CINFO");
        // A strip of the back between the rows and the border.
        EXPECT_EQ(At(d.left + 4, d.top + 40), kPanel);
        EXPECT_EQ(At(d.right - 4, d.top + 100), kPanel);
    }
    // The skill window in front of the inventory: none of the inventory's cells shows through where
    // the two meet.
    gui->ShowDialog("DLG_INVEN", 1, 0);
    gui->ShowDialog("DLG_SKILL", 1, 0);  // shown later: in front of the inventory
    Shoot();
    const RECT front = Rect("DLG_SKILL"), back = Rect("GRID_INVEN");
    const RECT both = {std::max(front.left, back.left) + 2, std::max(front.top, back.top) + 40,
                       std::min(front.right, back.right) - 2, std::min(front.bottom, back.bottom) - 2};
    ASSERT_LT(both.left, both.right);
    ASSERT_LT(both.top, both.bottom);
    int other = 0;
    for (int y = both.top; y < both.bottom; ++y)
        for (int x = front.left + 1; x < front.left + 9; ++x) other += At(x, y) != kPanel;
    EXPECT_EQ(other, 0);
}

namespace {

// The pixels of a rectangle that are drawn in the light text colour, by their place in it.
std::vector<bool> TextMask(const std::vector<uint32_t>& pixels, int width, const RECT& r) {
    std::vector<bool> mask;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            mask.push_back(((p >> 16) & 0xFF) >= 0xC0 && ((p >> 8) & 0xFF) >= 0xC0 && (p & 0xFF) >= 0xC0);
        }
    return mask;
}

}  // namespace

// An item lifted out of its cell follows the mouse showing its name as the cell showed it.
TEST_F(GameScreenShotTest, ADraggedItemShowsItsName) {
    InstalledCatalogue catalogue;
    gui->AddInventoryItem(501, 2001, 0, 0, 0, 0, 0);  // two jackets: one lifted, one left in its cell
    gui->AddInventoryItem(502, 2001, 0, 0, 0, 0, 0);
    gui->ShowDialog("DLG_INVEN", 1, 0);
    POINT first{}, second{};
    ASSERT_TRUE(gui->GetCellCentre("GRID_INVEN", 0, &first));
    ASSERT_TRUE(gui->GetCellCentre("GRID_INVEN", 1, &second));
    const RECT grid = Rect("GRID_INVEN");
    const int cw = (grid.right - grid.left) / 5, ch = (grid.bottom - grid.top) / 8;
    const POINT to{560, 120};  // over the world
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(first.x, first.y));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
    Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    Shoot();
    const RECT left = {second.x - cw / 2, second.y - ch / 2, second.x - cw / 2 + cw, second.y - ch / 2 + ch};
    const RECT lifted = {to.x - cw / 2, to.y - ch / 2, to.x - cw / 2 + cw, to.y - ch / 2 + ch};
    const std::vector<bool> cell = TextMask(m_pixels, m_w, left), dragged = TextMask(m_pixels, m_w, lifted);
    ASSERT_EQ(cell.size(), dragged.size());
    // A text pixel of one with none of the other's within a pixel of it: the two are drawn alike where
    // the backgrounds' blending moves an edge by one pixel.
    const auto near = [&](const std::vector<bool>& mask, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < cw && ny < ch && mask[static_cast<size_t>(ny * cw + nx)]) return true;
            }
        return false;
    };
    int text = 0, differ = 0;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const size_t i = static_cast<size_t>(y * cw + x);
            text += cell[i];
            differ += (cell[i] && !near(dragged, x, y)) || (dragged[i] && !near(cell, x, y));
        }
    EXPECT_GT(text, 30);             // the cell shows its name
    EXPECT_LT(differ, text / 10);    // and the lifted item the same name in the same place
    Send(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

// A name longer than its cell holds is shown in whole words ending with "..", and the mouse over the
// cell shows the whole name beside it.
TEST_F(GameScreenShotTest, ANameTooLongForItsCellHasATooltip) {
    ScopedLookCatalogue catalogue;
    gui->AddInventoryItem(501, 3001, 0, 0, 0, 0, 0);
    gui->AddInventoryItem(502, 2001, 0, 0, 0, 0, 0);  // no name in this catalogue: its number fits
    gui->ShowDialog("DLG_INVEN", 1, 0);
    const std::vector<std::string> shown = gui->GetList("shown GRID_INVEN");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], LookCatalogue::kLongName);
    POINT cell{};
    ASSERT_TRUE(gui->GetCellCentre("GRID_INVEN", 0, &cell));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(cell.x, cell.y));
    Shoot();
    EXPECT_EQ(gui->GetValue("tooltip"), LookCatalogue::kLongName);
    // The tooltip is drawn by the pointer, over the other cells.
    EXPECT_GT(CountNear(RECT{cell.x + 14, cell.y + 18, cell.x + 114, cell.y + 34}, 0xFF303848), 100);
    ASSERT_TRUE(gui->GetCellCentre("GRID_INVEN", 1, &cell));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(cell.x, cell.y));
    Shoot();
    EXPECT_EQ(gui->GetValue("tooltip"), "");
}
