// The party: its members by character id, the party board's entries, and the member values handed on.
//
// Choices of this GUI: a board entry's five values are the members it has, the most it takes, the
// lowest and the highest level it asks for, and the item it promises; "SSTR_PARTYBOARD_LIST" shows
// "Wolf hunt: 1 of 4, levels 10-20, Leather Jacket".
#pragma once
#include <map>

#include "GameState.h"
#include "ItemNames.h"

namespace gui {

class GameParty : public GameState {
public:
    GameParty(Toolkit& toolkit, ItemNames& names) : GameState(toolkit), m_names(names) {}

    // A member added again replaces its entry.
    void AddMember(DWORD id, const char* name, DWORD v1, DWORD v2, DWORD v3, DWORD v4);
    void RemoveMember(DWORD id);
    void Clear();
    BOOL Has(DWORD id) const;
    // Entries add up in message order; the board's dialog shown starts a new board, as each board the
    // server sends opens it before its entries.
    void AddBoardEntry(const char* title, DWORD v1, DWORD v2, DWORD v3, DWORD v4, DWORD v5);
    void Message97(DWORD d1, DWORD d2, DWORD d3, DWORD d4, DWORD d5);
    void Message98(DWORD d1, WORD w, DWORD d2, DWORD d3);
    void OnShowDialog(const std::string& dialog, bool show) override;

    // "party" id name v1 v2 v3 v4 (by id); "partyboard" title v1..v5.
    bool List(const std::string& name, std::vector<std::string>* out) const override;

private:
    void ShowLists() override;
    ItemNames& m_names;
    std::map<DWORD, std::string> m_members;  // id -> "name v1 v2 v3 v4"
    std::vector<std::string> m_board;
    std::vector<std::string> m_boardShown;
};

}  // namespace gui
