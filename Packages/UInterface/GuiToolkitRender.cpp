// Drawing the GUI through the window's renderer, over whatever the scene drew.
#include <algorithm>

#include "GuiText.h"
#include "GuiToolkit.h"
#include "Platform/System.h"
#include "Platform/Window.h"

namespace gui {
namespace {

// Panels are opaque: nothing behind a window reads through it.
constexpr DWORD kPanel = 0xFF182028, kBorder = 0xFF7890A8, kTitleBar = 0xFF2C4460, kText = 0xFFF0F0F0;
// Colours are ARGB with alpha in the top byte, so 0xFF is opaque.
constexpr DWORD kButton = 0xFF3A5272, kButtonHover = 0xFF4E6C94, kButtonPressed = 0xFF22344C;
constexpr DWORD kDisabled = 0xFF50545A, kEditBack = 0xFF0C1014, kEditFocus = 0xFFE8C060;
constexpr DWORD kProgressBack = 0xFF202428, kProgressFill = 0xFFB03030, kSelected = 0xFF40608A;
// Alpha 0x60 is 96 of 255, so what lies under the shade still shows through.
constexpr DWORD kShade = 0x60000000, kTooltip = 0xFF303848;
constexpr DWORD kMapGround = 0xFF1E3A24, kMapGrid = 0xFF2E5236, kMapMarker = 0xFFF0D040, kMapSelf = 0xFFFF4040;

}  // namespace

// Zero means "default" for both font and colour, which is why callers can pass c.colour unchecked.
// The text is centred vertically and nothing is clipped here. For a rectangle from 10 to 110 and
// text 40 wide, x is 14 for left, 40 for centre and 66 for right.
void Toolkit::DrawTextIn(const std::string& text, const RECT& r, Align align, DWORD colour, Platform::FontId font) {
    if (text.empty()) return;
    if (!font) font = m_font;
    int w = 0, h = 0;
    m_pRenderer->MeasureText(font, text, &w, &h);
    int x = align == Align::Left ? r.left + 4 : align == Align::Center ? (r.left + r.right - w) / 2 : r.right - w - 4;
    int y = (r.top + r.bottom - h) / 2;
    m_pRenderer->DrawText(font, x, y, text, colour ? colour : kText);
}

// Wraps the text greedily at spaces in the cell font, centres the lines in r and returns true when
// something didn't fit. DrawGrid uses that result to offer the full caption as a tooltip.
bool Toolkit::DrawCaption(const std::string& text, const RECT& r, DWORD colour) {
    const auto width = [&](const std::string& t) {
        int w = 0, h = 0;
        m_pRenderer->MeasureText(m_cellFont, t, &w, &h);
        return w;
    };
    int lw = 0, lh = 12;
    m_pRenderer->MeasureText(m_cellFont, "Ag", &lw, &lh);
    // Lines sit one pixel closer than the font's height to fit more of them. The floor of 1 keeps
    // the division for maxLines valid.
    lh = std::max(1, lh - 1);
    const int room = static_cast<int>(r.right - r.left) - 4;
    // Most captions fit on one line as they are: drawn so, without splitting them into words each frame.
    if (!text.empty() && text.front() != ' ' && text.back() != ' ' && text.find("  ") == std::string::npos &&
        width(text) <= room) {
        const int top = (r.top + r.bottom - lh) / 2;
        DrawTextIn(text, RECT{r.left, top, r.right, top + lh}, Align::Center, colour, m_cellFont);
        return false;
    }
    // At least one line is allowed even in a rectangle lower than the font. With lh 11 and a
    // height of 34, three lines fit.
    const size_t maxLines = static_cast<size_t>(std::max(1, static_cast<int>(r.bottom - r.top) / lh));
    std::vector<std::string> words, lines;
    for (size_t start = 0; start <= text.size();) {
        size_t space = text.find(' ', start);
        if (space == std::string::npos) space = text.size();
        // Leading, trailing or repeated spaces give empty pieces, which are dropped here so that
        // they never become words.
        if (space > start) words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    bool cut = false;
    for (size_t i = 0; i < words.size();) {
        // Words remain but the last permitted line is taken, so the rest is left out.
        if (lines.size() == maxLines) {
            cut = true;
            break;
        }
        // Each line takes its first word without measuring it, so the loop moves on even when that
        // word is wider than the room.
        std::string line = words[i++];
        while (i < words.size() && width(line + " " + words[i]) <= room) line += " " + words[i++];
        cut = cut || width(line) > room;  // one word wider than the room
        lines.push_back(std::move(line));
    }
    // Empty text and text of spaces only end here, with nothing drawn and nothing cut.
    if (lines.empty()) return false;
    if (cut && lines.size() == maxLines) {
        // Whole words, then "..": never a name cut inside a word.
        std::string& last = lines.back();
        while (width(last + "..") > room && last.find(' ') != std::string::npos) last.erase(last.rfind(' '));
        // The loop above stops once a single word is left, so the dots always follow at least one
        // word.
        last += "..";
    }
    // The lines are centred as one block: two lines of 11 in a height of 34 start 6 below the top.
    const int top = (r.top + r.bottom - static_cast<int>(lines.size()) * lh) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int y = top + static_cast<int>(i) * lh;
        DrawTextIn(lines[i], RECT{r.left, y, r.right, y + lh}, Align::Center, colour, m_cellFont);
    }
    return cut;
}

// Runs after the dialogs, because lists and grids set m_tooltip while they draw. A drag suppresses
// it.
void Toolkit::DrawTooltip() {
    if (m_tooltip.empty() || m_bDragging) return;
    int w = 0, h = 0;
    m_pRenderer->MeasureText(m_cellFont, m_tooltip, &w, &h);
    // Below and right of the pointer, kept on the screen.
    const int x = std::max(0, std::min(m_nMouseX + 14, m_nWidth - w - 8));
    // The inner min pulls the box back from the bottom edge, and the outer max wins when the box
    // is taller than the screen, so its top stays visible. On a 600 high screen with h 14 and the
    // pointer at 590, y is 580, not 608.
    const int y = std::max(0, std::min(m_nMouseY + 18, m_nHeight - h - 6));
    m_pRenderer->FillRect(x, y, w + 8, h + 4, kTooltip);
    m_pRenderer->DrawRect(x, y, w + 8, h + 4, kBorder);
    m_pRenderer->DrawText(m_cellFont, x + 4, y + 2, m_tooltip, kText);
}

// Paints one control by kind. It takes a non-const control because pictures and maps load their
// texture on first draw.
void Toolkit::DrawControl(Control& c) {
    const RECT& r = c.rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    Platform::Renderer& g = *m_pRenderer;
    switch (c.def->kind) {
        case Kind::Button: {
            // The order of the tests matters: disabled beats everything, and the pressed face
            // shows only while the pointer is still over the button. The control's own colour
            // replaces just the resting face.
            DWORD face = !c.enabled ? kDisabled
                         : m_pPressed == &c && m_pHover == &c ? kButtonPressed
                         : m_pHover == &c ? kButtonHover
                                          : (c.colour ? c.colour : kButton);
            g.FillRect(r.left, r.top, w, h, face);
            g.DrawRect(r.left, r.top, w, h, kBorder);
            DrawTextIn(c.text, r, Align::Center, c.enabled ? kText : 0xFFA0A0A0);
            break;
        }
        case Kind::Text:
            DrawTextIn(c.text, r, c.def->align, c.colour);
            break;
        case Kind::Edit:
            DrawEdit(c);
            break;
        case Kind::Check: {
            // The box is a square of at most 16, centred in the row; a lower control shrinks it.
            // The tick is a fill inset by 3 on each side.
            int s = std::min(h, 16);
            int by = r.top + (h - s) / 2;
            g.FillRect(r.left, by, s, s, kEditBack);
            g.DrawRect(r.left, by, s, s, m_pHover == &c ? kEditFocus : kBorder);
            if (c.checked) g.FillRect(r.left + 3, by + 3, s - 6, s - 6, kEditFocus);
            RECT t = {r.left + s + 2, r.top, r.right, r.bottom};
            DrawTextIn(c.text, t, Align::Left, c.colour);
            break;
        }
        case Kind::Progress: {
            g.FillRect(r.left, r.top, w, h, kProgressBack);
            if (c.maximum > 0 && c.value > 0) {
                // The value is capped at the maximum so the bar can't leave its frame, and the
                // product is taken in 64 bits so large values don't overflow. With value 50,
                // maximum 200 and w 102, the fill is 50 * 100 / 200 = 25 pixels.
                long long fill = static_cast<long long>(std::min(c.value, c.maximum)) * (w - 2) / c.maximum;
                g.FillRect(r.left + 1, r.top + 1, static_cast<int>(fill), h - 2, c.colour ? c.colour : kProgressFill);
            }
            g.DrawRect(r.left, r.top, w, h, kBorder);
            break;
        }
        case Kind::Picture: {
            if (!c.textureTried && !c.image.empty()) {
                // Marked before loading, so an image that fails to load isn't tried again every
                // frame.
                c.textureTried = true;
                c.texture = g.LoadBmp(c.image, true);
            }
            if (c.texture) g.DrawTexture(c.texture, nullptr, &r);
            else g.DrawRect(r.left, r.top, w, h, kBorder);
            break;
        }
        case Kind::List: {
            g.FillRect(r.left, r.top, w, h, kEditBack);
            g.DrawRect(r.left, r.top, w, h, kBorder);
            int lw = 0, lh = 16;
            // "Ag" has both a tall letter and a descender, so its height serves as the row height.
            g.MeasureText(m_font, "Ag", &lw, &lh);
            g.SetClip(&r);
            for (size_t i = 0; i < c.lines.size(); ++i) {
                int y = r.top + 2 + static_cast<int>(i) * lh;
                // Only whole rows are drawn; the first one that would pass the bottom edge ends
                // the list.
                if (y + lh > r.bottom) break;
                if (static_cast<int>(i) == c.selected) g.FillRect(r.left + 1, y, w - 2, lh, kSelected);
                const std::string& caption = Caption(c, i);
                g.DrawText(m_font, r.left + 4, y, caption, kText);
                int tw = 0, th = 0;
                g.MeasureText(m_font, caption, &tw, &th);
                const bool under = m_pHover == &c && m_nMouseY >= y && m_nMouseY < y + lh && m_nMouseX >= r.left &&
                                   m_nMouseX < r.right;
                // A caption too wide for its row is left for DrawTooltip, which Render calls once
                // the dialogs are done.
                if (under && tw > w - 6) m_tooltip = caption;
            }
            g.SetClip(nullptr);
            break;
        }
        case Kind::Log: {
            int lw = 0, lh = 16;
            g.MeasureText(m_font, "Ag", &lw, &lh);
            g.FillRect(r.left, r.top, w, h, kShade);
            g.SetClip(&r);
            // Filled from the bottom up, newest line first, until the next line would start above
            // the view.
            int y = r.bottom - 2 - lh;
            for (auto it = m_log.rbegin(); it != m_log.rend() && y >= r.top; ++it) {
                // A negative channel on the control shows every channel. Skipped lines take up no
                // height.
                if (c.channel >= 0 && it->channel != c.channel) continue;
                // Colour 0 (and a transparent alpha) is drawn opaque white so the line stays readable.
                DWORD colour = it->colour & 0x00FFFFFF ? (it->colour | 0xFF000000) : kText;
                g.DrawText(m_font, r.left + 4, y, it->text, colour);
                y -= lh;
            }
            g.SetClip(nullptr);
            break;
        }
        case Kind::Grid:
            DrawGrid(c);
            break;
        case Kind::Map:
            // Loaded here because DrawMap gets the control as const. The flag is set first, as for
            // pictures, and DrawMap draws its grid if no texture came back.
            if (!c.textureTried && !c.image.empty()) {
                c.textureTried = true;
                c.texture = g.LoadBmp(c.image);
            }
            DrawMap(c);
            break;
        case Kind::Dialog:
            break;
    }
}

// Draws the text, then any composition the input method has in progress, then the caret. The caret
// sits at the end of them, and a long text slides left beneath the clip.
void Toolkit::DrawEdit(const Control& c) {
    const RECT& r = c.rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    Platform::Renderer& g = *m_pRenderer;
    const bool focused = m_pFocus == &c;
    g.FillRect(r.left, r.top, w, h, kEditBack);
    g.DrawRect(r.left, r.top, w, h, focused ? kEditFocus : kBorder);
    std::string shown = ShownText(&c);
    int tw = 0, th = 0, cw = 0, ch = 0;
    // An empty string is measured as a space to get a usable line height for centring; its width
    // is then put back to 0 so the caret stands at the start.
    g.MeasureText(m_font, shown.empty() ? std::string(" ") : shown, &tw, &th);
    if (shown.empty()) tw = 0;
    const bool composing = focused && !m_composition.empty();
    if (composing) g.MeasureText(m_font, m_composition, &cw, &ch);
    RECT clip = {r.left + 2, r.top + 1, r.right - 2, r.bottom - 1};
    g.SetClip(&clip);
    // Long texts keep their end (and what is being composed after it) in view.
    int x = std::min(r.left + 4, static_cast<int>(r.right) - 6 - tw - cw);
    const int ty = (r.top + r.bottom - th) / 2;
    g.DrawText(m_font, x, ty, shown, kText);
    // In an edit from 0 to 100, text 120 wide starts at -26, since 100 - 6 - 120 is less than 4.
    // The caret then lands at 95, inside the clip that ends at 98.
    int caretX = x + tw + 1;
    if (composing) {
        // The composition sits at the caret, underlined, until the input method hands it over.
        g.FillRect(caretX, r.top + 3, cw, h - 6, kSelected);
        g.DrawText(m_font, caretX, ty, m_composition, kEditFocus);
        g.FillRect(caretX, r.bottom - 4, cw, 1, kEditFocus);
        caretX += cw;
    }
    if (focused) {
        // Recorded on every draw of the focused edit, whether or not the blink shows the caret.
        m_caret = {caretX, r.top + 4, caretX + 2, r.bottom - 4};
        // The input method puts its candidate window by the caret.
        if (m_caret.left != m_reportedCaret.left || m_caret.top != m_reportedCaret.top ||
            m_caret.bottom != m_reportedCaret.bottom) {
            // The right edge needs no comparison, being always left + 2. Remembering the last
            // rectangle means the platform is told only when the caret moves.
            m_reportedCaret = m_caret;
            Platform::SetTextInputRect(m_caret);
        }
        // The caret is on for 500 ms and off for the next 500.
        if ((Platform::GetTickCount() / 500) % 2 == 0) g.FillRect(caretX, r.top + 4, 2, h - 8, kEditFocus);
    }
    g.SetClip(nullptr);
}

// Draws cols * rows cells. c.lines must hold an entry for each of them, with an empty string for
// an empty cell, while the definition's lines are optional labels and may be fewer.
void Toolkit::DrawGrid(const Control& c) {
    Platform::Renderer& g = *m_pRenderer;
    const int cells = c.def->cols * c.def->rows;
    for (int i = 0; i < cells; ++i) {
        RECT cell = CellRect(&c, i);
        RECT inner = {cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
        const std::string& text = c.lines[static_cast<size_t>(i)];
        // While its content is dragged, the source cell is drawn as empty; Render paints the
        // content at the pointer.
        const bool lifted = m_bDragging && m_pPressed == &c && m_nPressedCell == i;
        g.FillRect(inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top,
                   !text.empty() && !lifted ? kButton : kEditBack);
        g.DrawRect(inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top, kBorder);
        // Keeps a long word or label from running over the border into the next cell.
        RECT clip = {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
        g.SetClip(&clip);
        if (!text.empty() && !lifted) {
            const bool cut = DrawCaption(Caption(c, static_cast<size_t>(i)), inner, kText);
            if (cut && m_pHover == &c && m_nMouseX >= cell.left && m_nMouseX < cell.right && m_nMouseY >= cell.top &&
                m_nMouseY < cell.bottom)
                m_tooltip = Caption(c, static_cast<size_t>(i));
        } else if (static_cast<size_t>(i) < c.def->lines.size()) {
            // An empty or lifted cell shows its label from the definition, in grey, if it has one.
            DrawTextIn(c.def->lines[static_cast<size_t>(i)], inner, Align::Center, 0xFF707880, m_cellFont);
        }
        g.SetClip(nullptr);
    }
}

void Toolkit::DrawMap(const Control& c) {
    const RECT& r = c.rect;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The extent divides below, so it is held at 1 or more.
    const int extent = std::max(1, c.def->extent);
    Platform::Renderer& g = *m_pRenderer;
    // The zone's picture covers the whole map; without one a grid shows where the points lie.
    if (c.texture) {
        g.DrawTexture(c.texture, nullptr, &r);
    } else {
        g.FillRect(r.left, r.top, w, h, kMapGround);
        // Three lines each way split the map into quarters: at w 200 they fall at 50, 100 and 150.
        for (int i = 1; i < 4; ++i) {
            g.FillRect(r.left + i * w / 4, r.top, 1, h, kMapGrid);
            g.FillRect(r.left, r.top + i * h / 4, w, 1, kMapGrid);
        }
    }
    // North up: y grows towards the top edge.
    auto place = [&](POINT p, int size, DWORD colour) {
        // Points outside 0 to extent are dropped, not moved to the edge. This also hides c.self
        // when its x is negative.
        if (p.x < 0 || p.y < 0 || p.x > extent || p.y > extent) return;
        // Scaling by w - 1 puts a point at the full extent on the last pixel column. With extent
        // 1000 and w 201, x 500 lands 100 from the left. The 64-bit product avoids overflow.
        int x = r.left + static_cast<int>(static_cast<long long>(p.x) * (w - 1) / extent);
        int y = r.bottom - 1 - static_cast<int>(static_cast<long long>(p.y) * (h - 1) / extent);
        // Centred on the point: size 5 covers two pixels either side of it.
        g.FillRect(x - size / 2, y - size / 2, size, size, colour);
    };
    g.SetClip(&r);
    for (const POINT& p : c.points) place(p, 5, kMapMarker);
    // Drawn after the other points, and larger, so that none of them covers it.
    place(c.self, 7, kMapSelf);
    g.SetClip(nullptr);
    g.DrawRect(r.left, r.top, w, h, kBorder);
}

// A dialog without a frame gets no panel or title and shows just its controls. Controls are
// painted in stored order, so a later one covers an earlier one where they overlap.
void Toolkit::DrawDialog(Dialog& d) {
    const RECT& r = d.rect;
    Platform::Renderer& g = *m_pRenderer;
    if (d.def->frame) {
        g.FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top, kPanel);
        g.DrawRect(r.left, r.top, r.right - r.left, r.bottom - r.top, kBorder);
        if (!d.def->title.empty()) {
            g.FillRect(r.left + 1, r.top + 1, r.right - r.left - 2, 22, kTitleBar);
            // Two pixels taller than the bar, so that both share a middle at top + 12 and the
            // title sits centred in it.
            RECT t = {r.left, r.top, r.right, r.top + 24};
            DrawTextIn(d.def->title, t, Align::Center, kText);
        }
    }
    for (Control& c : d.controls)
        if (c.visible) DrawControl(c);
}

// Only the active box gets the highlighted border and reacts to the pointer; the others are drawn
// at rest.
void Toolkit::DrawBox(const Box& box, bool active) {
    Platform::Renderer& g = *m_pRenderer;
    const RECT& r = box.rect;
    g.FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top, 0xF0202C3C);
    g.DrawRect(r.left, r.top, r.right - r.left, r.bottom - r.top, active ? kEditFocus : kBorder);
    int lw = 0, lh = 16;
    g.MeasureText(m_font, "Ag", &lw, &lh);
    int y = r.top + 14;
    for (const std::string& line : SplitAtNewlines(box.text)) {
        int w = 0, h = 0;
        if (!line.empty()) {
            g.MeasureText(m_font, line, &w, &h);
            g.DrawText(m_font, (r.left + r.right - w) / 2, y, line, kText);
        }
        // Advances for empty lines too, so a blank line in the text leaves a gap.
        y += lh + 2;
    }
    // Indexed by box kind and then button, so kind 1 has "OK" and kind 2 has "Yes" and "No". A new
    // kind or a third button needs this table widened.
    static const char* const kLabels[3][2] = {{"", ""}, {"OK", ""}, {"Yes", "No"}};
    for (int i = 0; i < box.buttonCount; ++i) {
        const RECT& b = box.buttons[i];
        bool over = active && m_nMouseX >= b.left && m_nMouseX < b.right && m_nMouseY >= b.top && m_nMouseY < b.bottom;
        g.FillRect(b.left, b.top, b.right - b.left, b.bottom - b.top,
                   box.pressed == i && over ? kButtonPressed : over ? kButtonHover : kButton);
        g.DrawRect(b.left, b.top, b.right - b.left, b.bottom - b.top, kBorder);
        DrawTextIn(kLabels[box.kind][i], b, Align::Center, kText);
    }
}

// Paints back to front: dialogs, name tag, dragged cell, tooltip, then the shade and the message
// boxes over everything. Lists are updated even when there is no renderer or font to draw with.
void Toolkit::Render() {
    UpdateLists();
    if (!m_pRenderer || !m_font) return;
    // Cleared before the dialogs draw, since they set it again only if the pointer is over a cut
    // caption. Otherwise an old tooltip would stay up.
    m_tooltip.clear();
    for (Dialog* d : DialogsBottomUp())
        if (d->visible) DrawDialog(*d);
    if (!m_nameTag.empty()) {
        int w = 0, h = 0;
        m_pRenderer->MeasureText(m_font, m_nameTag, &w, &h);
        int x = m_nMouseX + 16, y = m_nMouseY + 8;
        m_pRenderer->FillRect(x - 3, y - 2, w + 6, h + 4, kShade);
        // Any nonzero tag colour is made opaque, and 0 takes the default text colour.
        m_pRenderer->DrawText(m_font, x, y, m_nameTag, m_nameTagColour ? (m_nameTagColour | 0xFF000000) : kText);
    }
    // The cell being dragged follows the mouse.
    if (m_bDragging && m_pPressed && m_pPressed->def->kind == Kind::Grid && m_nPressedCell >= 0) {
        RECT cell = CellRect(m_pPressed, m_nPressedCell);
        const int cw = cell.right - cell.left, ch = cell.bottom - cell.top;
        // Centred on the pointer. The right and bottom edges are built by adding cw and ch back,
        // so an odd size isn't lost to the halving: cw 41 gives 20 to the left and 21 to the
        // right.
        RECT at = {m_nMouseX - cw / 2, m_nMouseY - ch / 2, m_nMouseX - cw / 2 + cw, m_nMouseY - ch / 2 + ch};
        m_pRenderer->FillRect(at.left, at.top, cw, ch, kButtonHover);
        m_pRenderer->DrawRect(at.left, at.top, cw, ch, kEditFocus);
        RECT inner = {at.left + 1, at.top + 1, at.right - 1, at.bottom - 1};  // as its cell draws it
        DrawCaption(Caption(*m_pPressed, static_cast<size_t>(m_nPressedCell)), inner, kText);
    }
    DrawTooltip();
    const Box* top = TopModalBox();
    // One shade goes down before all the boxes, so it dims the dialogs but not the boxes
    // themselves.
    if (top) m_pRenderer->FillRect(0, 0, m_nWidth, m_nHeight, kShade);
    // The active box is recognised by address, so TopModalBox has to return a pointer into
    // m_boxes, not to a copy.
    for (const Box& b : m_boxes) DrawBox(b, &b == top);
}

}  // namespace gui
