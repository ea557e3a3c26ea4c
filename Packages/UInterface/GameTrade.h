// The trade window "DLG_DEAL": the items both sides put in, and the trade messages handed on.
#pragma once
#include "GameState.h"

namespace gui {

class GameTrade : public GameState {
public:
    explicit GameTrade(Toolkit& toolkit) : GameState(toolkit) {}

    void AddItem(DWORD item, WORD value, BYTE b1, BYTE b2, BOOL mine);
    // Hiding the window ends the trade: its items are forgotten.
    void Show(BOOL show);
    void Message81(DWORD value, BOOL mine);
    void Message83(DWORD value, BOOL mine);

    // "trade" item value b1 b2 mine.
    bool List(const std::string& name, std::vector<std::string>* out) const override;

private:
    // "SSTR_DEAL_MINE" and "SSTR_DEAL_OTHER": item value b1 b2 of each side; the inventory raises
    // GUIEVENT_TRADE_ADD_ITEM for its items dragged onto the own side.
    void ShowLists() override;

    std::vector<std::string> m_items;
};

}  // namespace gui
