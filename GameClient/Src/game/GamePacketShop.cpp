// Personal shops (the player's own, which others browse, and those of other characters), the opening of
// the trade window, the name flags, and the values that only the shop windows of the GUI read. A
// character shows its own shop title above itself.
#include <string>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Creature.h"
#include "game/Game.h"
#include "net/MessagesShop.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr char BTN_MYSHOP_BEGIN[] = "BTN_MYSHOP_BEGIN";
constexpr char TXT_MYSHOP_PRICE[] = "TXT_MYSHOP_PRICE";
// The button's caption while the own shop is open for business, and while it is not.
constexpr char MYSHOP_END_TEXT[] = "End";
constexpr char MYSHOP_START_TEXT[] = "StartSaling";

}  // namespace

void CGame::OnDealOpen() {
    // The trade-finished message closes it again.
    if (g_pGUI) g_pGUI->ShowTradeWindow(1);
}

void CGame::OnNameFlagOn() {
    const ShopNameMsg m = ReadMessage(m_Packet, ReadShopName);
    if (g_pGUI) g_pGUI->SetNameFlag(m.strText.c_str(), 1);
}

void CGame::OnNameFlagOff() {
    const ShopNameMsg m = ReadMessage(m_Packet, ReadShopName);
    if (g_pGUI) g_pGUI->SetNameFlag(m.strText.c_str(), 0);
}

void CGame::OnMyshopWindow() {
    if (g_pGUI) g_pGUI->ShowMyShop(1);
}

void CGame::OnMyshopTitle() {
    if (!g_pPlayer) {
        LOG_ASSERT(g_pPlayer);
        return;
    }
    const ShopNameMsg m = ReadMessage(m_Packet, ReadShopName);
    g_pPlayer->SetShopTitle(m.strText.c_str());
}

void CGame::OnMyshop204() {
    const ShopValue2Msg m = ReadMessage(m_Packet, ReadShopValue2);
    if (g_pGUI) g_pGUI->HandleMessage204(m.dwValue1, m.dwValue2);
}

void CGame::OnMyshop206() {
    const ShopValueMsg m = ReadMessage(m_Packet, ReadShopValue);
    if (g_pGUI) g_pGUI->HandleMessage206(m.dwValue);
}

void CGame::OnMyshopBegin() {
    if (g_pGUI) g_pGUI->SetControlText(BTN_MYSHOP_BEGIN, MYSHOP_END_TEXT, 0);
    m_bActionLock = 1;
}

void CGame::OnMyshopEnd() {
    if (g_pGUI) {
        g_pGUI->SetControlText(BTN_MYSHOP_BEGIN, MYSHOP_START_TEXT, 0);
        g_pGUI->ShowMyShop(0);
    }
    m_bActionLock = 0;
}

void CGame::OnPersonalshopList() {
    const PersonalShopListMsg m = ReadMessage(m_Packet, ReadPersonalShopList);
    if (!g_pGUI) return;
    // An empty shop still opens its window.
    g_pGUI->ShowPlayerShop(1);
    for (const PersonalShopEntry& e : m.vecEntries) g_pGUI->AddPlayerShopItem(e.dwValue1, e.dwValue2, e.dwValue3, e.btValue4);
}

void CGame::OnPersonalshopState() {
    const PersonalShopStateMsg m = ReadMessage(m_Packet, ReadPersonalShopState);
    ICreature* pCharacter = m_pWorld ? m_pWorld->FindCharacter(m.dwID) : nullptr;
    if (!pCharacter) {
        LOG_ASSERT_MSG("Not Found The Character");
        return;
    }
    if (m.btOpen) {
        pCharacter->SetShopTitle(m.strTitle.c_str());
        return;
    }
    // A closed shop shows no title; its window closes too while the player is looking at it.
    pCharacter->SetShopTitle("");
    if (m.dwID == m_dwShopOwnerID && g_pGUI) g_pGUI->ShowPlayerShop(0);
}

void CGame::OnPersonalshop215() {
    const ShopValueMsg m = ReadMessage(m_Packet, ReadShopValue);
    if (g_pGUI) g_pGUI->HandleMessage215(m.dwValue);
}

void CGame::OnMyshopPrice() {
    const ShopValueMsg m = ReadMessage(m_Packet, ReadShopValue);
    if (g_pGUI) g_pGUI->SetControlNumber(TXT_MYSHOP_PRICE, m.dwValue, 0);
}

void CGame::OnOp256() {
    if (g_pGUI) g_pGUI->HandleMessage256(0);
}

void CGame::OnOp260() {
    const ShopValue3Msg m = ReadMessage(m_Packet, ReadShopValue3);
    if (g_pGUI) g_pGUI->HandleMessage260(m.dwValue1, m.dwValue2, m.dwValue3);
}

void CGame::OnOp261() {
    const ShopValueMsg m = ReadMessage(m_Packet, ReadShopValue);
    if (g_pGUI) g_pGUI->HandleMessage261(m.dwValue);
}
