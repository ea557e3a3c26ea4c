/*
 * Keeps the character slots and the highlighted one, writes them to the selection screen's
 * controls and works out which models a character wears. Changes to the slots or the highlight end
 * in Refresh, which rewrites the texts from that shared state. For the models, a slot or the
 * creation form supplies kind and looks, PartModels turns them into catalogue names, and GetParts
 * copies those into the caller's buffers. In creation mode GetInfo hands the question to the form;
 * otherwise it searches the slots by name.
 */
#include "CharacterList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Common/ComponentRef.h"
#include "Common/PackageLog.h"
#include "Common/Interface/ItemInfoMgr.h"

#include "GuiText.h"

namespace gui {
namespace {

// The third to sixth looks (upper body, lower body, hands, feet) wear the catalogue's default parts
// when they are 0, as the game's character does.
constexpr WORD kDefaultParts[6] = {0, 0, 10092, 10093, 10091, 10094};

// strnlen stops at the field's size, so a name that fills its whole array without a terminator is
// still read within bounds. colour may be null when only the name is wanted.
std::string ModelOf(const ItemInfo& info, int kind, BYTE* colour) {
    const char* name = kind ? info.m_szFemaleModel : info.m_szMaleModel;
    const size_t room = kind ? sizeof info.m_szFemaleModel : sizeof info.m_szMaleModel;
    if (colour) *colour = kind ? info.m_btFemaleColour : info.m_btMaleColour;
    return std::string(name, strnlen(name, room));
}

// Writes up to 63 bytes and the terminator, which fits the 64-byte rows that GetParts passes.
void CopyName(char* out, const std::string& name) {
    std::string cut = CutToRoom(name, 63);
    std::memcpy(out, cut.c_str(), cut.size() + 1);
}

}  // namespace

void CharacterList::Clear() {
    for (GuiCharacterSlot& s : m_slots) s = GuiCharacterSlot();
    Refresh();
}

void CharacterList::SetSlot(const char* name, DWORD total, DWORD b, DWORD a, DWORD c, DWORD d, BYTE v1, WORD look1,
                            WORD look2, WORD look4, WORD look5, WORD look7, WORD look6, BYTE v2, BYTE slot) {
    // slot is unsigned, so only the upper end needs checking; a bad slot is logged and changes
    // nothing.
    if (slot >= kSlots) {
        WritePackageLog("GUI: character slot %d out of range", slot);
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
    // This order is the one PartModels relies on: index 1 is the face, and 2 to 5 have default
    // parts.
    const WORD looks[6] = {look1, look2, look4, look5, look7, look6};
    std::copy(looks, looks + 6, s.look);
    Refresh();
}

void CharacterList::RemoveSlot(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    m_slots[slot] = GuiCharacterSlot();
    // Reset before Refresh, which would otherwise still read the emptied slot as highlighted.
    if (m_nHighlighted == slot) m_nHighlighted = -1;
    Refresh();
}

GuiCharacterSlot CharacterList::Slot(int slot) const {
    return slot >= 0 && slot < kSlots ? m_slots[slot] : GuiCharacterSlot();
}

// The form supplies kind and looks unless the slot is in range and used, so a free slot previews
// the form with used set to 0. Each output may be null, and without names the catalogue is not
// consulted.
void CharacterList::GetParts(int slot, const CreationForm& form, int* used, int* kind, char names[6][64]) const {
    int u = 0, k = form.Kind();
    WORD looks[6];
    form.Looks(looks);
    if (slot >= 0 && slot < kSlots && m_slots[slot].used) {
        u = 1;
        k = m_slots[slot].v1;
        std::copy(m_slots[slot].look, m_slots[slot].look + 6, looks);
    }
    if (used) *used = u;
    if (kind) *kind = k;
    if (names) {
        std::string models[6];
        PartModels(k, looks, models);
        for (int i = 0; i < 6; ++i) CopyName(names[i], models[i]);
    }
}

void CharacterList::PartModels(int kind, const WORD looks[6], std::string models[6]) const {
    // The catalogue start-up made and loaded; made again by name it is that same instance.
    ComponentRef<ItemInfoMgr> catalogue(MakeComponentAs<ItemInfoMgr>("ItemInfoMgr"));
    // The flag keeps this to one log line, although the method can run many times.
    if (!catalogue && !m_bNoCatalogueLogged) {
        m_bNoCatalogueLogged = true;
        WritePackageLog("GUI: no item catalogue; the characters' models are left out");
    }
    const ItemInfo* items[6] = {};
    for (int i = 0; i < 6; ++i) {
        // A look of 0 at index 2 becomes 10092, while a 0 at index 0 or 1 has no default and is
        // looked up as 0.
        const WORD id = looks[i] || !kDefaultParts[i] ? looks[i] : kDefaultParts[i];
        items[i] = catalogue ? catalogue->GetItemInfo(id) : nullptr;
        // insert reports true only for an id not seen before, so each unknown look is logged once.
        // Without a catalogue nothing is recorded, as the message above covers that case.
        if (!items[i] && catalogue && m_unknownLooks.insert(id).second)
            WritePackageLog("GUI: look %u is not in the item catalogue; its model is left out",
                            static_cast<unsigned>(id));
    }
    // The face's variant digit, 7 places before the end of its model name, replaces a digit in the name
    // of every part whose colour flag is set: 7 before the end when the name's second letter is 'b',
    // else 9 before.
    char digit = '0';
    if (items[1]) {
        const std::string face = ModelOf(*items[1], kind, nullptr);
        // The length check keeps the unsigned subtraction from wrapping. In a 10-character name
        // the digit is at index 3.
        if (face.size() >= 7) digit = face[face.size() - 7];
    }
    for (int i = 0; i < 6; ++i) {
        models[i].clear();
        // A part without a catalogue entry keeps an empty model name, and the others are still
        // filled.
        if (!items[i]) continue;
        BYTE colour = 0;
        models[i] = ModelOf(*items[i], kind, &colour);
        // In a 12-character name the digit to replace is at index 5 if the second letter is 'b',
        // else at index 3.
        const size_t back = models[i].size() > 1 && models[i][1] == 'b' ? 7 : 9;
        // '0' means no variant, so the name stays as the catalogue has it; names too short to hold
        // the place are left alone.
        if (colour && digit != '0' && models[i].size() >= back) models[i][models[i].size() - back] = digit;
    }
}

void CharacterList::GetInfo(const CreationForm& form, char* name, BYTE* kind, WORD look[6], BYTE* v1, BYTE* v2,
                            BYTE* v3, BYTE* v4, BYTE* job) const {
    if (m_toolkit.Mode() == "[CHARCREATE_MODE]") {
        form.GetInfo(name, kind, look, v1, v2, v3, v4, job);
        return;
    }
    // Here name is the key to search for, and without a match the outputs are not touched.
    if (!name) return;
    for (const GuiCharacterSlot& s : m_slots) {
        if (!s.used || s.name != name) continue;
        if (kind) *kind = s.v1;
        if (look) std::copy(s.look, s.look + 6, look);
        for (BYTE* p : {v1, v2, v3, v4})
            if (p) *p = 0;
        if (job) *job = s.v2;
        return;
    }
}

// Finds the place for a new character: the highlighted slot if it is free, else the first free
// one, or -1 when all are used.
int CharacterList::SelectedSlot() const {
    if (m_nHighlighted >= 0 && m_nHighlighted < kSlots && !m_slots[m_nHighlighted].used) return m_nHighlighted;
    for (int i = 0; i < kSlots; ++i)
        if (!m_slots[i].used) return i;
    return -1;
}

// Returns true when the button was one of the slots' own, so the caller can try others on false.
// An unused slot can be highlighted too, which makes SelectedSlot choose it.
bool CharacterList::OnClick(const std::string& button) {
    for (int i = 0; i < kSlots; ++i)
        if (button == "BTN_CHARACTER" + std::to_string(i + 1)) {
            m_nHighlighted = i;
            Refresh();
            return true;
        }
    return false;
}

void CharacterList::Unhighlight() {
    m_nHighlighted = -1;
    Refresh();
}

void CharacterList::Refresh() {
    for (int i = 0; i < kSlots; ++i) {
        const GuiCharacterSlot& s = m_slots[i];
        const std::string n = std::to_string(i + 1);
        m_toolkit.SetText(("BTN_CHARACTER" + n).c_str(), s.used ? s.name : "Empty");
        m_toolkit.SetText(("TXT_CHARACTER" + n).c_str(), s.used ? "Lv " + std::to_string(s.total) : "");
    }
    // A highlighted but unused slot counts as none, so the three detail texts are emptied.
    bool any = m_nHighlighted >= 0 && m_nHighlighted < kSlots && m_slots[m_nHighlighted].used;
    m_toolkit.SetText("TXT_CHARSELINFO_NAME", any ? m_slots[m_nHighlighted].name : "");
    m_toolkit.SetText("TXT_CHARSELINFO_LEVEL", any ? std::to_string(m_slots[m_nHighlighted].total) : "");
    m_toolkit.SetText("TXT_CHARSELINFO_JOB", any ? std::to_string(m_slots[m_nHighlighted].v2) : "");
}

// Answers its two own names and passes the rest to GameState. out must not be null, as it is
// written without a check.
bool CharacterList::Value(const std::string& name, std::string* out) const {
    if (name == "highlightedslot") *out = std::to_string(m_nHighlighted);
    else if (name == "selectedslot") *out = std::to_string(SelectedSlot());
    else return GameState::Value(name, out);
    return true;
}

}  // namespace gui
