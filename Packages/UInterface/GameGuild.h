// The guild: its member list, shown by name in "SSTR_GUILDMEMBERLIST_LIST", the war-guild rows, the
// castle list and the guild message handed on.
#pragma once
#include "GameState.h"

namespace gui {

class GameGuild : public GameState {
public:
    static constexpr int kWarRows = 6;
    static constexpr int kMaxCastles = 64;

    explicit GameGuild(Toolkit& toolkit) : GameState(toolkit) {}

    void AddMember(const char* name, BYTE b, DWORD value);
    void ClearMembers();
    // Rows outside 0 to 5 are ignored.
    void SetWarInfo(int row, const char* text1, BYTE b1, DWORD d1, const char* text2, BYTE b2, DWORD d2);
    // One value per index (0 to 63; others ignored). The castle list's dialog follows its entries: the
    // first entry after the dialog was shown starts a new list, and the dialog shown keeps only the
    // entries set since it was last shown (none for an empty list).
    void SetCastle(int index, DWORD value);
    void Message158(BYTE b);
    void OnShowDialog(const std::string& dialog, bool show) override;

    // "guild" name byte value; "castles" index value.
    bool List(const std::string& name, std::vector<std::string>* out) const override;

private:
    void ShowLists() override;

    std::vector<std::string> m_members;
    KeyedLines m_castles;
    bool m_bCastlesBegun = false;  // an entry came since the castle list was last shown
};

}  // namespace gui
