// NPCs: the links and flags of the NPC dialog "DLG_YOUANDME", the NPC list window "DLG_NPCLIST" with
// its entries, the NPC labels, and the NPC messages handed on.
//
// The dialog shows one button a flag: "BTN_YOUME_1" (flag 2, link 1) and "BTN_YOUME_2" (flag 4, link 2)
// ask for the NPC's list with p2 the link (GUIEVENT_OPEN_NPC_LIST); "BTN_YOUME_3" (flag 8) opens the
// storage (GUIEVENT_OPEN_STORAGE); "BTN_YOUME_4" to "BTN_YOUME_9" (the functions 1 to 6, flags 0x10 to
// 0x100 and 0x800) raise GUIEVENT_FORWARD_401 with p1 the NPC and p2 the function, which the game hands
// back. The links of an NPC without them are those of no NPC: they are forgotten when a dialog opens.
// "BTN_NPCLIST_BUY" buys one of the list's selected line (its first value an item type, as an NPC's
// wares are): GUIEVENT_REQUEST_68 with p1 the type in the upper 16 bits and the link the list was asked
// with in the lowest byte, p2 the count 1.
#pragma once
#include "GameState.h"
#include "ItemNames.h"

namespace gui {

class GameNpcs : public GameState {
public:
    GameNpcs(Toolkit& toolkit, ItemNames& names) : GameState(toolkit), m_names(names) {}

    // No NPC gets a label from the GUI: null for every id.
    const char* Name(DWORD npc) const;
    void SetLink1(WORD link);
    void SetLink2(WORD link);
    void OpenDialog(DWORD npc, DWORD flags);
    // Entries add up in message order; the list's window follows them: the first entry after the window
    // was shown starts a new list, and the window shown with no entry since shows an empty one. Choices
    // of this GUI: an entry's double word is an item the NPC offers; its line shows the item's name and
    // catalogue price ("Short Sword, 120 gold"), an entry the catalogue does not know its values.
    void AddListItem(DWORD d, BYTE b1, BYTE b2, BYTE b3);
    void ShowList(BOOL show);
    void Message108(WORD w, DWORD d);
    void Message109(WORD w);
    void Message115(DWORD d, BYTE b);

    // "npclist" d b1 b2 b3.
    bool List(const std::string& name, std::vector<std::string>* out) const override;
    bool OnClick(const std::string& control) override;

private:
    void ShowLists() override;

    ItemNames& m_names;
    std::vector<std::string> m_list;
    bool m_bListBegun = false;  // an entry came since the list was last shown
    WORD m_link1 = 0, m_link2 = 0;
    DWORD m_npc = 0;
    WORD m_listLink = 0;  // the link of the list last asked for
    // Links set since the last dialog opened, for the next one.
    WORD m_nextLink1 = 0, m_nextLink2 = 0;
};

}  // namespace gui
