// The toolkit's core: screens per mode, controls and dialogs by name, events, timers and the frame.
// Layout files are described in GuiLayout.cpp, the trace and script formats in GuiScript.cpp.
//
// Choices of the toolkit:
// - Dialog visibility changed by ShowDialog (when asked to raise) or by a button's layout action raises
//   the dialog-visible event; a mode switch puts every dialog of the new mode back to its layout
//   visibility and raises nothing.
// - A name looked up is first sought in the current mode's screen, then in every other mode's.
#include "GuiToolkit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Common/PackageLog.h"
#include "GuiText.h"
#include "Platform/Window.h"

namespace gui {
namespace {

constexpr size_t kMaxQueuedEvents = 1024;
constexpr size_t kMaxLogLines = 500;
// Milliseconds that must add up before a held control with the repeat flag raises its click again.
constexpr DWORD kRepeatMs = 250;
// Room in bytes, not characters, for an edit whose layout gives no maxLength.
constexpr int kEditRoom = 255;
// SelectTab tries the name suffixes 0 to 15.
constexpr int kMaxTabs = 16;

}  // namespace

Toolkit::~Toolkit() {
    for (auto& [mode, screen] : m_screens) FreeTextures(*screen);
}

void Toolkit::FreeTextures(Screen& screen) {
    // The renderer ends with its window; textures are given back only while it lives.
    if (!m_pRenderer || !Platform::IsWindow(m_hWnd)) return;
    for (Dialog& d : screen.dialogs)
        for (Control& c : d.controls)
            if (c.texture) m_pRenderer->FreeTexture(c.texture);
}

// Rebuilds a mode's screen from the layout already in memory, without reading its file again, so
// texts, lines, selections and visibility return to what the layout gives. A mode without a screen
// is left alone.
void Toolkit::ResetScreen(const std::string& mode) {
    auto found = m_screens.find(mode);
    if (found == m_screens.end()) return;
    const bool current = found->second.get() == m_pScreen;
    // Nothing may point into the screen that goes.
    SetFocus(nullptr);
    m_pPressed = nullptr;
    m_pHover = nullptr;
    m_bDragging = false;
    // AddScreen calls the host's OnScreenLoaded before the new screen becomes current, so until
    // then m_pScreen must be null rather than point to the erased screen.
    if (current) m_pScreen = nullptr;
    FreeTextures(*found->second);
    // Copied out first, because erase destroys the screen that owns this layout. The new controls
    // then point into the new screen's own copy.
    Layout layout = found->second->layout;
    m_screens.erase(found);
    Screen* screen = AddScreen(mode, std::move(layout));
    if (current) m_pScreen = screen;
}

bool Toolkit::Create(int width, int height, const std::vector<std::string>& modes) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    m_nWidth = width;
    m_nHeight = height;
    if (const char* trace = std::getenv("VD_GUI_TRACE"); trace && *trace) {
        if (!m_trace.Open(trace)) WritePackageLog("GUI: cannot open the trace file %s", trace);
    }
    if (const char* script = std::getenv("VD_GUI_SCRIPT"); script && *script) {
        m_pScript = std::make_unique<GuiScript>();
        // A trace or script that cannot be opened does not stop the GUI; it runs on without it.
        if (!m_pScript->Load(script)) m_pScript.reset();
    }
    // A layout that cannot be read would leave its screen dead for ever: the GUI does not start.
    for (const std::string& mode : modes) {
        // A mode listed twice keeps its first screen.
        if (m_screens.count(mode)) continue;
        Layout layout;
        if (!ReadLayout(mode, &layout)) return false;
        AddScreen(mode, std::move(layout));
    }
    return true;
}

// Both failures return before a member is changed, so a failed call leaves an earlier device in
// place. Only the smaller cell font may be missing; the main font then stands in for it.
bool Toolkit::SetDevice(HWND window) {
    Platform::Renderer* renderer = Platform::Renderer::ForWindow(window);
    if (!renderer) return false;
    Platform::FontId font = renderer->OpenFont(14);
    if (!font) return false;
    m_cellFont = renderer->OpenFont(11);
    if (!m_cellFont) m_cellFont = font;
    m_hWnd = window;
    m_pRenderer = renderer;
    m_font = font;
    // Boxes that are already open are placed again, now that the window, renderer and fonts are
    // set.
    for (size_t i = 0; i < m_boxes.size(); ++i) PlaceBox(&m_boxes[i], i);
    return true;
}

// ---- Screens ----

bool Toolkit::ReadLayout(const std::string& mode, Layout* out) {
    // Both kinds of failure are logged here, so the callers only decide what follows: Create gives
    // up, while LoadScreen goes on with a screen for the mode anyway.
    const std::string path = LayoutFileOfMode(mode);
    std::string error;
    if (path.empty()) {
        WritePackageLog("GUI: no layout file for the mode %s", mode.c_str());
        return false;
    }
    if (!LoadLayoutFile(path, out, &error)) {
        WritePackageLog("GUI: %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// A mode first set after Create: without its layout it shows nothing (message boxes still show).
Screen* Toolkit::LoadScreen(const std::string& mode) {
    auto found = m_screens.find(mode);
    if (found != m_screens.end()) return found->second.get();
    Layout layout;
    if (!ReadLayout(mode, &layout)) WritePackageLog("GUI: the mode %s shows nothing", mode.c_str());
    // The screen is stored even after a failed read, so the next switch to this mode finds it and
    // does not try the file again.
    return AddScreen(mode, std::move(layout));
}

// Builds the live dialogs and controls from the layout. Controls point to their definition and
// their dialog, and dialogs to their definition and screen, so the screen lives on the heap and
// its layout, dialogs and controls must not be resized once these pointers are set.
Screen* Toolkit::AddScreen(const std::string& mode, Layout layout) {
    auto screen = std::make_unique<Screen>();
    screen->mode = mode;
    screen->layout = std::move(layout);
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
            // An edit's first text obeys the same byte limit as later ones set through SetText.
            c.text = def.kind == Kind::Edit ? CutToRoom(def.caption, def.maxLength ? def.maxLength : kEditRoom)
                                            : def.caption;
            c.visible = !def.hidden;
            c.enabled = !def.disabled;
            c.checked = def.checked;
            c.maximum = def.maximum;
            c.value = def.value;
            c.colour = def.colour;
            c.lines = def.kind == Kind::Grid ? std::vector<std::string>() : def.lines;
            // A grid has one text for each cell from the start: 3 columns by 2 rows give 6 empty
            // texts. SetLines keeps that number.
            if (def.kind == Kind::Grid) c.lines.resize(static_cast<size_t>(def.cols * def.rows));
            c.channel = def.channel;
            c.image = def.file;
        }
    }
    PlaceScreen(screen.get());
    Screen* result = screen.get();
    m_screens[mode] = std::move(screen);
    // Called once the screen is in the map, so a host that fills it by control name finds its
    // controls.
    if (m_pHost) m_pHost->OnScreenLoaded();
    return result;
}

// Moves each dialog from design to client coordinates by its anchor: a start anchor shifts by
// nothing, a centre one by half the surplus, an end one by all of it. A design 800 wide in a
// client area of 1024 shifts by 0, 112 or 224. Controls are then placed relative to their dialog.
void Toolkit::PlaceScreen(Screen* screen) {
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
        // The bound of 0 wins over the other: a dialog 700 high in a window of 600 starts at 0 and
        // runs out at the bottom, so its top stays in view.
        y = std::max(0, std::min(y, m_nHeight - def.h));
        d.rect = {x, y, x + def.w, y + def.h};
        for (Control& c : d.controls)
            c.rect = {x + c.def->x, y + c.def->y, x + c.def->x + c.def->w, y + c.def->y + c.def->h};
    }
}

Control* Toolkit::FindInCurrent(const std::string& name) {
    if (!m_pScreen) return nullptr;
    for (Dialog& d : m_pScreen->dialogs)
        for (Control& c : d.controls)
            if (c.def->name == name) return &c;
    return nullptr;
}

// Since other modes are searched too, a control can be filled before its mode is set. Setters that
// trace therefore check that the control's screen is the current one. A null or unknown name gives
// null.
Control* Toolkit::FindControl(const char* name) {
    if (!name) return nullptr;
    if (Control* c = FindInCurrent(name)) return c;
    for (auto& [mode, screen] : m_screens)
        for (Dialog& d : screen->dialogs)
            for (Control& c : d.controls)
                if (c.def->name == name) return &c;
    return nullptr;
}

Dialog* Toolkit::FindDialog(const char* name) {
    if (!name) return nullptr;
    if (m_pScreen)
        for (Dialog& d : m_pScreen->dialogs)
            if (d.def->name == name) return &d;
    for (auto& [mode, screen] : m_screens)
        for (Dialog& d : screen->dialogs)
            if (d.def->name == name) return &d;
    return nullptr;
}

// The flags of another mode's screen keep their values while it is not current, so the screen has
// to be compared as well.
bool Toolkit::IsShown(const Control* c) const {
    return c && c->visible && c->dialog->visible && c->dialog->screen == m_pScreen;
}

std::string Toolkit::ShownText(const Control* c) const {
    if (c->def->kind != Kind::Edit || !c->def->password) return c->text;
    // One star for each character, not each byte: two double-byte characters, four bytes long,
    // show as "**".
    size_t chars = 0;
    for (size_t i = 0; i < c->text.size(); ++chars)
        i += (IsLead(static_cast<unsigned char>(c->text[i])) && i + 1 < c->text.size()) ? 2 : 1;
    return std::string(chars, '*');
}

void Toolkit::SetText(Control* c, std::string text) {
    // Cut before the comparison, so that setting the same overlong text twice counts as no change
    // and is traced once.
    if (c->def->kind == Kind::Edit) text = CutToRoom(text, c->def->maxLength ? c->def->maxLength : kEditRoom);
    if (c->text == text) return;
    c->text = std::move(text);
    if (c->dialog->screen == m_pScreen) Trace("text " + c->def->name + " " + EscapeLine(ShownText(c)));
}

// A dialog coming into view, with the texts it shows that its layout did not give (set while hidden).
void Toolkit::TraceShown(const Dialog& d) {
    Trace("show " + d.def->name);
    for (const Control& c : d.controls) {
        if (c.text != c.def->caption) Trace("text " + c.def->name + " " + EscapeLine(ShownText(&c)));
        bool filled = std::any_of(c.lines.begin(), c.lines.end(), [](const std::string& l) { return !l.empty(); });
        if ((c.def->kind == Kind::List || c.def->kind == Kind::Grid) && filled && c.lines != c.def->lines)
            TraceLines(c);
    }
}

void Toolkit::SetDialogVisible(Dialog* d, bool visible, bool raise) {
    // Asking for the state the dialog already has does nothing, so the event and the trace line
    // mark real changes only.
    if (d->visible == visible) return;
    if (visible) UpdateLists();  // it comes into view with what it holds
    d->visible = visible;
    // Opened dialogs get an order above the layout indices that AddScreen and SetMode hand out,
    // and each later opening gets a higher one.
    if (visible) d->order = ++m_nNextOrder + 100000;
    // A dialog of another mode changes its flag, and may raise the event, but leaves trace and
    // focus alone. SetMode puts that flag back to the layout's value when the mode comes up.
    if (d->screen == m_pScreen) {
        if (visible) TraceShown(*d);
        else Trace("hide " + d->def->name);
        // Focus and press must not stay on a control that went out of view: Update would go on
        // raising clicks for a held button with the repeat flag.
        if (!visible && m_pFocus && m_pFocus->dialog == d) SetFocus(nullptr);
        if (!visible && m_pPressed && m_pPressed->dialog == d) {
            m_pPressed = nullptr;
            m_bDragging = false;
        }
        // The first usable edit gets the focus only when nothing else has it, so opening a dialog
        // does not take the keyboard from an edit in use.
        if (visible && !m_pFocus) {
            for (Control& c : d->controls)
                if (c.def->kind == Kind::Edit && c.visible && c.enabled && !c.def->lineInput) {
                    SetFocus(&c);
                    break;
                }
        }
    }
    if (raise) Raise(d->def->name, GUIEVENT_DIALOG_VISIBLE, 0, visible ? 1 : 0);
}

void Toolkit::SetMode(const char* mode) {
    if (!mode || m_mode == mode) return;
    // Done while the old screen is still current, so pending list changes are traced before the
    // mode changes.
    UpdateLists();
    if (m_pScreen)
        for (Dialog& d : m_pScreen->dialogs)
            if (d.visible) Trace("hide " + d.def->name);
    m_mode = mode;
    // A mode set before gets its old screen back, with its texts and lines as they were; the loop
    // below resets only visibility and order.
    m_pScreen = LoadScreen(m_mode);
    // These belong to the screen being left. A press kept here would let Update repeat clicks of a
    // button that is no longer shown.
    m_pPressed = nullptr;
    m_bDragging = false;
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
    // The host is told last, so dialogs it opens in this call are not put back to their layout
    // visibility by the loop above.
    if (m_pHost) m_pHost->OnModeSet();
}

// Closes the boxes and drops focus, press, drag and hover. The mode, the screens, the timers and
// the queued events are not cleared here.
void Toolkit::Reset() {
    while (!m_boxes.empty()) CloseBox(m_boxes.size() - 1);
    SetFocus(nullptr);
    m_pPressed = nullptr;
    m_nHeldButtons = 0;
    m_bMouseTaken = false;
    m_bDragging = false;
    m_pHover = nullptr;
    m_nPendingLead = -1;
}

// ---- Controls by name ----

const char* Toolkit::TextOf(const char* control) {
    // Stands in for an unknown control and for a list without a selected line, so callers need no
    // null check.
    static const char kEmpty[] = "";
    // The host may refill the very list that is asked for, so pending changes go in before the
    // line is picked.
    UpdateLists();
    Control* c = FindControl(control);
    if (!c) return kEmpty;
    if (c->def->kind == Kind::List) {
        if (c->selected < 0 || c->selected >= static_cast<int>(c->lines.size())) return kEmpty;
        return c->lines[static_cast<size_t>(c->selected)].c_str();
    }
    // The pointer leads into the control's own string. It holds only until that text changes or
    // the screen is rebuilt; copy it to keep it.
    return c->text.c_str();
}

void Toolkit::SetControlText(const char* control, const char* text) {
    Control* c = FindControl(control);
    if (!c) return;
    if (c->def->kind == Kind::List) {
        // A list takes the text as its lines, split at '\n'. A null or empty text leaves one empty
        // line, not none. The selection is dropped even when the lines are the same.
        c->lines = SplitAtNewlines(S(text));
        c->captions.clear();
        c->selected = -1;
        return;
    }
    SetText(c, S(text));
}

void Toolkit::SetText(const char* control, std::string text) {
    if (Control* c = FindControl(control)) SetText(c, std::move(text));
}

void Toolkit::SetLines(const char* control, const std::vector<std::string>& lines,
                       const std::vector<std::string>& captions) {
    Control* c = FindControl(control);
    if (!c) return;
    std::vector<std::string> shown = lines;
    // A grid keeps its number of cells: texts past its last cell are not shown.
    if (c->def->kind == Kind::Grid) shown.resize(static_cast<size_t>(c->def->cols * c->def->rows));
    // Surplus captions are cut off, while too few are allowed: Caption falls back to the line's
    // text.
    std::vector<std::string> named(captions.begin(), captions.begin() + std::min(captions.size(), shown.size()));
    // Captions that show only the texts are none.
    bool other = false;
    // With the lines "12" and "7", the captions "Sword" and "" are kept because the first differs
    // from its text, whereas "12" and "" say nothing new and are cleared.
    for (size_t i = 0; i < named.size(); ++i) other = other || (!named[i].empty() && named[i] != shown[i]);
    if (!other) named.clear();
    // Lets a host set the same lines again and again without writing a trace line each time.
    if (shown == c->lines && named == c->captions) return;
    c->lines = std::move(shown);
    c->captions = std::move(named);
    // The selection follows the index, not the text. It is dropped only when its line is gone:
    // index 4 with 4 lines left becomes -1.
    if (c->selected >= static_cast<int>(c->lines.size())) c->selected = -1;
    if (c->dialog->screen == m_pScreen) TraceLines(*c);
}

bool Toolkit::ShownLines(const char* control, std::vector<std::string>* out) {
    UpdateLists();
    Control* c = FindControl(control);
    // On false, out keeps what it held.
    if (!c || (c->def->kind != Kind::List && c->def->kind != Kind::Grid)) return false;
    out->clear();
    for (size_t i = 0; i < c->lines.size(); ++i) out->push_back(Caption(*c, i));
    return true;
}

// The line must be below c.lines.size(). Captions may be fewer than the lines or empty in places;
// the text itself is shown there.
const std::string& Toolkit::Caption(const Control& c, size_t line) {
    return line < c.captions.size() && !c.captions[line].empty() ? c.captions[line] : c.lines[line];
}

// The texts, and what they show when that is other than the texts.
void Toolkit::TraceLines(const Control& c) {
    Trace("lines " + c.def->name + " " + LinesText(c));
    if (!c.captions.empty()) Trace("shown " + c.def->name + " " + LinesText(c, true));
}


void Toolkit::UpdateLists() {
    if (!m_bListsChanged) return;
    // Cleared before the call, so that a host calling back into TextOf or ShownLines does not
    // start the update again.
    m_bListsChanged = false;
    if (m_pHost) m_pHost->OnUpdateLists();
}

// A list's or grid's lines on one trace line, joined by '|', without the empty cells at the end.
std::string Toolkit::LinesText(const Control& c, bool captions) {
    // The end is found from the texts even when captions are written, so the "lines" and "shown"
    // records have the same number of cells. The texts "a", "", "b", "" give a||b.
    size_t n = c.lines.size();
    while (n > 0 && c.lines[n - 1].empty()) --n;
    std::string out;
    for (size_t i = 0; i < n; ++i) out += (i ? "|" : "") + EscapeLine(captions ? Caption(c, i) : c.lines[i]);
    return out;
}

void Toolkit::SetPoints(const char* control, const std::vector<POINT>& points, POINT self) {
    if (Control* c = FindControl(control)) {
        c->points = points;
        c->self = self;
    }
}

void Toolkit::SetChecked(const char* control, bool checked) {
    if (Control* c = FindControl(control)) c->checked = checked;
}

void Toolkit::SetControlVisible(const char* control, bool visible) {
    Control* c = FindControl(control);
    if (!c || c->visible == visible) return;
    c->visible = visible;
    if (!visible && m_pFocus == c) SetFocus(nullptr);
    if (!visible && m_pPressed == c) m_pPressed = nullptr;
}

void Toolkit::SetLogChannel(const char* control, int channel) {
    if (Control* c = FindControl(control)) c->channel = channel;
}

void Toolkit::SetComposition(std::string textCp949) { m_composition = std::move(textCp949); }

bool Toolkit::CaretRect(RECT* out) const {
    if (!m_pFocus || !IsShown(m_pFocus)) return false;
    // out may be null for a caller that only asks whether there is a caret.
    if (out) *out = m_caret;
    return true;
}

void Toolkit::SetControlImage(const char* control, const char* path) {
    Control* c = FindControl(control);
    // The same path again keeps the loaded texture. With a new one, the handle, the tried flag and
    // the path change together, since they describe one image.
    if (!c || S(path) == c->image) return;
    if (c->texture && m_pRenderer) m_pRenderer->FreeTexture(c->texture);
    c->texture = 0;
    c->textureTried = false;
    c->image = S(path);
}

void Toolkit::SetProgress(const char* control, int maximum, int value, DWORD colour) {
    Control* c = FindControl(control);
    if (!c) return;
    c->maximum = maximum;
    c->value = value;
    // A colour of 0 means "keep the present one", so 0 itself cannot be set through this call.
    if (colour) c->colour = colour;
}

void Toolkit::ShowDialog(const char* dialog, bool show, bool raise) {
    if (Dialog* d = FindDialog(dialog)) SetDialogVisible(d, show, raise);
}

BOOL Toolkit::IsDialogOpen(const char* dialog) {
    Dialog* d = FindDialog(dialog);
    return d && d->visible && d->screen == m_pScreen ? 1 : 0;
}

// Finds tabs by name and number: with the prefixes "cb" and "page" and index 2 it checks cb2,
// shows the dialog or control page2 and hides page0, page1, page3 and so on. Missing names are
// skipped, no dialog event is raised, and an index outside 0 to 15 leaves no tab selected.
void Toolkit::SelectTab(const char* checkBox, const char* controlPrefix, int index) {
    m_tab = S(checkBox) + " " + S(controlPrefix) + " " + std::to_string(index);
    for (int i = 0; i < kMaxTabs; ++i) {
        std::string n = std::to_string(i);
        if (Control* c = FindControl((S(checkBox) + n).c_str())) c->checked = i == index;
        if (Dialog* d = FindDialog((S(controlPrefix) + n).c_str())) SetDialogVisible(d, i == index, false);
        if (Control* c = FindControl((S(controlPrefix) + n).c_str())) c->visible = i == index;
    }
}

void Toolkit::SetCursor(const char* cursor) { m_cursor = S(cursor); }

void Toolkit::StartTimer(const char* timer, DWORD ms) {
    // Starting a timer that is still running replaces the time it had left.
    if (timer) m_timers[timer] = ms;
}

void Toolkit::ShowNameTag(const char* text, DWORD colour) {
    m_nameTag = S(text);
    m_nameTagColour = colour;
}

void Toolkit::AddLogLine(std::string text, DWORD colour, int channel) {
    m_log.push_back({std::move(text), colour, channel});
    // The limit is for all channels together, so a busy channel pushes out the older lines of a
    // quiet one.
    if (m_log.size() > kMaxLogLines) m_log.pop_front();
}

// ---- Events and trace ----

void Toolkit::Raise(const std::string& name, int code, DWORD p1, DWORD p2) {
    Event e;
    // Cut at a character end to what PollEvent's buffer holds besides its terminator, so the copy
    // there has nothing left to cut.
    e.name = CutToRoom(name, GUI_EVENT_NAME_SIZE - 1);
    e.code = code;
    e.p1 = p1;
    e.p2 = p2;
    Trace("event " + (e.name.empty() ? std::string("-") : e.name) + " " + std::to_string(code) + " " +
          std::to_string(p1) + " " + std::to_string(p2));
    // Trace and script hear of the event before the queue is checked, so a "wait event" comes true
    // even for an event dropped below.
    if (m_pScript) m_pScript->OnEvent(e.name);
    if (m_events.size() >= kMaxQueuedEvents) {
        // A full queue stays full while nobody takes the events: each code is named once.
        WritePackageLogOnce(("GUI event queue full " + std::to_string(code)).c_str(),
                            "GUI: event queue full, event %d dropped", code);
        return;
    }
    m_events.push_back(std::move(e));
}

void Toolkit::Trace(const std::string& lineCp949) { m_trace.Line(lineCp949); }

// Hands out events in the order they were raised. Each out pointer may be null, but name, if
// given, needs room for GUI_EVENT_NAME_SIZE bytes, which an array parameter does not enforce. With
// no event waiting it returns 0 and writes nothing.
BOOL Toolkit::PollEvent(char name[GUI_EVENT_NAME_SIZE], int* code, DWORD* p1, DWORD* p2) {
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

int Toolkit::Update(DWORD elapsedMs) {
    // The order matters: lists are filled first, then timers and repeats raise their events, and
    // the script steps after both, so its waits see this frame's state.
    UpdateLists();
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        // A timer fires once and is removed. Set to 100 with frames of 40 ms it goes to 60, then
        // 20, and fires in the third frame.
        if (it->second <= elapsedMs) {
            // Copied because erase destroys the key.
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
            // Set to 0 rather than reduced, so the excess is lost: frames of 100 ms repeat the
            // click every 300 ms, not every 250.
            m_dwRepeatMs = 0;
            Raise(m_pPressed->def->name, GUIEVENT_BUTTON_CLICK, 0, 1);
        }
    }
    m_nameTag.clear();  // a name tag lives while it is renewed after each Update
    if (m_pScript) m_pScript->Step(*this);
    // Read and cleared in one step, so the flag counts for one Update: a take that is already over
    // still makes this frame return 1.
    const bool taken = std::exchange(m_bMouseTaken, false);
    return (taken || m_nHeldButtons || m_pPressed || HasModalBox() || OverGui(m_nMouseX, m_nMouseY)) ? 1 : 0;
}

}  // namespace gui
