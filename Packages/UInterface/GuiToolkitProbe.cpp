// What the toolkit shows, for tests and the script runner.
#include "GuiToolkit.h"

namespace gui {
namespace {

// Several kinds share one reported constant: a Log comes out as text, a Grid as a string list and
// a Map as a picture, so a caller can't tell them apart by kind alone. The switch has no default,
// and the return after it catches a value outside the enum.
int KindOf(Kind k) {
    switch (k) {
        case Kind::Dialog: return GUICTRL_DIALOG;
        case Kind::Button: return GUICTRL_BUTTON;
        case Kind::Text: return GUICTRL_TEXT;
        case Kind::Edit: return GUICTRL_EDIT;
        case Kind::Progress: return GUICTRL_PROGRESS;
        case Kind::Check: return GUICTRL_CHECK;
        case Kind::Picture: return GUICTRL_PICTURE;
        case Kind::List: return GUICTRL_STRINGLIST;
        case Kind::Log: return GUICTRL_TEXT;
        case Kind::Grid: return GUICTRL_STRINGLIST;
        case Kind::Map: return GUICTRL_PICTURE;
    }
    return GUICTRL_TEXT;
}

GuiControlState DialogState(const Dialog& d, const Screen* current) {
    GuiControlState s;
    s.name = d.def->name;
    s.dialog = d.def->name;
    s.kind = GUICTRL_DIALOG;
    s.text = d.def->title;
    // The dialog's own flag isn't enough; it must also belong to the screen passed in.
    s.visible = d.visible && d.screen == current;
    s.rect = d.rect;
    return s;
}

}  // namespace

GuiControlState Toolkit::StateOf(const Control& c) const {
    GuiControlState s;
    s.name = c.def->name;
    s.dialog = c.dialog->def->name;
    s.kind = KindOf(c.def->kind);
    // The text goes through ShownText, the same call DrawEdit paints from, while value carries the
    // raw c.text.
    s.text = ShownText(&c);
    s.value = c.text;
    // For a list, value is the selected line instead. A selection of -1, or one past the end of
    // the lines, gives an empty string rather than an out-of-range read.
    if (c.def->kind == Kind::List)
        s.value = c.selected >= 0 && c.selected < static_cast<int>(c.lines.size()) ? c.lines[c.selected] : "";
    s.visible = IsShown(&c);
    s.enabled = c.enabled;
    s.checked = c.checked;
    // An edit reports its length limit here; the other kinds report the control's own maximum,
    // which for a progress bar is the full mark.
    s.maximum = c.def->kind == Kind::Edit ? c.def->maxLength : c.maximum;
    s.current = c.value;
    s.rect = c.rect;
    s.lines = c.lines;
    if (c.def->kind == Kind::Map) {
        // A map tells its points as "x y" lines and the point drawn apart as its text.
        s.lines.clear();
        for (const POINT& p : c.points) s.lines.push_back(std::to_string(p.x) + " " + std::to_string(p.y));
        // A negative x means there is no such point, and DrawMap skips it by the same test.
        s.text = c.self.x < 0 ? "" : std::to_string(c.self.x) + " " + std::to_string(c.self.y);
    } else if (c.def->kind == Kind::Log) {
        // A log view tells the lines it shows, oldest first.
        for (const LogLine& l : m_log)
            if (c.channel < 0 || l.channel == c.channel) s.lines.push_back(l.text);
        s.current = c.channel;
    }
    return s;
}

std::vector<std::string> Toolkit::GetVisibleDialogs() {
    std::vector<std::string> out;
    if (m_pScreen)
        for (const Dialog& d : m_pScreen->dialogs)
            if (d.visible) out.push_back(d.def->name);
    return out;
}

// Hidden dialogs and controls are listed too, each with its visible flag. A dialog's entry comes
// directly before those of its controls. UpdateLists runs first, as it does in Render, so the
// answer doesn't depend on a frame having been drawn.
std::vector<GuiControlState> Toolkit::GetControls() {
    UpdateLists();
    std::vector<GuiControlState> out;
    if (!m_pScreen) return out;
    for (const Dialog& d : m_pScreen->dialogs) {
        out.push_back(DialogState(d, m_pScreen));
        for (const Control& c : d.controls) out.push_back(StateOf(c));
    }
    return out;
}

// The first match wins, and a dialog's name is tried before its controls. A null out just asks
// whether the name exists; on false, out is left as it was.
bool Toolkit::GetControl(const char* name, GuiControlState* out) {
    UpdateLists();
    if (!name || !m_pScreen) return false;
    for (const Dialog& d : m_pScreen->dialogs) {
        if (d.def->name == name) {
            if (out) *out = DialogState(d, m_pScreen);
            return true;
        }
        for (const Control& c : d.controls)
            if (c.def->name == name) {
                if (out) *out = StateOf(c);
                return true;
            }
    }
    return false;
}

bool Toolkit::GetControlRect(const char* name, RECT* out) {
    GuiControlState s;
    if (!GetControl(name, &s)) return false;
    if (out) *out = s.rect;
    return true;
}

// Focus on a control that isn't shown reads as no focus.
std::string Toolkit::GetFocus() { return m_pFocus && IsShown(m_pFocus) ? m_pFocus->def->name : ""; }

// An unknown name returns false and leaves out alone, while a known one with nothing to show
// returns true with an empty string. The tooltip is the one the last Render collected. Out must
// not be null.
bool Toolkit::Value(const std::string& name, std::string* out) const {
    if (name == "cursor") *out = m_cursor;
    else if (name == "nametag") *out = m_nameTag.empty() ? "" : m_nameTag + " " + std::to_string(m_nameTagColour);
    else if (name == "tab") *out = m_tab;
    else if (name == "composition") *out = m_composition;
    else if (name == "tooltip") *out = m_tooltip;
    else if (name == "caret") {
        RECT r{};
        *out = CaretRect(&r) ? std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
                                   " " + std::to_string(r.bottom)
                             : "";
    } else return false;
    return true;
}

bool Toolkit::List(const std::string& name, std::vector<std::string>* out) const {
    if (name != "timers") return false;
    out->clear();
    // Each timer becomes its name and its milliseconds, such as "blink 500".
    for (const auto& [timer, ms] : m_timers) out->push_back(timer + " " + std::to_string(ms));
    return true;
}

}  // namespace gui
