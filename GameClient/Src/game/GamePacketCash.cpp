// The cash shop's content, which opens the shop on its first tab, and two messages whose values only the
// GUI reads. The client keeps nothing of them.
#include "Common/Interface/UInterface.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesCash.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr char DLG_CASH[] = "DLG_CASH";
constexpr char CHK_CASH_TAB[] = "CHK_CASH_TAB";
constexpr char CASHITEM_IN[] = "CASHITEM_IN_";
constexpr int CASH_FIRST_TAB = 1;

}  // namespace

void CGame::OnCashShopList() {
    if (!g_pGUI) return;
    const CashShopListMsg m = ReadMessage(m_Packet, ReadCashShopList);
    g_pGUI->ClearCashShop();
    for (DWORD dwValue : m.vecEntries) g_pGUI->AddCashShopEntry(dwValue);
    for (const CashItem& item : m.vecItems) g_pGUI->AddCashShopItem(item.dwValue1, item.dwValue2, item.dwValue3);
    g_pGUI->ShowDialog(DLG_CASH, 1, 0);
    g_pGUI->SelectTab(CHK_CASH_TAB, CASHITEM_IN, CASH_FIRST_TAB);
}

void CGame::OnCash242() {
    Cash242Msg m{};
    ReadCash242(m_Packet, m);
    if (g_pGUI) g_pGUI->HandleMessage242(m.dwValue);
}

void CGame::OnOp246() {
    Op246Msg m{};
    ReadOp246(m_Packet, m);
    if (g_pGUI) g_pGUI->HandleMessage246(m.dwValue1, m.dwValue2);
}
