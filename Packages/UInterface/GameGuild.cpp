/*
 * Keeps the guild's members, war rows and castles as text lines and fills three list controls from
 * them in ShowLists. The castle list has no explicit start or end: SetCastle and OnShowDialog
 * share a flag that tells whether entries have come since the dialog was last shown.
 */
#include "GameGuild.h"

namespace gui {

void GameGuild::AddMember(const char* name, BYTE b, DWORD value) {
    m_members.push_back(Join(S(name), static_cast<int>(b), value));
    ListsChanged();
}

void GameGuild::ClearMembers() {
    m_members.clear();
    ListsChanged();
}

void GameGuild::SetWarInfo(int row, const char* text1, BYTE b1, DWORD d1, const char* text2, BYTE b2, DWORD d2) {
    if (row < 0 || row >= kWarRows) return;
    Keep("warguild" + std::to_string(row),
         Join(S(text1), static_cast<int>(b1), d1, S(text2), static_cast<int>(b2), d2));
    ListsChanged();
}

void GameGuild::SetCastle(int index, DWORD value) {
    // The flag is handled before the index is checked, so an ignored index also starts a new list.
    if (!m_bCastlesBegun) m_castles.Clear();
    m_bCastlesBegun = true;
    ListsChanged();
    if (index < 0 || index >= kMaxCastles) return;
    m_castles.Put(Join(index, value));
}

void GameGuild::OnShowDialog(const std::string& dialog, bool show) {
    if (dialog != "DLG_CASTLELIST" || !show) return;
    // Entries 3 and 5 followed by the dialog show both. Shown again with no entry in between, the
    // list is emptied.
    if (!m_bCastlesBegun) m_castles.Clear();
    m_bCastlesBegun = false;
    ListsChanged();
}

void GameGuild::ShowLists() {
    std::vector<std::string> names, rows;
    for (const std::string& l : m_members) names.push_back(FirstWord(l));
    m_toolkit.SetLines("SSTR_GUILDMEMBERLIST_LIST", names);
    // A line is pushed for each row, so a line's position stays equal to its row number.
    for (int i = 0; i < kWarRows; ++i) rows.push_back(Kept("warguild" + std::to_string(i)));
    m_toolkit.SetLines("SSTR_WARGUILD_LIST", rows);
    m_toolkit.SetLines("SSTR_CASTLE_LIST", m_castles.Lines());
}

void GameGuild::Message158(BYTE b) { Keep("msg158", std::to_string(b)); }

bool GameGuild::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "guild", m_members, out) || ListIs(name, "castles", m_castles, out);
}

}  // namespace gui
