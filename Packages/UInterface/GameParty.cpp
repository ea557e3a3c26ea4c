/*
 * Keeps the party members by id and the party board's entries, and fills both list controls from
 * them. Changes alter the stored lines and mark the lists as changed; ShowLists later rebuilds the
 * controls. The board is held twice, as raw values and as readable text, so both vectors must grow
 * and be cleared together.
 */
#include "GameParty.h"

namespace gui {

void GameParty::AddMember(DWORD id, const char* name, DWORD v1, DWORD v2, DWORD v3, DWORD v4) {
    // The name goes first because ShowLists takes the entry's first word as the name to show.
    m_members[id] = Join(S(name), v1, v2, v3, v4);
    ListsChanged();
}

void GameParty::RemoveMember(DWORD id) {
    m_members.erase(id);
    ListsChanged();
}

void GameParty::Clear() {
    m_members.clear();
    ListsChanged();
}

void GameParty::ShowLists() {
    std::vector<std::string> names;
    for (const auto& [id, entry] : m_members) names.push_back(FirstWord(entry));
    m_toolkit.SetLines("SSTR_PARTY_LIST", names);
    m_toolkit.SetLines("SSTR_PARTYBOARD_LIST", m_board, m_boardShown);
}

BOOL GameParty::Has(DWORD id) const { return m_members.count(id) ? 1 : 0; }

void GameParty::AddBoardEntry(const char* title, DWORD v1, DWORD v2, DWORD v3, DWORD v4, DWORD v5) {
    m_board.push_back(Join(S(title), v1, v2, v3, v4, v5));
    // A v5 of 0 leaves off the item: 1, 4, 10, 20, 0 ends in "1 of 4, levels 10-20".
    m_boardShown.push_back(S(title) + ": " + std::to_string(v1) + " of " + std::to_string(v2) + ", levels " +
                           std::to_string(v3) + "-" + std::to_string(v4) + (v5 ? ", " + m_names.NameOf(v5) : ""));
    ListsChanged();
}

void GameParty::OnShowDialog(const std::string& dialog, bool show) {
    // Hiding the board keeps its entries.
    if (dialog != "DLG_PARTYBOARD" || !show) return;
    m_board.clear();
    m_boardShown.clear();
    ListsChanged();
}

void GameParty::Message97(DWORD d1, DWORD d2, DWORD d3, DWORD d4, DWORD d5) {
    Keep("msg97", Join(d1, d2, d3, d4, d5));
}

void GameParty::Message98(DWORD d1, WORD w, DWORD d2, DWORD d3) { Keep("msg98", Join(d1, w, d2, d3)); }

bool GameParty::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "party", m_members, out) || ListIs(name, "partyboard", m_board, out);
}

}  // namespace gui
