// The GUI component's core: screens per mode, the player's mouse and keys, message boxes and events.
// Layout files are described in GuiLayout.cpp, the trace and script formats in GuiScript.cpp.
//
// Choices of this GUI where its callers leave them open:
// - A message box without an id raises no answer event when it is answered.
// - A later box replaces every box without buttons; a box without buttons takes no input, so the form
//   under it stays usable. Boxes stay up across modes and are closed by their answer or by Reset.
// - Buttons with the layout option "repeat" raise the click code with p2 1 when pressed and every 250 ms
//   while held, and with p2 0 when released wherever the mouse is (that ends the holding).
// - Key events (207, 208) carry an empty name; repeats of a held key raise nothing more. While an edit
//   box has the focus or a box with buttons is up, keys go to them and raise no key events.
// - Dialog visibility changed by ShowDialog or by a button's layout action raises 210; a mode switch
//   puts every dialog of the new mode back to its layout visibility and raises nothing.
#include "CUInterface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Common/Interface/Input.h"
#include "GuiText.h"
#include "Platform/Window.h"

namespace gui {
namespace {

constexpr size_t kMaxQueuedEvents = 1024;
constexpr DWORD kRepeatMs = 250;
constexpr int kEditRoom = 255;

const char* const kModes[] = {"[LOGIN_MODE]", "[CHARSELECT_MODE]", "[CHARCREATE_MODE]", "[GAME_MODE]",
                              "[NONE_MODE]"};

bool Contains(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool Interactive(Kind k) { return k == Kind::Button || k == Kind::Check || k == Kind::Edit || k == Kind::List; }

}  // namespace

CUInterface::CUInterface() { _ComponentReference(this); }

CUInterface::~CUInterface() {
    // The renderer ends with its window; textures are given back only while it lives.
    if (m_pRenderer && Platform::IsWindow(m_hWnd)) {
        for (auto& [mode, screen] : m_screens)
            for (Dialog& d : screen->dialogs)
                for (Control& c : d.controls)
                    if (c.texture) m_pRenderer->FreeTexture(c.texture);
    }
    if (m_pInput) m_pInput->Release();
}

int CUInterface::Create(int width, int height, int /*flags*/) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return 0;
    m_nWidth = width;
    m_nHeight = height;
    if (const char* trace = std::getenv("VD_GUI_TRACE"); trace && *trace) {
        if (!m_trace.Open(trace)) std::fprintf(stderr, "GUI: cannot open the trace file %s\n", trace);
    }
    if (const char* script = std::getenv("VD_GUI_SCRIPT"); script && *script) {
        m_pScript = std::make_unique<GuiScript>();
        if (!m_pScript->Load(script)) m_pScript.reset();
    }
    for (const char* mode : kModes) LoadScreen(mode);
    return 1;
}

int CUInterface::SetDevice(HWND window, Input* input) {
    Platform::Renderer* renderer = Platform::Renderer::ForWindow(window);
    if (!renderer) return 0;
    Platform::FontId font = renderer->OpenFont(14);
    if (!font) return 0;
    m_hWnd = window;
    m_pRenderer = renderer;
    m_font = font;
    if (input != m_pInput) {
        if (input) _ComponentReference(input);
        if (m_pInput) m_pInput->Release();
        m_pInput = input;
    }
    for (size_t i = 0; i < m_boxes.size(); ++i) PlaceBox(&m_boxes[i], i);
    return 1;
}

// ---- Screens ----

Screen* CUInterface::LoadScreen(const std::string& mode) {
    auto found = m_screens.find(mode);
    if (found != m_screens.end()) return found->second.get();
    auto screen = std::make_unique<Screen>();
    screen->mode = mode;
    std::string path = LayoutFileOfMode(mode);
    std::string error;
    if (path.empty()) {
        std::fprintf(stderr, "GUI: no layout file for the mode %s\n", mode.c_str());
    } else if (!LoadLayoutFile(path, &screen->layout, &error)) {
        std::fprintf(stderr, "GUI: %s: %s; the mode %s shows nothing\n", path.c_str(), error.c_str(), mode.c_str());
        screen->layout = Layout();
    }
    screen->dialogs.resize(screen->layout.dialogs.size());
    for (size_t i = 0; i < screen->dialogs.size(); ++i) {
        Dialog& d = screen->dialogs[i];
        d.def = &screen->layout.dialogs[i];
        d.screen = screen.get();
        d.visible = d.def->visible;
        d.order = static_cast<int>(i);
        d.controls.resize(d.def->controls.size());
        for (size_t j = 0; j < d.controls.size(); ++j) {
            Control& c = d.controls[j];
            const ControlDef& def = d.def->controls[j];
            c.def = &def;
            c.dialog = &d;
            c.text = def.kind == Kind::Edit ? CutToRoom(def.caption, def.maxLength ? def.maxLength : kEditRoom)
                                            : def.caption;
            c.visible = !def.hidden;
            c.enabled = !def.disabled;
            c.checked = def.checked;
            c.maximum = def.maximum;
            c.value = def.value;
            c.colour = def.colour;
            c.lines = def.lines;
            c.image = def.file;
        }
    }
    PlaceScreen(screen.get());
    Screen* result = screen.get();
    m_screens[mode] = std::move(screen);
    RefreshSlotControls();
    RefreshCreationControls();
    return result;
}

void CUInterface::PlaceScreen(Screen* screen) {
    const int dw = screen->layout.designWidth, dh = screen->layout.designHeight;
    for (Dialog& d : screen->dialogs) {
        const DialogDef& def = *d.def;
        int col = 1, row = 1;  // 0 start, 1 centre, 2 end
        switch (def.anchor) {
            case Anchor::TopLeft: col = 0, row = 0; break;
            case Anchor::Top: row = 0; break;
            case Anchor::TopRight: col = 2, row = 0; break;
            case Anchor::Left: col = 0; break;
            case Anchor::Right: col = 2; break;
            case Anchor::BottomLeft: col = 0, row = 2; break;
            case Anchor::Bottom: row = 2; break;
            case Anchor::BottomRight: col = 2, row = 2; break;
            case Anchor::Center: break;
        }
        int ox = col == 0 ? 0 : col == 1 ? (m_nWidth - dw) / 2 : m_nWidth - dw;
        int oy = row == 0 ? 0 : row == 1 ? (m_nHeight - dh) / 2 : m_nHeight - dh;
        int x = def.x + ox, y = def.y + oy;
        // Keep a dialog on a screen smaller than the design.
        x = std::max(0, std::min(x, m_nWidth - def.w));
        y = std::max(0, std::min(y, m_nHeight - def.h));
        d.rect = {x, y, x + def.w, y + def.h};
        for (Control& c : d.controls)
            c.rect = {x + c.def->x, y + c.def->y, x + c.def->x + c.def->w, y + c.def->y + c.def->h};
    }
}

Control* CUInterface::FindInCurrent(const std::string& name) {
    if (!m_pScreen) return nullptr;
    for (Dialog& d : m_pScreen->dialogs)
        for (Control& c : d.controls)
            if (c.def->name == name) return &c;
    return nullptr;
}

Control* CUInterface::FindControl(const char* name) {
    if (!name) return nullptr;
    if (Control* c = FindInCurrent(name)) return c;
    for (auto& [mode, screen] : m_screens)
        for (Dialog& d : screen->dialogs)
            for (Control& c : d.controls)
                if (c.def->name == name) return &c;
    return nullptr;
}

Dialog* CUInterface::FindDialog(const char* name) {
    if (!name) return nullptr;
    if (m_pScreen)
        for (Dialog& d : m_pScreen->dialogs)
            if (d.def->name == name) return &d;
    for (auto& [mode, screen] : m_screens)
        for (Dialog& d : screen->dialogs)
            if (d.def->name == name) return &d;
    return nullptr;
}

bool CUInterface::IsShown(const Control* c) const {
    return c && c->visible && c->dialog->visible && c->dialog->screen == m_pScreen;
}

std::string CUInterface::ShownText(const Control* c) const {
    if (c->def->kind != Kind::Edit || !c->def->password) return c->text;
    size_t chars = 0;
    for (size_t i = 0; i < c->text.size(); ++chars)
        i += (IsLead(static_cast<unsigned char>(c->text[i])) && i + 1 < c->text.size()) ? 2 : 1;
    return std::string(chars, '*');
}

void CUInterface::SetText(Control* c, std::string text) {
    if (c->def->kind == Kind::Edit) text = CutToRoom(text, c->def->maxLength ? c->def->maxLength : kEditRoom);
    if (c->text == text) return;
    c->text = std::move(text);
    if (c->dialog->screen == m_pScreen) Trace("text " + c->def->name + " " + EscapeLine(ShownText(c)));
}

// A dialog coming into view, with the texts it shows that its layout did not give (set while hidden).
void CUInterface::TraceShown(const Dialog& d) {
    Trace("show " + d.def->name);
    for (const Control& c : d.controls)
        if (c.text != c.def->caption) Trace("text " + c.def->name + " " + EscapeLine(ShownText(&c)));
}

void CUInterface::SetDialogVisible(Dialog* d, bool visible, bool raise) {
    if (d->visible == visible) return;
    d->visible = visible;
    if (visible) d->order = ++m_nNextOrder + 100000;
    if (d->screen == m_pScreen) {
        if (visible) TraceShown(*d);
        else Trace("hide " + d->def->name);
        if (!visible && m_pFocus && m_pFocus->dialog == d) SetFocus(nullptr);
        if (!visible && m_pPressed && m_pPressed->dialog == d) m_pPressed = nullptr;
        if (visible && !m_pFocus) {
            for (Control& c : d->controls)
                if (c.def->kind == Kind::Edit && c.visible && c.enabled && !c.def->chatInput) {
                    SetFocus(&c);
                    break;
                }
        }
    }
    if (raise) Raise(d->def->name, GUIEVENT_DIALOG_VISIBLE, 0, visible ? 1 : 0);
}

void CUInterface::SetMode(const char* mode) {
    if (!mode || m_mode == mode) return;
    if (m_pScreen)
        for (Dialog& d : m_pScreen->dialogs)
            if (d.visible) Trace("hide " + d.def->name);
    m_mode = mode;
    m_pScreen = LoadScreen(m_mode);
    m_pPressed = nullptr;
    m_pHover = nullptr;
    m_nPendingLead = -1;
    Trace("mode " + m_mode);
    for (size_t i = 0; i < m_pScreen->dialogs.size(); ++i) {
        Dialog& d = m_pScreen->dialogs[i];
        d.visible = d.def->visible;
        d.order = static_cast<int>(i);
        if (d.visible) TraceShown(d);
    }
    FocusFirstEdit();
}

void CUInterface::Reset() {
    while (!m_boxes.empty()) CloseBox(m_boxes.size() - 1);
    SetFocus(nullptr);
    m_pPressed = nullptr;
    m_pHover = nullptr;
    m_nPendingLead = -1;
    m_nHighlighted = -1;
    RefreshSlotControls();
}

// ---- Events and trace ----

void CUInterface::Raise(const std::string& name, int code, DWORD p1, DWORD p2) {
    Event e;
    e.name = CutToRoom(name, GUI_EVENT_NAME_SIZE - 1);
    e.code = code;
    e.p1 = p1;
    e.p2 = p2;
    Trace("event " + (e.name.empty() ? std::string("-") : e.name) + " " + std::to_string(code) + " " +
          std::to_string(p1) + " " + std::to_string(p2));
    if (m_pScript) m_pScript->OnEvent(e.name);
    if (m_events.size() >= kMaxQueuedEvents) {
        std::fprintf(stderr, "GUI: event queue full, event %d dropped\n", code);
        return;
    }
    m_events.push_back(std::move(e));
}

void CUInterface::Trace(const std::string& lineCp949) { m_trace.Line(lineCp949); }

BOOL CUInterface::PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) {
    if (m_events.empty()) return 0;
    Event e = std::move(m_events.front());
    m_events.pop_front();
    if (name) {
        size_t n = std::min(e.name.size(), GUI_EVENT_NAME_SIZE - 1);
        std::memcpy(name, e.name.data(), n);
        name[n] = '\0';
    }
    if (code) *code = e.code;
    if (p1) *p1 = e.p1;
    if (p2) *p2 = e.p2;
    return 1;
}

// ---- Frame ----

int CUInterface::Update(DWORD elapsedMs) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->second <= elapsedMs) {
            std::string name = it->first;
            it = m_timers.erase(it);
            Raise(name, GUIEVENT_TIMER);
        } else {
            it->second -= elapsedMs;
            ++it;
        }
    }
    if (m_pPressed && m_pPressed->def->repeat) {
        m_dwRepeatMs += elapsedMs;
        if (m_dwRepeatMs >= kRepeatMs) {
            m_dwRepeatMs = 0;
            Raise(m_pPressed->def->name, GUIEVENT_BUTTON_CLICK, 0, 1);
        }
    }
    m_nameTag.clear();  // a name tag lives while it is renewed after each Update
    if (m_pScript) m_pScript->Step(*this);
    return (m_pPressed || HasModalBox() || OverGui(m_nMouseX, m_nMouseY)) ? 1 : 0;
}

// ---- Mouse and keys ----

std::vector<Dialog*> CUInterface::DialogsBottomUp() {
    std::vector<Dialog*> out;
    if (!m_pScreen) return out;
    for (Dialog& d : m_pScreen->dialogs) out.push_back(&d);
    std::stable_sort(out.begin(), out.end(), [](const Dialog* a, const Dialog* b) { return a->order < b->order; });
    return out;
}

Control* CUInterface::ControlAt(int x, int y, Dialog** dialogOut) {
    *dialogOut = nullptr;
    std::vector<Dialog*> dialogs = DialogsBottomUp();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        Dialog* d = *it;
        if (!d->visible || !Contains(d->rect, x, y)) continue;
        *dialogOut = d;
        for (auto c = d->controls.rbegin(); c != d->controls.rend(); ++c)
            if (c->visible && Interactive(c->def->kind) && Contains(c->rect, x, y)) return &*c;
        return nullptr;
    }
    return nullptr;
}

bool CUInterface::OverGui(int x, int y) {
    for (const Box& b : m_boxes)
        if (Contains(b.rect, x, y)) return true;
    Dialog* d = nullptr;
    ControlAt(x, y, &d);
    return d != nullptr;
}

bool CUInterface::HasModalBox() const {
    for (const Box& b : m_boxes)
        if (b.kind != 0) return true;
    return false;
}

Box* CUInterface::TopModalBox() {
    for (auto b = m_boxes.rbegin(); b != m_boxes.rend(); ++b)
        if (b->kind != 0) return &*b;
    return nullptr;
}

LRESULT CUInterface::HandleWindowMessage(HWND /*window*/, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE: {
            m_nMouseX = GET_X_LPARAM(lParam);
            m_nMouseY = GET_Y_LPARAM(lParam);
            Dialog* d = nullptr;
            m_pHover = HasModalBox() ? nullptr : ControlAt(m_nMouseX, m_nMouseY, &d);
            return (m_pPressed || HasModalBox() || OverGui(m_nMouseX, m_nMouseY)) ? 1 : 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            m_nMouseX = GET_X_LPARAM(lParam);
            m_nMouseY = GET_Y_LPARAM(lParam);
            return OnMouseDown(m_nMouseX, m_nMouseY);
        case WM_LBUTTONUP:
            m_nMouseX = GET_X_LPARAM(lParam);
            m_nMouseY = GET_Y_LPARAM(lParam);
            return OnMouseUp(m_nMouseX, m_nMouseY);
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            m_nMouseX = GET_X_LPARAM(lParam);
            m_nMouseY = GET_Y_LPARAM(lParam);
            return (HasModalBox() || OverGui(m_nMouseX, m_nMouseY)) ? 1 : 0;
        case WM_MOUSEWHEEL:
            return (HasModalBox() || OverGui(m_nMouseX, m_nMouseY)) ? 1 : 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            return OnKey(message, lParam, true);
        case WM_KEYUP:
        case WM_SYSKEYUP:
            return OnKey(message, lParam, false);
        case WM_CHAR:
            return OnChar(static_cast<unsigned char>(wParam & 0xFF));
        default:
            return 0;
    }
}

LRESULT CUInterface::OnMouseDown(int x, int y) {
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
        } else {
            m_pPressed = c;
            m_dwRepeatMs = 0;
            if (c->def->repeat) Raise(c->def->name, GUIEVENT_BUTTON_CLICK, 0, 1);
        }
    }
    return 1;
}

LRESULT CUInterface::OnMouseUp(int x, int y) {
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
    if (pressed) {
        if (pressed->def->repeat || c == pressed) OnClick(pressed, x, y);
        return 1;
    }
    return d ? 1 : 0;
}

void CUInterface::OnClick(Control* c, int /*x*/, int y) {
    const ControlDef& def = *c->def;
    Dialog* dialog = c->dialog;
    switch (def.kind) {
        case Kind::Button:
            OnBuiltInClick(def.name);
            Raise(def.name, GUIEVENT_BUTTON_CLICK, 0, 0);
            break;
        case Kind::Check:
            c->checked = !c->checked;
            Raise(def.name, GUIEVENT_BUTTON_CLICK, 0, c->checked ? 1 : 0);
            break;
        case Kind::List: {
            int lineH = 18;
            if (m_pRenderer && m_font) {
                int w = 0;
                m_pRenderer->MeasureText(m_font, "Ag", &w, &lineH);
                lineH = std::max(lineH, 1);
            }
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

LRESULT CUInterface::OnKey(UINT /*message*/, LPARAM lParam, bool down) {
    if (HasModalBox() || m_pFocus) return 1;
    bool repeat = down && (static_cast<uintptr_t>(lParam) & (1u << 30));
    if (!repeat) Raise("", down ? GUIEVENT_KEY_DOWN : GUIEVENT_KEY_UP, static_cast<DWORD>(KeyScanCode(lParam)), 0);
    return 0;
}

LRESULT CUInterface::OnChar(unsigned char c) {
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
            // Enter with nothing focused opens the chat input, where a screen has one.
            for (Control* edit : VisibleEdits())
                if (edit->def->chatInput) {
                    SetFocus(edit);
                    return 1;
                }
        }
        return 0;
    }
    EditInput(m_pFocus, c);
    return 1;
}

void CUInterface::EditInput(Control* edit, unsigned char c) {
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
        if (edit->def->chatInput) {
            m_chatText = edit->text;
            m_bHasChatText = true;
            SetText(edit, "");
            Raise(edit->def->name, GUIEVENT_CHAT_ENTER, 0, 0);
        } else {
            Raise(edit->def->name, GUIEVENT_EDIT_ENTER);
        }
        return;
    }
    if (c == 0x1B) {
        if (edit->def->chatInput) SetFocus(nullptr);
        return;
    }
    if (c < 0x20 || c == 0x7F) return;
    if (IsLead(c)) {
        m_nPendingLead = c;
        return;
    }
    if (edit->text.size() + 1 <= room) SetText(edit, edit->text + static_cast<char>(c));
}

void CUInterface::SetFocus(Control* edit) {
    m_nPendingLead = -1;
    if (edit == m_pFocus) return;
    m_pFocus = edit;
    Trace("focus " + (edit ? edit->def->name : std::string("-")));
}

std::vector<Control*> CUInterface::VisibleEdits() {
    std::vector<Control*> edits;
    if (!m_pScreen) return edits;
    for (Dialog& d : m_pScreen->dialogs) {
        if (!d.visible) continue;
        for (Control& c : d.controls)
            if (c.def->kind == Kind::Edit && c.visible && c.enabled) edits.push_back(&c);
    }
    return edits;
}

// A chat input is left out: it takes the focus only when the player asks for it.
void CUInterface::FocusFirstEdit() {
    for (Control* edit : VisibleEdits())
        if (!edit->def->chatInput) {
            SetFocus(edit);
            return;
        }
    SetFocus(nullptr);
}

void CUInterface::FocusNextEdit() {
    std::vector<Control*> edits = VisibleEdits();
    if (edits.empty()) return;
    auto it = std::find(edits.begin(), edits.end(), m_pFocus);
    SetFocus(it == edits.end() || it + 1 == edits.end() ? edits.front() : *(it + 1));
}

BOOL CUInterface::HasKeyboardFocus() { return m_pFocus && IsShown(m_pFocus) ? 1 : 0; }

// ---- Message boxes ----

void CUInterface::MeasureText(const std::string& text, int* w, int* h) {
    if (m_pRenderer && m_font) {
        m_pRenderer->MeasureText(m_font, text.empty() ? std::string(" ") : text, w, h);
        if (text.empty()) *w = 0;
    } else {
        *w = static_cast<int>(text.size()) * 7;
        *h = 16;
    }
}

void CUInterface::PlaceBox(Box* box, size_t index) {
    int textW = 0, lineH = 16;
    std::vector<std::string> lines = SplitAtNewlines(box->text);
    for (const std::string& l : lines) {
        int w = 0, h = 0;
        MeasureText(l, &w, &h);
        textW = std::max(textW, w);
        lineH = std::max(lineH, h);
    }
    box->buttonCount = box->kind == 0 ? 0 : box->kind == 1 ? 1 : 2;
    int w = std::min(std::max(260, textW + 48), std::max(m_nWidth - 20, 100));
    int h = 24 + static_cast<int>(lines.size()) * (lineH + 2) + (box->buttonCount ? 52 : 12);
    int offset = static_cast<int>(index % 8) * 16;
    int x = (m_nWidth - w) / 2 + offset, y = (m_nHeight - h) / 2 + offset;
    box->rect = {x, y, x + w, y + h};
    const int bw = 88, bh = 28, by = y + h - bh - 14;
    if (box->buttonCount == 1) {
        box->buttons[0] = {x + (w - bw) / 2, by, x + (w + bw) / 2, by + bh};
    } else if (box->buttonCount == 2) {
        box->buttons[0] = {x + w / 2 - bw - 10, by, x + w / 2 - 10, by + bh};
        box->buttons[1] = {x + w / 2 + 10, by, x + w / 2 + bw + 10, by + bh};
    }
}

void CUInterface::MessageBox(const char* text, const char* id, int kind) {
    for (size_t i = m_boxes.size(); i-- > 0;)
        if (m_boxes[i].kind == 0) CloseBox(i);
    Box box;
    box.text = text ? text : "";
    box.id = id ? id : "";
    box.kind = (kind == 0 || kind == 2) ? kind : 1;
    PlaceBox(&box, m_boxes.size());
    Trace("box " + (box.id.empty() ? std::string("-") : box.id) + " " + std::to_string(box.kind) + " " +
          EscapeLine(box.text));
    if (box.kind != 0) {
        if (m_pPressed && m_pPressed->def->repeat) Raise(m_pPressed->def->name, GUIEVENT_BUTTON_CLICK, 0, 0);
        m_pPressed = nullptr;
        m_pHover = nullptr;
    }
    m_boxes.push_back(std::move(box));
}

void CUInterface::CloseBox(size_t index) {
    if (index >= m_boxes.size()) return;
    Trace("boxclose " + (m_boxes[index].id.empty() ? std::string("-") : m_boxes[index].id));
    m_boxes.erase(m_boxes.begin() + static_cast<std::ptrdiff_t>(index));
}

void CUInterface::AnswerBox(size_t index, int button) {
    if (index >= m_boxes.size()) return;
    std::string id = m_boxes[index].id;
    int kind = m_boxes[index].kind;
    CloseBox(index);
    if (id.empty()) return;  // nothing acts on the answer of a box without an id
    const char* suffix = kind == 1 ? "_OK" : button == 0 ? "_YES" : "_NO";
    Raise("BTN_MSG_" + id + suffix, GUIEVENT_BUTTON_CLICK, 0, 0);
}

bool CUInterface::GetBoxButtonCentre(const std::string& id, const std::string& answer, POINT* out) {
    Box* box = TopModalBox();
    if (!box || box->id != id) return false;
    int index = -1;
    if (box->kind == 1 && answer == "OK") index = 0;
    if (box->kind == 2 && answer == "YES") index = 0;
    if (box->kind == 2 && answer == "NO") index = 1;
    if (index < 0) return false;
    out->x = (box->buttons[index].left + box->buttons[index].right) / 2;
    out->y = (box->buttons[index].top + box->buttons[index].bottom) / 2;
    return true;
}

}  // namespace gui
