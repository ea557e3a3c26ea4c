#include "GameGuild.h"

namespace gui {

void GameGuild::AddMember(const char* name, BYTE b, DWORD value) {
    m_members.push_back(Join(S(name), static_cast<int>(b), value));
    std::vector<std::string> names;
    for (const std::string& l : m_members) names.push_back(FirstWord(l));
    m_toolkit.SetLines("SSTR_GUILDMEMBERLIST_LIST", names);
}

void GameGuild::ClearMembers() {
    m_members.clear();
    m_toolkit.SetLines("SSTR_GUILDMEMBERLIST_LIST", {});
}

void GameGuild::SetWarInfo(int row, const char* text1, BYTE b1, DWORD d1, const char* text2, BYTE b2, DWORD d2) {
    if (row < 0 || row >= kWarRows) return;
    Keep("warguild" + std::to_string(row),
         Join(S(text1), static_cast<int>(b1), d1, S(text2), static_cast<int>(b2), d2));
    std::vector<std::string> rows;
    for (int i = 0; i < kWarRows; ++i) rows.push_back(Kept("warguild" + std::to_string(i)));
    m_toolkit.SetLines("SSTR_WARGUILD_LIST", rows);
}

void GameGuild::SetCastle(int index, DWORD value) {
    if (index < 0 || index >= kMaxCastles) return;
    ReplaceByKey(m_castles, Join(index, value));
    m_toolkit.SetLines("SSTR_CASTLE_LIST", m_castles);
}

void GameGuild::Message158(BYTE b) { Keep("msg158", std::to_string(b)); }

bool GameGuild::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "guild", m_members, out) || ListIs(name, "castles", m_castles, out);
}

}  // namespace gui
