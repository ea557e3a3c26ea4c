// NPCs: the links and flags of the NPC dialog "DLG_YOUANDME", the NPC list window "DLG_NPCLIST" with
// its entries, the NPC labels, and the NPC messages handed on.
#pragma once
#include "GameState.h"

namespace gui {

class GameNpcs : public GameState {
public:
    explicit GameNpcs(Toolkit& toolkit) : GameState(toolkit) {}

    // No NPC gets a label from the GUI: null for every id.
    const char* Name(DWORD npc) const;
    void SetLink1(WORD link);
    void SetLink2(WORD link);
    void OpenDialog(DWORD npc, DWORD flags);
    // Entries add up in message order; nothing clears them.
    void AddListItem(DWORD d, BYTE b1, BYTE b2, BYTE b3);
    void ShowList(BOOL show);
    void Message108(WORD w, DWORD d);
    void Message109(WORD w);
    void Message115(DWORD d, BYTE b);

    // "npclist" d b1 b2 b3.
    bool List(const std::string& name, std::vector<std::string>* out) const override;

private:
    std::vector<std::string> m_list;
};

}  // namespace gui
