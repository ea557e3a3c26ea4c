/*
 * Turns NPC messages into the dialog and list windows, and clicks in those windows back into GUI
 * events. Links arrive first and wait until a dialog opens and takes them over; a click on one of
 * the two list buttons then records the link used, which a later purchase sends along. List
 * entries collect as text lines, and the list control is filled when the base class calls
 * ShowLists after a change.
 */
#include "GameNpcs.h"

namespace gui {

const char* GameNpcs::Name(DWORD /*npc*/) const { return nullptr; }

namespace {

// The buttons of the dialog's functions, by flag.
struct FunctionButton {
    DWORD flag;
    const char* button;
};
constexpr FunctionButton kButtons[] = {
    {0x2, "BTN_YOUME_1"},  {0x4, "BTN_YOUME_2"},  {0x8, "BTN_YOUME_3"},   {0x10, "BTN_YOUME_4"}, {0x20, "BTN_YOUME_5"},
    {0x40, "BTN_YOUME_6"}, {0x80, "BTN_YOUME_7"}, {0x100, "BTN_YOUME_8"}, {0x800, "BTN_YOUME_9"},
};

}  // namespace

void GameNpcs::SetLink1(WORD link) {
    Keep("npclink1", std::to_string(link));
    m_nextLink1 = link;
}

void GameNpcs::SetLink2(WORD link) {
    Keep("npclink2", std::to_string(link));
    m_nextLink2 = link;
}

void GameNpcs::OpenDialog(DWORD npc, DWORD flags) {
    Keep("npcdialog", Join(npc, flags));
    m_npc = npc;
    // A link counts only with its flag: flags 0x4 make m_link1 0 even if SetLink1 was called
    // before.
    m_link1 = flags & 0x2 ? m_nextLink1 : 0;
    m_link2 = flags & 0x4 ? m_nextLink2 : 0;
    m_nextLink1 = m_nextLink2 = 0;
    m_toolkit.SetText("TXT_YOUME_NAME", "NPC " + std::to_string(npc));
    // Every button is set on each opening, hidden ones too, so that none stays visible from the
    // NPC before.
    for (const FunctionButton& b : kButtons) m_toolkit.SetControlVisible(b.button, (flags & b.flag) != 0);
    m_toolkit.ShowDialog("DLG_YOUANDME", true, true);
}

bool GameNpcs::OnClick(const std::string& control) {
    if (control == "BTN_YOUME_1" || control == "BTN_YOUME_2") {
        m_listLink = control == "BTN_YOUME_1" ? m_link1 : m_link2;
        m_toolkit.Raise(control, GUIEVENT_OPEN_NPC_LIST, m_npc, m_listLink);
        return true;
    }
    if (control == "BTN_NPCLIST_BUY") {
        // Only a line that begins with an item type is bought.
        unsigned long type = 0;
        // Type 5 with link 3 gives 0x50003. The bound keeps the type within the upper 16 bits; of
        // the link only the low byte is sent, so 0x102 goes out as 2.
        if (LeadingNumber(S(m_toolkit.TextOf("SSTR_NPCLIST_LIST")), &type) && type <= 0xFFFF)
            m_toolkit.Raise(control, GUIEVENT_REQUEST_68, static_cast<DWORD>(type << 16 | (m_listLink & 0xFF)), 1);
        return true;
    }
    if (control == "BTN_YOUME_3") {
        m_toolkit.Raise(control, GUIEVENT_OPEN_STORAGE, m_npc, 0);
        return true;
    }
    // The button number is the function plus 3: BTN_YOUME_4 is function 1, BTN_YOUME_9 function 6.
    for (DWORD function = 1; function <= 6; ++function)
        if (control == "BTN_YOUME_" + std::to_string(function + 3)) {
            m_toolkit.Raise(control, GUIEVENT_FORWARD_401, m_npc, function);
            return true;
        }
    return false;
}

void GameNpcs::AddListItem(DWORD d, BYTE b1, BYTE b2, BYTE b3) {
    if (!m_bListBegun) m_list.clear();
    m_bListBegun = true;
    m_list.push_back(Join(d, static_cast<int>(b1), static_cast<int>(b2), static_cast<int>(b3)));
    ListsChanged();
}

void GameNpcs::ShowLists() {
    std::vector<std::string> offers;
    for (const std::string& line : m_list) {
        // The line begins with the d given to AddListItem; stoul would throw on a word without
        // leading digits.
        const DWORD item = static_cast<DWORD>(std::stoul(FirstWord(line)));
        offers.push_back(m_names.Name(item).empty() ? line : m_names.Label(item, 0, m_names.Price(item)));
    }
    m_toolkit.SetLines("SSTR_NPCLIST_LIST", m_list, offers);
}

void GameNpcs::ShowList(BOOL show) {
    Keep("npclistshown", show ? "1" : "0");
    if (show) {
        // Hiding skips this block, so entries that come while the window is hidden still count for
        // the next showing.
        if (!m_bListBegun) m_list.clear();
        m_bListBegun = false;
        ListsChanged();
    }
    m_toolkit.ShowDialog("DLG_NPCLIST", show != 0, true);
}

void GameNpcs::Message108(WORD w, DWORD d) { Keep("msg108", Join(w, d)); }
void GameNpcs::Message109(WORD w) { Keep("msg109", std::to_string(w)); }
void GameNpcs::Message115(DWORD d, BYTE b) { Keep("msg115", Join(d, static_cast<int>(b))); }

bool GameNpcs::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "npclist", m_list, out);
}

}  // namespace gui
