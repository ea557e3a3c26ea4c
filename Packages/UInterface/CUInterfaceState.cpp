// The GUI's state lists and values, kept as the client hands them over and shown where a layout has
// the control for them.
//
// Choices of this GUI where its callers leave them open:
// - A character-list entry's value 1 is the character's kind (0 male, other female), value 2 its job.
//   Its six looks (list looks 1, 2, 4, 5, 7, 6) are body, face, hair, coat, pants and boots; each names the
//   body-part model "m_<part>_<look>.mod" or "w_<part>_<look>.mod" (male, female).
// - The creation form holds the kind, hair, face, coat and pants (body and boots are look 1) and the name
//   of "EDT_CHARNEW_NAME"; its four values and job are 0.
// - An inventory item's first byte is its equipment position (1 to 9) when it is worn.
// - The mini-map's markers are dropped when the mini-map changes; a cell already marked is not added twice.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "CUInterface.h"
#include "GuiText.h"

namespace gui {
namespace {

// AddChatLine drops the oldest line once this count is exceeded.
constexpr size_t kMaxChatLines = 500;
constexpr size_t kInventorySlots = 40;
// Choices run from 1 to these counts, with Wrap joining the two ends.
constexpr int kHairCount = 4, kFaceCount = 4, kCoatCount = 3, kPantsCount = 3;
// The order must match the looks arrays in GetCharacterParts, because Part uses the same index for
// both.
const char* const kPartNames[6] = {"body", "face", "hair", "coat", "pants", "boots"};

// Turns a null C string into an empty one, because building a std::string from null is undefined.
std::string S(const char* s) { return s ? s : ""; }

// Streams the values with one blank between them, so Join(5, "abc", 9) gives "5 abc 9". A BYTE
// would be streamed as a character, which is why callers cast theirs to int; WORD and DWORD print
// as numbers already.
template <class... T>
std::string Join(const T&... values) {
    std::ostringstream out;
    bool first = true;
    ((out << (first ? "" : " ") << values, first = false), ...);
    return out.str();
}

// The first word serves as the key of a list line. Without a blank, find returns npos and the
// whole line is the key.
std::string FirstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

// Compares the whole first word, so key "12" removes "12 5 0" but leaves "123 5 0" alone.
void RemoveByKey(std::vector<std::string>& list, const std::string& key) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const std::string& l) { return FirstWord(l) == key; }),
               list.end());
}

// Keeps one line per key: a known key has its line overwritten in place, so the list order stays,
// and a new key goes to the end.
void ReplaceByKey(std::vector<std::string>& list, const std::string& line) {
    std::string key = FirstWord(line);
    for (std::string& l : list)
        if (FirstWord(l) == key) {
            l = line;
            return;
        }
    list.push_back(line);
}

// Steps around the range 1 to count: with a count of 4, 0 becomes 4 and 5 becomes 1. It suits
// steps of one only, since larger overshoots also land on an end.
int Wrap(int value, int count) { return value < 1 ? count : value > count ? 1 : value; }

// out needs room for 64 bytes: up to 63 of the name plus the terminator that the extra byte in the
// copy brings along.
void CopyName(char* out, const std::string& name) {
    std::string cut = CutToRoom(name, 63);
    std::memcpy(out, cut.c_str(), cut.size() + 1);
}

}  // namespace

// Replaces the previous value under that name; GetValue falls back to this map for names it does
// not answer itself.
void CUInterface::SetValue(const std::string& name, std::string value) { m_values[name] = std::move(value); }

// Replaces the lines but keeps the selection by index while it still fits. With index 4 selected,
// a new list of 4 lines resets it to -1. A layout without the control is fine, as the caller holds
// the list itself.
void CUInterface::RefreshListControl(const char* name, const std::vector<std::string>& lines) {
    if (Control* c = FindControl(name)) {
        c->lines = lines;
        if (c->selected >= static_cast<int>(lines.size())) c->selected = -1;
    }
}

// ---- Controls ----

const char* CUInterface::GetControlText(const char* control) {
    // Static, so the pointer handed out stays valid after the return.
    static const char kEmpty[] = "";
    Control* c = FindControl(control);
    // Callers can tell a missing list from a missing text control: a name starting with "SSTR_"
    // gives null, another name gives an empty string.
    bool list = control && std::strncmp(control, "SSTR_", 5) == 0;
    if (!c) return list ? nullptr : kEmpty;
    if (c->def->kind == Kind::List) {
        // A list with nothing selected also answers null. Otherwise the pointer refers to the
        // control's own line and lasts only until its lines are changed.
        if (c->selected < 0 || c->selected >= static_cast<int>(c->lines.size())) return nullptr;
        return c->lines[static_cast<size_t>(c->selected)].c_str();
    }
    return c->text.c_str();
}

void CUInterface::SetControlText(const char* control, const char* text, int /*flags*/) {
    Control* c = FindControl(control);
    if (!c) return;
    // A list takes the text as one line per newline, and the old selection is dropped because it
    // would point into different lines.
    if (c->def->kind == Kind::List) {
        c->lines = SplitAtNewlines(S(text));
        c->selected = -1;
        return;
    }
    SetText(c, S(text));
}

void CUInterface::SetControlNumber(const char* control, DWORD number, int flags) {
    SetControlText(control, std::to_string(number).c_str(), flags);
}

void CUInterface::SetControlImage(const char* control, const char* path) {
    Control* c = FindControl(control);
    // Setting the same path again keeps the texture already held, so repeated calls cost no
    // reload.
    if (!c || S(path) == c->image) return;
    // The old texture has to be freed before its handle is cleared below, as the handle is needed
    // for the call.
    if (c->texture && m_pRenderer) m_pRenderer->FreeTexture(c->texture);
    c->texture = 0;
    // Cleared together with the handle, so that the result of trying the old path does not stick
    // to the new one.
    c->textureTried = false;
    c->image = S(path);
}

void CUInterface::SetProgress(const char* control, int maximum, int value, int /*flag*/, DWORD colour) {
    Control* c = FindControl(control);
    if (!c) return;
    c->maximum = maximum;
    c->value = value;
    // Colour 0 means keep the present colour, so it cannot be used to set a bar to 0.
    if (colour) c->colour = colour;
}

void CUInterface::ShowDialog(const char* dialog, BOOL show, int /*flags*/) {
    if (Dialog* d = FindDialog(dialog)) SetDialogVisible(d, show != 0, true);
}

// The dialog must belong to the current screen; a visible flag on a dialog of another screen does
// not count as open.
BOOL CUInterface::IsDialogOpen(const char* dialog) {
    Dialog* d = FindDialog(dialog);
    return d && d->visible && d->screen == m_pScreen ? 1 : 0;
}

// Treats the tabs as numbered names, 0 to 15. With index 2, the check box, dialog and control
// whose names end in 2 are switched on and their siblings off. An index outside that range
// switches them all off.
void CUInterface::SelectTab(const char* checkBox, const char* controlPrefix, int index) {
    SetValue("tab", Join(S(checkBox), S(controlPrefix), index));
    for (int i = 0; i < 16; ++i) {
        std::string n = std::to_string(i);
        if (Control* c = FindControl((S(checkBox) + n).c_str())) c->checked = i == index;
        // The second prefix may name dialogs or single controls, so both are looked up; numbers
        // the layout does not have are skipped.
        if (Dialog* d = FindDialog((S(controlPrefix) + n).c_str())) SetDialogVisible(d, i == index, false);
        if (Control* c = FindControl((S(controlPrefix) + n).c_str())) c->visible = i == index;
    }
}

void CUInterface::SetCursor(const char* cursor) { m_cursor = S(cursor); }

// Stores the duration under the timer's name, and starting the same timer again replaces it.
// GetList("timers") reads these entries.
void CUInterface::StartTimer(const char* timer, DWORD ms) {
    if (timer) m_timers[timer] = ms;
}

// The cast to unsigned char keeps bytes from 128 up from turning negative where char is signed.
BOOL CUInterface::IsLeadByte(const char* p) { return p && IsLead(static_cast<unsigned char>(*p)) ? 1 : 0; }

void CUInterface::ShowNameTag(const char* text, DWORD colour) {
    m_nameTag = S(text);
    m_nameTagColour = colour;
}

void CUInterface::SetCamera(IComponent* camera) { m_pCamera = camera; }

// ---- Character list and creation ----

void CUInterface::RefreshSlotControls() {
    for (int i = 0; i < 3; ++i) {
        // Slots count from 0 but the control names from 1, so slot 0 fills "BTN_CHARACTER1" and
        // "TXT_CHARACTER1".
        const GuiCharacterSlot& s = m_slots[i];
        if (Control* c = FindControl(("BTN_CHARACTER" + std::to_string(i + 1)).c_str()))
            SetText(c, s.used ? s.name : "Empty");
        if (Control* c = FindControl(("TXT_CHARACTER" + std::to_string(i + 1)).c_str()))
            SetText(c, s.used ? "Lv " + std::to_string(s.total) : "");
    }
    // The details show a character only when the highlighted slot is in range and used. Otherwise
    // both texts are emptied, so that no removed character stays on view.
    bool any = m_nHighlighted >= 0 && m_nHighlighted < 3 && m_slots[m_nHighlighted].used;
    if (Control* c = FindControl("TXT_CHARSELINFO_NAME")) SetText(c, any ? m_slots[m_nHighlighted].name : "");
    if (Control* c = FindControl("TXT_CHARSELINFO_LEVEL"))
        SetText(c, any ? std::to_string(m_slots[m_nHighlighted].total) : "");
}

// Must follow each change of the form, since the controls hold copies of its numbers.
void CUInterface::RefreshCreationControls() {
    auto set = [&](const char* name, const std::string& text) {
        if (Control* c = FindControl(name)) SetText(c, text);
    };
    set("TXT_CHARNEW_SEX", m_form.sex ? "Female" : "Male");
    set("TXT_CHARNEW_HAIR", std::to_string(m_form.hair));
    set("TXT_CHARNEW_FACE", std::to_string(m_form.face));
    set("TXT_CHARNEW_COAT", std::to_string(m_form.coat));
    set("TXT_CHARNEW_PANTS", std::to_string(m_form.pants));
}

// Handles the three character buttons first, then the left and right arrows of the creation form.
// A name that matches neither changes nothing.
void CUInterface::OnBuiltInClick(const std::string& name) {
    for (int i = 0; i < 3; ++i)
        if (name == "BTN_CHARACTER" + std::to_string(i + 1)) {
            m_nHighlighted = i;
            RefreshSlotControls();
            return;
        }
    // A null value marks the sex choice, which has two states and is flipped by either arrow. The
    // others point straight into m_form, so a step is written to the form itself.
    struct Choice { const char* left; const char* right; int* value; int count; };
    const Choice choices[] = {
        {"BTN_CHARNEW_SEX_L", "BTN_CHARNEW_SEX_R", nullptr, 2},
        {"BTN_CHARNEW_HAIR_L", "BTN_CHARNEW_HAIR_R", &m_form.hair, kHairCount},
        {"BTN_CHARNEW_FACE_L", "BTN_CHARNEW_FACE_R", &m_form.face, kFaceCount},
        {"BTN_CHARNEW_COAT_L", "BTN_CHARNEW_COAT_R", &m_form.coat, kCoatCount},
        {"BTN_CHARNEW_PANTS_L", "BTN_CHARNEW_PANTS_R", &m_form.pants, kPantsCount},
    };
    for (const Choice& ch : choices) {
        int step = name == ch.left ? -1 : name == ch.right ? 1 : 0;
        if (!step) continue;
        if (!ch.value) m_form.sex ^= 1;
        else *ch.value = Wrap(*ch.value + step, ch.count);
        RefreshCreationControls();
        return;
    }
}

void CUInterface::ClearCharacterList() {
    for (GuiCharacterSlot& s : m_slots) s = GuiCharacterSlot();
    RefreshSlotControls();
}

// The parameters arrive in an order of their own: b stands before a, and look7 before look6.
// Callers and the looks array below must both keep it.
void CUInterface::SetCharacterSlot(const char* name, DWORD total, DWORD b, DWORD a, DWORD c, DWORD d, BYTE v1,
                                   WORD look1, WORD look2, WORD look4, WORD look5, WORD look7, WORD look6, BYTE v2,
                                   BYTE slot) {
    // slot is an unsigned byte, so checking the upper end is enough.
    if (slot >= 3) {
        std::fprintf(stderr, "GUI: character slot %d out of range\n", slot);
        return;
    }
    GuiCharacterSlot& s = m_slots[slot];
    s.used = true;
    s.name = CutToRoom(S(name), 255);
    s.total = total;
    s.b = b;
    s.a = a;
    s.c = c;
    s.d = d;
    s.v1 = v1;
    s.v2 = v2;
    const WORD looks[6] = {look1, look2, look4, look5, look7, look6};
    std::copy(looks, looks + 6, s.look);
    RefreshSlotControls();
}

void CUInterface::RemoveCharacterSlot(int slot) {
    if (slot < 0 || slot >= 3) return;
    m_slots[slot] = GuiCharacterSlot();
    // The highlight must not stay on the emptied slot, and it has to be reset before the refresh
    // that reads it.
    if (m_nHighlighted == slot) m_nHighlighted = -1;
    RefreshSlotControls();
}

// Kind 0, part 2 and look 3 give "m_hair_3.mod"; any kind other than 0 uses the "w" prefix. part
// must be 0 to 5, as it indexes kPartNames unchecked.
std::string CUInterface::Part(int kind, int part, int look) const {
    char name[64];
    std::snprintf(name, sizeof name, "%c_%s_%d.mod", kind ? 'w' : 'm', kPartNames[part], look);
    return name;
}

// Starts from the creation form and lets a used slot replace kind and looks. An empty or
// out-of-range slot therefore yields the form's figure with used set to 0. Each output may be
// null.
void CUInterface::GetCharacterParts(int slot, int* used, int* kind, char names[6][64]) {
    int u = 0, k = 0;
    // Same order as kPartNames, with body and boots fixed at 1.
    WORD looks[6] = {1, static_cast<WORD>(m_form.face), static_cast<WORD>(m_form.hair),
                     static_cast<WORD>(m_form.coat), static_cast<WORD>(m_form.pants), 1};
    k = m_form.sex;
    if (slot >= 0 && slot < 3 && m_slots[slot].used) {
        u = 1;
        k = m_slots[slot].v1;
        std::copy(m_slots[slot].look, m_slots[slot].look + 6, looks);
    }
    if (used) *used = u;
    if (kind) *kind = k;
    if (names)
        for (int i = 0; i < 6; ++i) CopyName(names[i], Part(k, i, looks[i]));
}

// name changes its role with the mode. In creation mode it is an output that receives the typed
// name; otherwise it is the key by which a used slot is found. The other outputs may be null.
void CUInterface::GetCharacterInfo(char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2, BYTE* v3, BYTE* v4,
                                   BYTE* job) {
    auto values = [&](BYTE value) {
        for (BYTE* p : {v1, v2, v3, v4})
            if (p) *p = value;
    };
    if (m_mode == "[CHARCREATE_MODE]") {
        Control* edit = FindControl("EDT_CHARNEW_NAME");
        if (name) {
            // The buffer behind name needs 256 bytes, for up to 255 of text and the terminator.
            // Without the edit control the name comes back empty.
            std::string n = CutToRoom(edit ? edit->text : "", 255);
            std::memcpy(name, n.c_str(), n.size() + 1);
        }
        if (kind) *kind = static_cast<BYTE>(m_form.sex);
        if (look) {
            const WORD looks[6] = {1, static_cast<WORD>(m_form.face), static_cast<WORD>(m_form.hair),
                                   static_cast<WORD>(m_form.coat), static_cast<WORD>(m_form.pants), 1};
            std::copy(looks, looks + 6, look);
        }
        values(0);
        if (job) *job = 0;
        return;
    }
    // Outside creation mode a null name has nothing to look up. When no used slot matches, the
    // outputs also keep what the caller put there.
    if (!name) return;
    for (const GuiCharacterSlot& s : m_slots) {
        if (!s.used || s.name != name) continue;
        if (kind) *kind = s.v1;
        if (look) std::copy(s.look, s.look + 6, look);
        values(0);
        if (job) *job = s.v2;
        return;
    }
}

// Gives the slot for a new character, not the one being played. With slots 0 and 1 used and 0
// highlighted, the highlighted slot is taken and the first free one, 2, is returned. A free
// highlighted slot wins, and -1 means all are used.
int CUInterface::GetSelectedSlot() {
    if (m_nHighlighted >= 0 && m_nHighlighted < 3 && !m_slots[m_nHighlighted].used) return m_nHighlighted;
    for (int i = 0; i < 3; ++i)
        if (!m_slots[i].used) return i;
    return -1;
}

// ---- Chat ----

void CUInterface::AddChatLine(std::string_view name, std::string_view text, DWORD colour, int /*unused*/, int tab) {
    GuiChatLine line{std::string(name), std::string(text), colour, tab};
    // Traced before the line is moved into m_chat, since its strings may not be read after the
    // move. An empty name is written as "-" so that the trace line keeps its columns.
    Trace("chat " + std::to_string(tab) + " " + (line.name.empty() ? std::string("-") : EscapeLine(line.name)) +
          " " + EscapeLine(line.text));
    m_chat.push_back(std::move(line));
    // Lines come in one at a time, so erasing one keeps the limit: the 501st line pushes out the
    // first.
    if (m_chat.size() > kMaxChatLines) m_chat.erase(m_chat.begin());
}

// Null means that no chat text is held, which differs from a held but empty text. The pointer
// lasts until m_chatText changes.
const char* CUInterface::GetChatText() { return m_bHasChatText ? m_chatText.c_str() : nullptr; }
// An empty target is reported as null, so setting null or "" clears it for callers.
const char* CUInterface::GetWhisperTarget() { return m_whisperTarget.empty() ? nullptr : m_whisperTarget.c_str(); }
void CUInterface::SetWhisperTarget(const char* name) { m_whisperTarget = S(name); }
void CUInterface::SetWhisperSender(const char* name) { m_whisperSender = S(name); }

// ---- Characters, friends, party, guild ----

void CUInterface::AddCharacter(DWORD id, const char* name, BYTE b, DWORD value) {
    // The entry is a pair of the name and the joined numbers, and adding a known id replaces it.
    // GetList("characters") puts the id in front.
    m_characters[id] = {S(name), Join(static_cast<int>(b), value)};
}

void CUInterface::RemoveCharacter(DWORD id, const char* /*name*/) { m_characters.erase(id); }

void CUInterface::AddFriend(const char* name) {
    // Duplicates are dropped here, so a name is listed once. A null name is ignored.
    if (!name || IsFriend(name)) return;
    m_friends.push_back(name);
    RefreshListControl("SSTR_FRIEND_LIST", m_friends);
}

// The control is refreshed from the whole list even if the name was not in it, which then leaves
// the same lines in place.
void CUInterface::RemoveFriend(const char* name) {
    m_friends.erase(std::remove(m_friends.begin(), m_friends.end(), S(name)), m_friends.end());
    RefreshListControl("SSTR_FRIEND_LIST", m_friends);
}

BOOL CUInterface::IsFriend(const char* name) {
    // std::find compares each std::string with the C string by content, so the match is exact and
    // case-sensitive.
    return name && std::find(m_friends.begin(), m_friends.end(), name) != m_friends.end() ? 1 : 0;
}

void CUInterface::AddPartyMember(DWORD id, const char* name, DWORD v1, DWORD v2, DWORD v3, DWORD v4) {
    // Adding a member again replaces the line, which is how changed values get in.
    m_party[id] = Join(S(name), v1, v2, v3, v4);
}

void CUInterface::RemovePartyMember(DWORD id) { m_party.erase(id); }
void CUInterface::ClearParty() { m_party.clear(); }
BOOL CUInterface::IsPartyMember(DWORD id) { return m_party.count(id) ? 1 : 0; }

void CUInterface::AddPartyBoardEntry(const char* title, DWORD v1, DWORD v2, DWORD v3, DWORD v4, DWORD v5) {
    // Entries are appended without a key, so two with the same title both stay.
    m_lists["partyboard"].push_back(Join(S(title), v1, v2, v3, v4, v5));
}

void CUInterface::AddGuildMember(const char* name, BYTE b, DWORD value) {
    auto& list = m_lists["guild"];
    list.push_back(Join(S(name), static_cast<int>(b), value));
    std::vector<std::string> names;
    // The control shows only the first word of each line, while the list keeps the numbers as
    // well. The names are rebuilt from the full list each time, so control and list stay in the
    // same order.
    for (const std::string& l : list) names.push_back(FirstWord(l));
    RefreshListControl("SSTR_GUILDMEMBERLIST_LIST", names);
}

void CUInterface::ClearGuildMembers() {
    m_lists["guild"].clear();
    RefreshListControl("SSTR_GUILDMEMBERLIST_LIST", {});
}

void CUInterface::SetWarGuildInfo(int row, const char* text1, BYTE b1, DWORD d1, const char* text2, BYTE b2,
                                  DWORD d2) {
    // Rows 0 to 5 each have a value of their own, so row 2 is stored as "warguild2"; other rows
    // are ignored.
    if (row < 0 || row >= 6) return;
    SetValue("warguild" + std::to_string(row), Join(S(text1), static_cast<int>(b1), d1, S(text2),
                                                    static_cast<int>(b2), d2));
}

void CUInterface::SetCastleListItem(int index, DWORD value) {
    if (index < 0 || index >= 64) return;
    // The index is the first word of the line and thus its key: setting index 3 twice leaves one
    // line with the later value.
    ReplaceByKey(m_lists["castles"], Join(index, value));
}

void CUInterface::SetNameFlag(const char* name, BOOL on) {
    auto& list = m_lists["nameflags"];
    // Removing the name first means switching a flag on twice leaves it listed once; with on at 0
    // the removal is all that happens.
    list.erase(std::remove(list.begin(), list.end(), S(name)), list.end());
    if (on) list.push_back(S(name));
}

// ---- Items, storage, trade, shops ----

void CUInterface::AddInventoryItem(DWORD uid, DWORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4, int /*isNew*/) {
    for (Item& it : m_inventory)
        if (it.uid == uid) {
            // An item already held is updated in place and keeps its worn state, since an update
            // carries no such flag. A new item starts as not worn.
            it = {uid, type, {b1, b2, b3, b4}, it.worn};
            return;
        }
    m_inventory.push_back({uid, type, {b1, b2, b3, b4}, false});
}

void CUInterface::RemoveInventoryItem(DWORD uid) {
    m_inventory.erase(
        std::remove_if(m_inventory.begin(), m_inventory.end(), [&](const Item& it) { return it.uid == uid; }),
        m_inventory.end());
}

void CUInterface::AddItemEntry(DWORD uid, WORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4, int /*flags*/) {
    // The uid comes first because it is the key: a second entry for the same uid replaces the
    // first, and RemoveItemEntry finds it by that word.
    ReplaceByKey(m_lists["itementries"], Join(uid, type, static_cast<int>(b1), static_cast<int>(b2),
                                              static_cast<int>(b3), static_cast<int>(b4)));
}

void CUInterface::RemoveItemEntry(DWORD uid) { RemoveByKey(m_lists["itementries"], std::to_string(uid)); }

// Returns the type stored in the inventory when the uid is held there, and the caller's type only
// when it is not.
int CUInterface::EquipItem(DWORD uid, WORD type) {
    for (Item& it : m_inventory) {
        if (it.uid != uid) continue;
        it.worn = true;
        // Only positions 1 to 9 are entered in m_equipped. An item with another first byte is
        // still marked as worn but takes up no position.
        if (it.b[0] >= 1 && it.b[0] <= 9) m_equipped[it.b[0]] = static_cast<WORD>(it.type);
        return static_cast<int>(it.type);
    }
    return type;
}

int CUInterface::UnequipItem(DWORD uid, int /*flags*/) {
    for (Item& it : m_inventory) {
        if (it.uid != uid) continue;
        it.worn = false;
        // The position is emptied only if it still shows this item's type. If type 100 and then
        // type 200 were put on at position 3, taking off 100 leaves 200 there.
        if (it.b[0] >= 1 && it.b[0] <= 9 && m_equipped[it.b[0]] == static_cast<WORD>(it.type)) m_equipped[it.b[0]] = 0;
        return static_cast<int>(it.type);
    }
    return 0;
}

// 0 stands both for an empty position and for one outside 1 to 9.
WORD CUInterface::GetEquippedItem(int position) { return position >= 1 && position <= 9 ? m_equipped[position] : 0; }

// Worn items are part of m_inventory and take up a slot too. With 39 items there is room for one
// more, with 40 there is none.
BOOL CUInterface::HasEmptyInventorySlot() { return m_inventory.size() < kInventorySlots ? 1 : 0; }

BOOL CUInterface::HasRoomForItem(WORD type) {
    for (const Item& it : m_inventory)
        if (it.type == type) return 1;
    return HasEmptyInventorySlot();
}

void CUInterface::SetWeaponItem(int item) { SetValue("weapon", std::to_string(item)); }

void CUInterface::SetWeight(int current, int maximum) {
    // Kept as current then maximum, the reverse of the "hp" and "mp" values, so readers must not
    // mix them up.
    SetValue("weight", Join(current, maximum));
    if (Control* c = FindControl("PRO_WEIGHT")) {
        c->maximum = maximum;
        c->value = current;
    }
}

void CUInterface::AddStorageItem(DWORD item, WORD value, BYTE b) {
    // The item number is the key, so adding it again updates its line instead of listing it twice.
    ReplaceByKey(m_lists["storage"], Join(item, value, static_cast<int>(b)));
}
void CUInterface::RemoveStorageItem(DWORD item) { RemoveByKey(m_lists["storage"], std::to_string(item)); }
void CUInterface::ClearStorage() { m_lists["storage"].clear(); }

void CUInterface::ShowStorage(BOOL show) {
    SetValue("storageshown", show ? "1" : "0");
    ShowDialog("DLG_STORAGE", show, 0);
}

void CUInterface::AddServerStorageItem(DWORD item, WORD value, BYTE b) {
    ReplaceByKey(m_lists["serverstorage"], Join(item, value, static_cast<int>(b)));
}
void CUInterface::RemoveServerStorageItem(DWORD item) { RemoveByKey(m_lists["serverstorage"], std::to_string(item)); }
void CUInterface::ClearServerStorage() { m_lists["serverstorage"].clear(); }

void CUInterface::AddTradeItem(DWORD item, WORD value, BYTE b1, BYTE b2, BOOL mine) {
    // Items are appended without replacing, so equal lines can stand for both sides of the trade;
    // the last word is 1 for the own side and 0 for the other.
    m_lists["trade"].push_back(Join(item, value, static_cast<int>(b1), static_cast<int>(b2), mine ? 1 : 0));
}

void CUInterface::ShowTradeWindow(BOOL show) {
    SetValue("tradeshown", show ? "1" : "0");
    // The items go when the window closes, so the next trade starts empty. Opening leaves the list
    // alone, and items added before it stay.
    if (!show) m_lists["trade"].clear();
    ShowDialog("DLG_DEAL", show, 0);
}

void CUInterface::ShowMyShop(BOOL show) {
    SetValue("myshop", show ? "1" : "0");
    ShowDialog("DLG_CREATEMYSHOP", show, 0);
}

void CUInterface::ShowPlayerShop(BOOL show) {
    SetValue("playershopshown", show ? "1" : "0");
    // Here the list is emptied on opening, unlike the trade list, so shop items have to be added
    // after this call. Closing keeps them.
    if (show) m_lists["playershop"].clear();
    ShowDialog("DLG_PERSONALSHOP", show, 0);
}

void CUInterface::AddPlayerShopItem(DWORD d1, DWORD d2, DWORD d3, BYTE b) {
    m_lists["playershop"].push_back(Join(d1, d2, d3, static_cast<int>(b)));
}

void CUInterface::ClearCashShop() {
    m_lists["cashentries"].clear();
    m_lists["cashitems"].clear();
}
void CUInterface::AddCashShopEntry(DWORD value) { m_lists["cashentries"].push_back(std::to_string(value)); }
void CUInterface::AddCashShopItem(DWORD v1, DWORD v2, DWORD v3) { m_lists["cashitems"].push_back(Join(v1, v2, v3)); }

// ---- Own character and world ----

void CUInterface::SetPlayerName(const char* name) {
    SetValue("player", S(name));
    if (Control* c = FindControl("TXT_PLAYER_NAME")) SetText(c, S(name));
}

// The value is kept whether or not the layout has the text control; both get the same text, such
// as "120 45".
void CUInterface::SetPlayerPosition(int x, int y) {
    SetValue("position", Join(x, y));
    if (Control* c = FindControl("TXT_POSITION")) SetText(c, Join(x, y));
}

void CUInterface::SetPlayerAlive(BOOL alive) { SetValue("alive", alive ? "1" : "0"); }

void CUInterface::SetHP(int maximum, int current) {
    // The kept value has the maximum first, while the text has the current value first: SetHP(100,
    // 50) stores "100 50" and shows "50 / 100".
    SetValue("hp", Join(maximum, current));
    if (Control* c = FindControl("PRO_HP")) {
        c->maximum = maximum;
        c->value = current;
    }
    if (Control* c = FindControl("TXT_HP")) SetText(c, Join(current, "/", maximum));
}

void CUInterface::SetMP(int maximum, int current) {
    SetValue("mp", Join(maximum, current));
    if (Control* c = FindControl("PRO_MP")) {
        c->maximum = maximum;
        c->value = current;
    }
    if (Control* c = FindControl("TXT_MP")) SetText(c, Join(current, "/", maximum));
}

void CUInterface::SetClassExp(int cls, DWORD maximum, DWORD experience, int flag) {
    // Classes 0 to 3 each get their own value, such as "classexp2"; other numbers are ignored so
    // that no stray names are made.
    if (cls < 0 || cls > 3) return;
    SetValue("classexp" + std::to_string(cls), Join(maximum, experience, flag));
}

void CUInterface::SetTypeValue(int index, WORD value) {
    // Three values, 0 to 2, are kept under names of their own.
    if (index < 0 || index >= 3) return;
    SetValue("typevalue" + std::to_string(index), std::to_string(value));
}

void CUInterface::SetJob(BYTE job) { SetValue("job", std::to_string(job)); }
void CUInterface::SetInfo1(DWORD value) { SetValue("info1", std::to_string(value)); }
void CUInterface::SetInfo2(DWORD value) { SetValue("info2", std::to_string(value)); }

void CUInterface::SetTargetInfo(DWORD id, int maximumHp, int hp, const char* name) {
    SetValue("target", Join(id, maximumHp, hp, S(name)));
    if (Control* c = FindControl("TXT_TARGET_NAME")) SetText(c, S(name));
    if (Control* c = FindControl("PRO_TARGET_HP")) {
        c->maximum = maximumHp;
        c->value = hp;
    }
    // (0, 100, 0, null) clears the target: its bar goes out of view.
    if (Dialog* d = FindDialog("DLG_TARGET")) SetDialogVisible(d, id != 0 || (name && *name), false);
}

void CUInterface::SetDirection(float dx, float dy) {
    char text[64];
    // %g drops trailing zeros, so 0.5 and -1 give "0.5 -1", and two such numbers fit the buffer
    // easily.
    std::snprintf(text, sizeof text, "%g %g", dx, dy);
    SetValue("direction", text);
}

void CUInterface::SetMapID(WORD map) { SetValue("mapid", std::to_string(map)); }

void CUInterface::SetMiniMap(int map) {
    // The old map has to be compared before SetValue overwrites it. On the first call the entry is
    // still empty and differs from any number, so markers added before then are dropped too.
    if (m_values["minimap"] != std::to_string(map)) m_lists["markers"].clear();
    SetValue("minimap", std::to_string(map));
}

void CUInterface::AddMapMarker(int x, int y) {
    auto& list = m_lists["markers"];
    // Equal cells give equal text, so comparing the joined lines is enough to find a repeat.
    std::string line = Join(x, y);
    if (std::find(list.begin(), list.end(), line) == list.end()) list.push_back(line);
}

void CUInterface::AddSkill(WORD skill) {
    auto& list = m_lists["skills"];
    std::string line = std::to_string(skill);
    // A skill reported again leaves the list and its order unchanged.
    if (std::find(list.begin(), list.end(), line) == list.end()) list.push_back(line);
}

BOOL CUInterface::Refresh() { return 1; }

void CUInterface::SetSoundSettings(int musicOn, int musicVolume, int effectsOn, int effectsVolume) {
    SetValue("sound", Join(musicOn, musicVolume, effectsOn, effectsVolume));
}

void CUInterface::SetPetInfo(const char* name, BYTE b, DWORD d1, DWORD exp, DWORD expMaximum, WORD w1, WORD w2,
                             WORD w3, WORD w4, WORD w5, WORD w6, WORD w7, WORD w8) {
    SetValue("pet", Join(S(name), static_cast<int>(b), d1, exp, expMaximum, w1, w2, w3, w4, w5, w6, w7, w8));
}

void CUInterface::SetIDState(DWORD id, BYTE state) {
    // Keeps the latest state for each id, since the id is the line's key.
    ReplaceByKey(m_lists["idstates"], Join(id, static_cast<int>(state)));
}

void CUInterface::AnswerIDState(DWORD p1, DWORD p2, BYTE state) {
    SetValue("idanswer", Join(p1, p2, static_cast<int>(state)));
}

// ---- NPCs ----

const char* CUInterface::GetNpcName(DWORD /*npc*/) { return nullptr; }
void CUInterface::SetNpcLink1(WORD link) { SetValue("npclink1", std::to_string(link)); }
void CUInterface::SetNpcLink2(WORD link) { SetValue("npclink2", std::to_string(link)); }

// The values are stored before the dialog is shown, so they are in place by the time it becomes
// visible.
void CUInterface::OpenNpcDialog(DWORD npc, int /*unused*/, DWORD flags) {
    SetValue("npcdialog", Join(npc, flags));
    ShowDialog("DLG_YOUANDME", 1, 0);
}

void CUInterface::AddNpcListItem(DWORD d, BYTE b1, BYTE b2, BYTE b3) {
    m_lists["npclist"].push_back(Join(d, static_cast<int>(b1), static_cast<int>(b2), static_cast<int>(b3)));
}

void CUInterface::ShowNpcList(BOOL show) {
    SetValue("npclistshown", show ? "1" : "0");
    ShowDialog("DLG_NPCLIST", show, 0);
}

// ---- Payloads handed on: kept as the last values received ----

void CUInterface::HandleEvent401(DWORD p1, DWORD p2) { SetValue("event401", Join(p1, p2)); }
void CUInterface::HandleEvent402(DWORD p1, DWORD p2) { SetValue("event402", Join(p1, p2)); }
void CUInterface::HandleEvent406(DWORD p1, DWORD p2) { SetValue("event406", Join(p1, p2)); }
void CUInterface::HandleEvent407(DWORD p1, DWORD p2) { SetValue("event407", Join(p1, p2)); }
void CUInterface::HandleEvent409(DWORD p1) { SetValue("event409", std::to_string(p1)); }
void CUInterface::HandleEvent416(DWORD p1, DWORD p2) { SetValue("event416", Join(p1, p2)); }
// mine is reduced to 1 or 0, so a nonzero BOOL other than 1 reads the same.
void CUInterface::HandleMessage81(DWORD value, BOOL mine) { SetValue("msg81", Join(value, mine ? 1 : 0)); }
void CUInterface::HandleMessage83(DWORD value, BOOL mine) { SetValue("msg83", Join(value, mine ? 1 : 0)); }
void CUInterface::HandleMessage97(DWORD d1, DWORD d2, DWORD d3, DWORD d4, DWORD d5) {
    SetValue("msg97", Join(d1, d2, d3, d4, d5));
}
void CUInterface::HandleMessage98(DWORD d1, WORD w, DWORD d2, DWORD d3) { SetValue("msg98", Join(d1, w, d2, d3)); }
void CUInterface::HandleMessage108(WORD w, DWORD d) { SetValue("msg108", Join(w, d)); }
void CUInterface::HandleMessage109(WORD w) { SetValue("msg109", std::to_string(w)); }
void CUInterface::HandleMessage115(DWORD d, BYTE b) { SetValue("msg115", Join(d, static_cast<int>(b))); }
// std::to_string promotes the byte to int and prints a number, so the cast that Join needs is not
// required here.
void CUInterface::HandleMessage146(BYTE b) { SetValue("msg146", std::to_string(b)); }
void CUInterface::HandleMessage158(BYTE b) { SetValue("msg158", std::to_string(b)); }
void CUInterface::HandleMessage164(const char* text1, const char* text2) { SetValue("msg164", Join(S(text1), S(text2))); }
// The text comes last, so blanks within it do not disturb the two numbers in front.
void CUInterface::HandleMessage165(WORD w, DWORD d, const char* text) { SetValue("msg165", Join(w, d, S(text))); }
void CUInterface::HandleMessage204(DWORD d1, DWORD d2) { SetValue("msg204", Join(d1, d2)); }
void CUInterface::HandleMessage206(DWORD d) { SetValue("msg206", std::to_string(d)); }
void CUInterface::HandleMessage215(DWORD d) { SetValue("msg215", std::to_string(d)); }
void CUInterface::HandleMessage242(DWORD d) { SetValue("msg242", std::to_string(d)); }
void CUInterface::HandleMessage246(DWORD d1, DWORD d2) { SetValue("msg246", Join(d1, d2)); }
void CUInterface::HandleMessage256(DWORD d) { SetValue("msg256", std::to_string(d)); }
void CUInterface::HandleMessage260(DWORD d1, DWORD d2, DWORD d3) { SetValue("msg260", Join(d1, d2, d3)); }
void CUInterface::HandleMessage261(DWORD d) { SetValue("msg261", std::to_string(d)); }

}  // namespace gui
