// The trade window "DLG_DEAL": the items both sides put in, and the trade messages handed on.
#pragma once
#include "GameInventory.h"
#include "GameState.h"
#include "ItemNames.h"

namespace gui {

class GameTrade : public GameState {
public:
    // The own items offered name their inventory uid: the inventory gives their type.
    GameTrade(Toolkit& toolkit, ItemNames& names, const GameInventory& inventory)
        : GameState(toolkit), m_names(names), m_inventory(inventory) {}

    void AddItem(DWORD item, WORD value, BYTE b1, BYTE b2, BOOL mine);
    // Hiding the window ends the trade: its items are forgotten.
    void Show(BOOL show);
    void Message81(DWORD value, BOOL mine);
    void Message83(DWORD value, BOOL mine);

    // "trade" item value b1 b2 mine.
    bool List(const std::string& name, std::vector<std::string>* out) const override;

private:
    // "SSTR_DEAL_MINE" and "SSTR_DEAL_OTHER": item value b1 b2 of each side, each line showing the item's
    // name and its value as the count (an item that is an inventory uid by its type); the inventory raises
    // GUIEVENT_TRADE_ADD_ITEM for its items dragged onto the own side.
    void ShowLists() override;

    ItemNames& m_names;
    const GameInventory& m_inventory;
    std::vector<std::string> m_items;
};

}  // namespace gui
