// The player's mouse and keys as the window gives them, and the keyboard focus.
//
// Choices of the toolkit:
// - Buttons with the layout option "repeat" raise the click code with p2 1 when pressed and every 250 ms
//   while held, and with p2 0 when released wherever the mouse is (that ends the holding).
// - Key events carry an empty name; repeats of a held key raise nothing more. While an edit box has the
//   focus or a box with buttons is up, keys go to them and raise no key events.
// - A line-input edit box takes the focus only when the player asks for it: Enter with nothing focused
//   (or a click on it); Enter hands its line over and gives the focus back to the scene.
// - A grid's cell is clicked when the button goes up on the cell it went down on; going up anywhere
//   else after moving off it drops the cell's text there. Empty cells are neither clicked nor dragged.
// - A dialog without a frame (the chat, the bars) takes the mouse only over its buttons, boxes and cells.
// - The frame's Update answers for every button press and release that fell on a window since the last
//   Update, also when a click hid that window meanwhile; a press that went down on a window holds the
//   mouse until its release, wherever the mouse goes.
// - A hotkey clicks its button only while no edit box has the focus and no box with buttons is up;
//   the key event is raised as well.
#include <algorithm>

#include "GuiText.h"
#include "GuiToolkit.h"
#include "Platform/Window.h"

namespace gui {
namespace {

constexpr int kEditRoom = 255;

bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool Interactive(Kind k) {
    return k == Kind::Button || k == Kind::Check || k == Kind::Edit || k == Kind::List || k == Kind::Grid;
}

}  // namespace

std::vector<Dialog*> Toolkit::DialogsBottomUp() {
    std::vector<Dialog*> out;
    if (!m_pScreen) return out;
    for (Dialog& d : m_pScreen->dialogs) out.push_back(&d);
    std::stable_sort(out.begin(), out.end(), [](const Dialog* a, const Dialog* b) { return a->order < b->order; });
    return out;
}

Control* Toolkit::ControlAt(int x, int y, Dialog** dialogOut) {
    *dialogOut = nullptr;
    std::vector<Dialog*> dialogs = DialogsBottomUp();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        Dialog* d = *it;
        if (!d->visible || !Contains(d->rect, x, y)) continue;
        for (auto c = d->controls.rbegin(); c != d->controls.rend(); ++c)
            if (c->visible && Interactive(c->def->kind) && Contains(c->rect, x, y)) {
                *dialogOut = d;
                return &*c;
            }
        // A dialog without a frame holds the mouse only over its controls: the world shows through.
        if (!d->def->frame) continue;
        *dialogOut = d;
        return nullptr;
    }
    return nullptr;
}

bool Toolkit::OverGui(int x, int y) {
    for (const Box& b : m_boxes)
        if (Contains(b.rect, x, y)) return true;
    Dialog* d = nullptr;
    ControlAt(x, y, &d);
    return d != nullptr;
}

bool Toolkit::HasModalBox() const {
    for (const Box& b : m_boxes)
        if (b.kind != 0) return true;
    return false;
}

Box* Toolkit::TopModalBox() {
    for (auto b = m_boxes.rbegin(); b != m_boxes.rend(); ++b)
        if (b->kind != 0) return &*b;
    return nullptr;
}

LRESULT Toolkit::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    UpdateLists();  // the player acts on what is shown
    switch (message) {
        case WM_IME_COMPOSITION:
            SetComposition(Platform::GetComposition());
            return m_pFocus ? 1 : 0;
        case WM_MOUSEMOVE: {
            m_nMouseX = GET_X_LPARAM(lParam);
            m_nMouseY = GET_Y_LPARAM(lParam);
            Dialog* d = nullptr;
            m_pHover = HasModalBox() ? nullptr : ControlAt(m_nMouseX, m_nMouseY, &d);
            if (m_pPressed && m_pPressed->def->kind == Kind::Grid && m_nPressedCell >= 0 &&
                CellAt(m_pPressed, m_nMouseX, m_nMouseY) != m_nPressedCell)
                m_bDragging = true;
            return (m_pPressed || m_nHeldButtons || HasModalBox() || OverGui(m_nMouseX, m_nMouseY)) ? 1 : 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            m_nMouseX = GET_X_LPARAM(lParam);
            m_nMouseY = GET_Y_LPARAM(lParam);
            return TakeButton(MK_LBUTTON, true, OnMouseDown(m_nMouseX, m_nMouseY));
        case WM_LBUTTONUP:
            m_nMouseX = GET_X_LPARAM(lParam);
            m_nMouseY = GET_Y_LPARAM(lParam);
            return TakeButton(MK_LBUTTON, false, OnMouseUp(m_nMouseX, m_nMouseY));
        case WM_RBUTTONDOWN: {
            m_nMouseX = GET_X_LPARAM(lParam);
            m_nMouseY = GET_Y_LPARAM(lParam);
            if (HasModalBox()) return TakeButton(MK_RBUTTON, true, 1);
            Dialog* d = nullptr;
            Control* c = ControlAt(m_nMouseX, m_nMouseY, &d);
            if (c && c->enabled && c->def->kind == Kind::Grid) {
                int cell = CellAt(c, m_nMouseX, m_nMouseY);
                if (cell >= 0 && !c->lines[static_cast<size_t>(cell)].empty() && m_pHost)
                    m_pHost->OnCellAction(c->def->name, cell, CellAction::RightClick);
            }
            return TakeButton(MK_RBUTTON, true, d ? 1 : 0);
        }
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: {
            m_nMouseX = GET_X_LPARAM(lParam);
            m_nMouseY = GET_Y_LPARAM(lParam);
            const bool down = message == WM_MBUTTONDOWN;
            const LRESULT onGui = (HasModalBox() || OverGui(m_nMouseX, m_nMouseY)) ? 1 : 0;
            return TakeButton(message == WM_RBUTTONUP ? MK_RBUTTON : MK_MBUTTON, down, onGui);
        }
        case WM_ACTIVATEAPP:
            // Leaving the program lets every button go, as the input state does.
            if (wParam == 0) m_nHeldButtons = 0;
            return 0;
        case WM_MOUSEWHEEL:
            return (HasModalBox() || OverGui(m_nMouseX, m_nMouseY)) ? 1 : 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return OnKey(lParam, true);
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return OnKey(lParam, false);
        case WM_CHAR:
            return OnChar(static_cast<unsigned char>(wParam & 0xFF));
        default:
            return 0;
    }
}

// A press on a window keeps its button until the release; the frame hears of both (Update).
LRESULT Toolkit::TakeButton(WPARAM button, bool down, LRESULT onGui) {
    if (!down && (m_nHeldButtons & button)) onGui = 1;
    if (down && onGui) m_nHeldButtons |= button;
    if (!down) m_nHeldButtons &= ~button;
    if (onGui) m_bMouseTaken = true;
    return onGui;
}

LRESULT Toolkit::OnMouseDown(int x, int y) {
    if (Box* box = TopModalBox()) {
        box->pressed = -1;
        for (int i = 0; i < box->buttonCount; ++i)
            if (Contains(box->buttons[i], x, y)) box->pressed = i;
        return 1;
    }
    Dialog* d = nullptr;
    Control* c = ControlAt(x, y, &d);
    if (!d) return 0;
    if (c && c->enabled) {
        if (c->def->kind == Kind::Edit) {
            SetFocus(c);
        } else if (c->def->kind == Kind::Grid) {
            int cell = CellAt(c, x, y);
            m_pPressed = c;
            m_nPressedCell = cell >= 0 && !c->lines[static_cast<size_t>(cell)].empty() ? cell : -1;
            m_bDragging = false;
        } else {
            m_pPressed = c;
            m_dwRepeatMs = 0;
            if (c->def->repeat) Raise(c->def->name, GUIEVENT_BUTTON_CLICK, 0, 1);
        }
    }
    return 1;
}

LRESULT Toolkit::OnMouseUp(int x, int y) {
    Control* pressed = m_pPressed;
    m_pPressed = nullptr;
    if (Box* box = TopModalBox()) {
        int p = box->pressed;
        box->pressed = -1;
        if (pressed && pressed->def->repeat) Raise(pressed->def->name, GUIEVENT_BUTTON_CLICK, 0, 0);
        if (p >= 0 && Contains(box->buttons[p], x, y)) AnswerBox(static_cast<size_t>(box - m_boxes.data()), p);
        return 1;
    }
    Dialog* d = nullptr;
    Control* c = ControlAt(x, y, &d);
    if (pressed && pressed->def->kind == Kind::Grid) {
        m_pPressed = pressed;  // DropCell reads the pressed cell
        if (m_nPressedCell >= 0) {
            if (c == pressed && CellAt(c, x, y) == m_nPressedCell) {
                if (m_pHost) m_pHost->OnCellAction(pressed->def->name, m_nPressedCell, CellAction::Click);
                Raise(pressed->def->name, GUIEVENT_BUTTON_CLICK, static_cast<DWORD>(m_nPressedCell), 0);
            } else if (m_bDragging) {
                DropCell(x, y);
            }
        }
        m_pPressed = nullptr;
        m_nPressedCell = -1;
        m_bDragging = false;
        return 1;
    }
    if (pressed) {
        if (pressed->def->repeat || c == pressed) OnClick(pressed, y);
        return 1;
    }
    return d ? 1 : 0;
}

int Toolkit::CellAt(const Control* grid, int x, int y) const {
    const RECT& r = grid->rect;
    const int cols = grid->def->cols, rows = grid->def->rows;
    if (cols <= 0 || rows <= 0 || !Contains(r, x, y)) return -1;
    int col = (x - r.left) * cols / std::max(1, static_cast<int>(r.right - r.left));
    int row = (y - r.top) * rows / std::max(1, static_cast<int>(r.bottom - r.top));
    if (col < 0 || col >= cols || row < 0 || row >= rows) return -1;
    return row * cols + col;
}

RECT Toolkit::CellRect(const Control* grid, int cell) const {
    const RECT& r = grid->rect;
    const int cols = grid->def->cols, rows = grid->def->rows;
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int col = cell % cols, row = cell / cols;
    return {r.left + col * w / cols, r.top + row * h / rows, r.left + (col + 1) * w / cols,
            r.top + (row + 1) * h / rows};
}

void Toolkit::DropCell(int x, int y) {
    if (!m_pHost || !m_pPressed) return;
    Dialog* d = nullptr;
    Control* target = ControlAt(x, y, &d);
    if (!d) {
        m_pHost->OnCellDropped(m_pPressed->def->name, m_nPressedCell, "", -1);
        return;
    }
    if (!target || !target->enabled) return;
    if (target->def->kind != Kind::Grid) {
        m_pHost->OnCellDropped(m_pPressed->def->name, m_nPressedCell, target->def->name, -1);
        return;
    }
    int cell = CellAt(target, x, y);
    if (cell < 0 || (target == m_pPressed && cell == m_nPressedCell)) return;
    m_pHost->OnCellDropped(m_pPressed->def->name, m_nPressedCell, target->def->name, cell);
}

bool Toolkit::GetCellCentre(const char* grid, int cell, POINT* out) {
    Control* c = FindInCurrent(grid ? grid : "");
    if (!c || c->def->kind != Kind::Grid || !IsShown(c) || cell < 0 || cell >= c->def->cols * c->def->rows)
        return false;
    RECT r = CellRect(c, cell);
    *out = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return true;
}

int Toolkit::ListLineHeight() const {
    int lineH = 18;
    if (m_pRenderer && m_font) {
        int w = 0;
        m_pRenderer->MeasureText(m_font, "Ag", &w, &lineH);
        lineH = std::max(lineH, 1);
    }
    return lineH;
}

bool Toolkit::GetLineCentre(const char* list, int line, POINT* out) {
    Control* c = FindInCurrent(list ? list : "");
    if (!c || c->def->kind != Kind::List || !IsShown(c) || line < 0 || line >= static_cast<int>(c->lines.size()))
        return false;
    const int lineH = ListLineHeight();
    *out = {(c->rect.left + c->rect.right) / 2, c->rect.top + 2 + line * lineH + lineH / 2};
    return true;
}

bool Toolkit::OnHotkey(int scan) {
    if (!m_pScreen || scan <= 0) return false;
    for (Dialog& d : m_pScreen->dialogs)
        for (Control& c : d.controls) {
            if (c.def->hotkey != scan || !c.enabled) continue;
            // A key that toggles a dialog works while that dialog is hidden too, whatever holds it.
            bool toggles = !c.def->toggleDialog.empty();
            if (!toggles && !IsShown(&c)) continue;
            OnClick(&c, c.rect.top);
            return true;
        }
    return false;
}

void Toolkit::OnClick(Control* c, int y) {
    const ControlDef& def = *c->def;
    Dialog* dialog = c->dialog;
    switch (def.kind) {
        case Kind::Button:
            if (m_pHost) m_pHost->OnButtonClicked(def.name);
            Raise(def.name, GUIEVENT_BUTTON_CLICK, 0, 0);
            break;
        case Kind::Check:
            c->checked = !c->checked;
            if (m_pHost) m_pHost->OnButtonClicked(def.name);
            Raise(def.name, GUIEVENT_BUTTON_CLICK, 0, c->checked ? 1 : 0);
            break;
        case Kind::List: {
            const int lineH = ListLineHeight();
            int line = (y - c->rect.top - 2) / lineH;
            if (line >= 0 && line < static_cast<int>(c->lines.size())) {
                c->selected = line;
                Raise(def.name, GUIEVENT_BUTTON_CLICK, static_cast<DWORD>(line), 0);
            }
            return;
        }
        default:
            return;
    }
    if (!def.closeDialog.empty())
        if (Dialog* d = def.closeDialog == "." ? dialog : FindDialog(def.closeDialog.c_str()))
            SetDialogVisible(d, false, true);
    if (!def.showDialog.empty())
        if (Dialog* d = FindDialog(def.showDialog.c_str())) SetDialogVisible(d, true, true);
    if (!def.toggleDialog.empty())
        if (Dialog* d = FindDialog(def.toggleDialog.c_str())) SetDialogVisible(d, !d->visible, true);
    if (def.eventCode) Raise(def.name, def.eventCode, def.eventP1, def.eventP2);
}

LRESULT Toolkit::OnKey(LPARAM lParam, bool down) {
    if (HasModalBox() || m_pFocus) return 1;
    bool repeat = down && (static_cast<uintptr_t>(lParam) & (1u << 30));
    if (repeat) return 0;
    const int scan = KeyScanCode(lParam);
    Raise("", down ? GUIEVENT_KEY_DOWN : GUIEVENT_KEY_UP, static_cast<DWORD>(scan), 0);
    if (down) OnHotkey(scan);
    return 0;
}

LRESULT Toolkit::OnChar(unsigned char c) {
    if (Box* box = TopModalBox()) {
        m_nPendingLead = -1;
        size_t index = static_cast<size_t>(box - m_boxes.data());
        if (c == '\r') AnswerBox(index, 0);
        else if (c == 0x1B && box->kind == 2) AnswerBox(index, 1);
        return 1;
    }
    if (c == '\t' && m_nPendingLead < 0) {
        if (VisibleEdits().empty()) return 0;
        FocusNextEdit();
        return 1;
    }
    if (!m_pFocus) {
        m_nPendingLead = -1;
        if (c == '\r') {
            for (Control* edit : VisibleEdits())
                if (edit->def->lineInput) {
                    SetFocus(edit);
                    return 1;
                }
        }
        return 0;
    }
    EditInput(m_pFocus, c);
    return 1;
}

void Toolkit::EditInput(Control* edit, unsigned char c) {
    m_composition.clear();  // what was being composed arrives as these bytes
    const size_t room = edit->def->maxLength ? edit->def->maxLength : kEditRoom;
    if (m_nPendingLead >= 0) {
        char lead = static_cast<char>(m_nPendingLead);
        m_nPendingLead = -1;
        if (c >= 0x41 && c != 0xFF) {
            if (edit->text.size() + 2 <= room) SetText(edit, edit->text + lead + static_cast<char>(c));
            return;
        }
        // Not a trail byte: the lead byte is dropped and c counts on its own.
    }
    if (c == '\b') {
        if (!edit->text.empty()) SetText(edit, edit->text.substr(0, LastCharStart(edit->text)));
        return;
    }
    if (c == '\r') {
        if (edit->def->lineInput) {
            std::string line = edit->text;
            SetText(edit, "");
            SetFocus(nullptr);
            if (m_pHost) m_pHost->OnLineEntered(edit->def->name, line);
        } else {
            Raise(edit->def->name, GUIEVENT_EDIT_ENTER);
        }
        return;
    }
    if (c == 0x1B) {
        if (edit->def->lineInput) SetFocus(nullptr);
        return;
    }
    if (c < 0x20 || c == 0x7F) return;
    if (IsLead(c)) {
        m_nPendingLead = c;
        return;
    }
    if (edit->text.size() + 1 <= room) SetText(edit, edit->text + static_cast<char>(c));
}

void Toolkit::SetFocus(Control* edit) {
    m_nPendingLead = -1;
    if (edit == m_pFocus) return;
    m_composition.clear();
    m_pFocus = edit;
    Trace("focus " + (edit ? edit->def->name : std::string("-")));
}

std::vector<Control*> Toolkit::VisibleEdits() {
    std::vector<Control*> edits;
    if (!m_pScreen) return edits;
    for (Dialog& d : m_pScreen->dialogs) {
        if (!d.visible) continue;
        for (Control& c : d.controls)
            if (c.def->kind == Kind::Edit && c.visible && c.enabled) edits.push_back(&c);
    }
    return edits;
}

void Toolkit::FocusFirstEdit() {
    for (Control* edit : VisibleEdits())
        if (!edit->def->lineInput) {
            SetFocus(edit);
            return;
        }
    SetFocus(nullptr);
}

void Toolkit::FocusNextEdit() {
    std::vector<Control*> edits = VisibleEdits();
    if (edits.empty()) return;
    auto it = std::find(edits.begin(), edits.end(), m_pFocus);
    SetFocus(it == edits.end() || it + 1 == edits.end() ? edits.front() : *(it + 1));
}

BOOL Toolkit::HasKeyboardFocus() { return m_pFocus && IsShown(m_pFocus) ? 1 : 0; }

}  // namespace gui
