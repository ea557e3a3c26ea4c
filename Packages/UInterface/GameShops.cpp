#include "GameShops.h"

namespace gui {

void GameShops::ShowMyShop(BOOL show) {
    Keep("myshop", show ? "1" : "0");
    m_toolkit.ShowDialog("DLG_CREATEMYSHOP", show != 0, true);
}

void GameShops::ShowPlayerShop(BOOL show) {
    Keep("playershopshown", show ? "1" : "0");
    if (show) m_playerShop.clear();
    m_toolkit.ShowDialog("DLG_PERSONALSHOP", show != 0, true);
}

void GameShops::AddPlayerShopItem(DWORD d1, DWORD d2, DWORD d3, BYTE b) {
    m_playerShop.push_back(Join(d1, d2, d3, static_cast<int>(b)));
}

void GameShops::ClearCashShop() {
    m_cashEntries.clear();
    m_cashItems.clear();
}

void GameShops::AddCashShopEntry(DWORD value) { m_cashEntries.push_back(std::to_string(value)); }

void GameShops::AddCashShopItem(DWORD v1, DWORD v2, DWORD v3) { m_cashItems.push_back(Join(v1, v2, v3)); }

void GameShops::Message204(DWORD d1, DWORD d2) { Keep("msg204", Join(d1, d2)); }
void GameShops::Message206(DWORD d) { Keep("msg206", std::to_string(d)); }
void GameShops::Message215(DWORD d) { Keep("msg215", std::to_string(d)); }
void GameShops::Message242(DWORD d) { Keep("msg242", std::to_string(d)); }
void GameShops::Message246(DWORD d1, DWORD d2) { Keep("msg246", Join(d1, d2)); }
void GameShops::Message256(DWORD d) { Keep("msg256", std::to_string(d)); }
void GameShops::Message260(DWORD d1, DWORD d2, DWORD d3) { Keep("msg260", Join(d1, d2, d3)); }
void GameShops::Message261(DWORD d) { Keep("msg261", std::to_string(d)); }

bool GameShops::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "playershop", m_playerShop, out) || ListIs(name, "cashentries", m_cashEntries, out) ||
           ListIs(name, "cashitems", m_cashItems, out);
}

}  // namespace gui
