// What the GUI shows and holds, for tests (IGuiProbe).
#include "CUInterface.h"

namespace gui {
namespace {

// A chat control is reported as plain text, and so is a value outside the listed kinds, which the
// return after the switch catches.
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
        case Kind::Chat: return GUICTRL_TEXT;
    }
    return GUICTRL_TEXT;
}

// A dialog counts as visible only when its own flag is set and it belongs to the current screen.
// Fields not set here keep what GuiControlState starts with.
GuiControlState DialogState(const Dialog& d, const Screen* current) {
    GuiControlState s;
    s.name = d.def->name;
    s.dialog = d.def->name;
    s.kind = GUICTRL_DIALOG;
    s.text = d.def->title;
    s.visible = d.visible && d.screen == current;
    s.rect = d.rect;
    return s;
}

}  // namespace

// Builds a copy, so the result stays usable after the control changes. text is what ShownText
// returns, while value is the stored text, so a test can compare the two.
GuiControlState CUInterface::StateOf(const Control& c) const {
    GuiControlState s;
    s.name = c.def->name;
    s.dialog = c.dialog->def->name;
    s.kind = KindOf(c.def->kind);
    s.text = ShownText(&c);
    s.value = c.text;
    // For a list, value is the selected line instead. With 3 lines, a selection of 2 gives the
    // last one, while 3 or -1 gives an empty string rather than a read outside the vector.
    if (c.def->kind == Kind::List)
        s.value = c.selected >= 0 && c.selected < static_cast<int>(c.lines.size()) ? c.lines[c.selected] : "";
    s.visible = IsShown(&c);
    s.enabled = c.enabled;
    s.checked = c.checked;
    // An edit field reports the length limit from its definition; the other kinds report the
    // maximum that calls such as SetProgress store.
    s.maximum = c.def->kind == Kind::Edit ? c.def->maxLength : c.maximum;
    s.current = c.value;
    s.rect = c.rect;
    s.lines = c.lines;
    return s;
}

std::vector<std::string> CUInterface::GetVisibleDialogs() {
    std::vector<std::string> out;
    if (m_pScreen)
        for (const Dialog& d : m_pScreen->dialogs)
            if (d.visible) out.push_back(d.def->name);
    return out;
}

// Each dialog is followed directly by its own controls, hidden ones included, so callers filter by
// visible. Without a screen the list is empty.
std::vector<GuiControlState> CUInterface::GetControls() {
    std::vector<GuiControlState> out;
    if (!m_pScreen) return out;
    for (const Dialog& d : m_pScreen->dialogs) {
        out.push_back(DialogState(d, m_pScreen));
        for (const Control& c : d.controls) out.push_back(StateOf(c));
    }
    return out;
}

// The first match in screen order wins, and a dialog is compared before its own controls. out may
// be null to ask only whether the name exists, and it stays untouched when nothing matches.
bool CUInterface::GetControl(const char* name, GuiControlState* out) {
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

bool CUInterface::GetControlRect(const char* name, RECT* out) {
    GuiControlState s;
    if (!GetControl(name, &s)) return false;
    if (out) *out = s.rect;
    return true;
}

// A focused control that is not shown at the moment counts as no focus.
std::string CUInterface::GetFocus() { return m_pFocus && IsShown(m_pFocus) ? m_pFocus->def->name : ""; }

std::vector<GuiBoxState> CUInterface::GetBoxes() {
    std::vector<GuiBoxState> out;
    for (const Box& b : m_boxes) out.push_back({b.id, b.kind, b.text, b.rect});
    return out;
}

std::vector<GuiChatLine> CUInterface::GetChatLines() { return m_chat; }

// A slot outside 0 to 2 gives a default slot instead of an error.
GuiCharacterSlot CUInterface::GetCharacterSlot(int slot) {
    return slot >= 0 && slot < 3 ? m_slots[slot] : GuiCharacterSlot();
}

// The names handled here are answered before m_lists is searched. A null or unknown name gives an
// empty list.
std::vector<std::string> CUInterface::GetList(const char* list) {
    std::string name = list ? list : "";
    std::vector<std::string> out;
    if (name == "friends") return m_friends;
    if (name == "characters") {
        for (const auto& [id, entry] : m_characters) out.push_back(std::to_string(id) + " " + entry.first + " " + entry.second);
        return out;
    }
    if (name == "party") {
        for (const auto& [id, entry] : m_party) out.push_back(std::to_string(id) + " " + entry);
        return out;
    }
    if (name == "inventory") {
        // The order is uid, type, the four bytes and the worn flag: a worn item 7 of type 20 with
        // bytes 3, 0, 0, 0 reads "7 20 3 0 0 0 1".
        for (const Item& it : m_inventory)
            out.push_back(std::to_string(it.uid) + " " + std::to_string(it.type) + " " + std::to_string(it.b[0]) + " " +
                          std::to_string(it.b[1]) + " " + std::to_string(it.b[2]) + " " + std::to_string(it.b[3]) +
                          " " + (it.worn ? "1" : "0"));
        return out;
    }
    if (name == "timers") {
        for (const auto& [timer, ms] : m_timers) out.push_back(timer + " " + std::to_string(ms));
        return out;
    }
    // Uses find instead of the index operator, so that asking for an unknown list does not create
    // it.
    auto it = m_lists.find(name);
    return it == m_lists.end() ? out : it->second;
}

std::string CUInterface::GetValue(const char* name) {
    std::string n = name ? name : "";
    if (n == "cursor") return m_cursor;
    if (n == "whispertarget") return m_whisperTarget;
    if (n == "whispersender") return m_whisperSender;
    // The colour follows the text after a blank; with an empty tag the stored colour is not
    // reported.
    if (n == "nametag") return m_nameTag.empty() ? "" : m_nameTag + " " + std::to_string(m_nameTagColour);
    if (n == "camera") return m_pCamera ? "1" : "0";
    if (n == "highlightedslot") return std::to_string(m_nHighlighted);
    if (n == "selectedslot") return std::to_string(GetSelectedSlot());
    if (n == "creation")
        return std::to_string(m_form.sex) + " " + std::to_string(m_form.hair) + " " + std::to_string(m_form.face) +
               " " + std::to_string(m_form.coat) + " " + std::to_string(m_form.pants);
    // No chat text and an empty one look the same here; GetChatText tells them apart by returning
    // null for the first.
    if (n == "chattext") return m_bHasChatText ? m_chatText : "";
    auto it = m_values.find(n);
    return it == m_values.end() ? "" : it->second;
}

}  // namespace gui
