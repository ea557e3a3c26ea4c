/*
 * Collects the items of both sides of a trade in one list, in order of arrival, each line ending
 * in 1 for the own side or 0 for the other. ShowLists later splits that list over the two
 * controls. Hiding the window empties it.
 */
#include "GameTrade.h"

namespace gui {

void GameTrade::AddItem(DWORD item, WORD value, BYTE b1, BYTE b2, BOOL mine) {
    m_items.push_back(Join(item, value, static_cast<int>(b1), static_cast<int>(b2), mine ? 1 : 0));
    ListsChanged();
}

void GameTrade::ShowLists() {
    std::vector<std::string> mine, other, mineNames, otherNames;
    // The lines without the side they are shown on.
    for (const std::string& line : m_items) {
        // The line "15 3 0 0 1" goes to the own side as "15 3 0 0", its last word cut off.
        const bool own = WordOf(line, 4) == "1";
        const DWORD item = static_cast<DWORD>(std::stoul(WordOf(line, 0)));
        // When this gives 0, the item number itself serves as the type for the label.
        const DWORD type = m_inventory.TypeOf(item);
        (own ? mine : other).push_back(line.substr(0, line.rfind(' ')));
        (own ? mineNames : otherNames)
            .push_back(m_names.Label(type ? type : item, static_cast<DWORD>(std::stoul(WordOf(line, 1)))));
    }
    m_toolkit.SetLines("SSTR_DEAL_MINE", mine, mineNames);
    m_toolkit.SetLines("SSTR_DEAL_OTHER", other, otherNames);
}

void GameTrade::Show(BOOL show) {
    Keep("tradeshown", show ? "1" : "0");
    if (!show) {
        m_items.clear();
        ListsChanged();
    }
    m_toolkit.ShowDialog("DLG_DEAL", show != 0, true);
}

void GameTrade::Message81(DWORD value, BOOL mine) { Keep("msg81", Join(value, mine ? 1 : 0)); }

void GameTrade::Message83(DWORD value, BOOL mine) { Keep("msg83", Join(value, mine ? 1 : 0)); }

bool GameTrade::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "trade", m_items, out);
}

}  // namespace gui
