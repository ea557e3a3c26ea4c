// Shops: the own personal shop "DLG_CREATEMYSHOP", another player's shop "DLG_PERSONALSHOP" with its
// items, the cash shop's lists, and the shop messages handed on.
#pragma once
#include "GameState.h"
#include "ItemNames.h"

namespace gui {

class GameShops : public GameState {
public:
    GameShops(Toolkit& toolkit, ItemNames& names) : GameState(toolkit), m_names(names) {}

    void ShowMyShop(BOOL show);
    // Showing another player's shop starts its item list anew. Choices of this GUI: an entry is the item's
    // type, its count and its price; the list shows "Short Sword x2, 300 gold".
    void ShowPlayerShop(BOOL show);
    void AddPlayerShopItem(DWORD d1, DWORD d2, DWORD d3, BYTE b);
    // Choices of this GUI: a cash shop entry is an offer's number ("Offer 101"), an item its type, count
    // and price in cash ("Festival Elixir x2, 450 cash").
    void ClearCashShop();
    void AddCashShopEntry(DWORD value);
    void AddCashShopItem(DWORD v1, DWORD v2, DWORD v3);
    // A click on a cash-shop tab "CHK_CASH_TAB<n>" selects that tab alone. "BTN_PSHOP_BUY" raises GUIEVENT_REQUEST_213 with p1 the first value of the selected shop line.
    bool OnClick(const std::string& control) override;
    void Message204(DWORD d1, DWORD d2);
    void Message206(DWORD d);
    void Message215(DWORD d);
    void Message242(DWORD d);
    void Message246(DWORD d1, DWORD d2);
    void Message256(DWORD d);
    void Message260(DWORD d1, DWORD d2, DWORD d3);
    void Message261(DWORD d);

    // "playershop" d1 d2 d3 b; "cashentries" v; "cashitems" v1 v2 v3.
    bool List(const std::string& name, std::vector<std::string>* out) const override;

private:
    void ShowLists() override;
    ItemNames& m_names;
    std::vector<std::string> m_playerShop, m_cashEntries, m_cashItems;
};

}  // namespace gui
