// A trade between two characters, run by the server: the request, the items and values both sides put
// in, the partner's submit and the end. The window itself is opened by SC_DEAL_OPEN (GamePacketShop.cpp);
// the player's answers to the boxes go out from the event handlers.
#include <string>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesTrade.h"
#include "net/Requests.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr char DLG_SHOPINVENTORY[] = "DLG_SHOPINVENTORY";
constexpr char TXT_DEAL_NAME1[] = "TXT_DEAL_NAME1";  // always the own character
constexpr char TXT_DEAL_NAME2[] = "TXT_DEAL_NAME2";  // the partner
constexpr char BOX_DEALREQUEST[] = "DEALREQUEST";
constexpr char BOX_REQUESTSUBMIT[] = "USERDEAL_REQUESTSUBMIT";
constexpr char BOX_FINISH[] = "USERDEAL_FINISH";
// Follows the requester's name directly.
constexpr char DEAL_REQUEST_TEXT[] = "Apply a trade \n Accept?";
constexpr char SUBMIT_TEXT[] = "Trade Submit";
constexpr char FINISH_TEXT[] = "Trade finished";
// The whisper that refuses a request while the player is busy in another window.
constexpr char BUSY_WHISPER[] = "The player is in another trade";
// 없는 캐릭터
constexpr char NO_SUCH_CHARACTER[] = "\xbe\xf8\xb4\xc2 \xc4\xb3\xb8\xaf\xc5\xcd";
// 성립하지 않는 거래 요청이다
constexpr char NOT_OUR_TRADE[] =
    "\xbc\xba\xb8\xb3\xc7\xcf\xc1\xf6 \xbe\xca\xb4\xc2 \xb0\xc5\xb7\xa1 \xbf\xe4\xc3\xbb\xc0\xcc\xb4\xd9";

std::string NameOf(ICreature* pCreature) {
    const char* szName = pCreature->GetName();
    return szName ? szName : "";
}

void SetName(const char* szControl, const std::string& strName) {
    if (g_pGUI) g_pGUI->SetControlText(szControl, strName.c_str(), 0);
}

}  // namespace

void CGame::OnDealRequest() {
    DealRequestMsg m{};
    ReadDealRequest(m_Packet, m);
    ICreature* pRequester = m_pWorld ? m_pWorld->FindCharacter(m.dwRequester) : nullptr;
    ICreature* pTarget = m_pWorld ? m_pWorld->FindCharacter(m.dwTarget) : nullptr;
    if (!pRequester || !pTarget) {
        LOG_ASSERT_MSG(NO_SUCH_CHARACTER);
        return;
    }
    if (IsMyId(m.dwRequester)) {
        SetName(TXT_DEAL_NAME1, NameOf(pRequester));
        SetName(TXT_DEAL_NAME2, NameOf(pTarget));
        return;
    }
    if (!IsMyId(m.dwTarget)) {
        LOG_ASSERT_MSG(NOT_OUR_TRADE);
        return;
    }
    const std::string strRequester = NameOf(pRequester);
    if (g_pGUI && (g_pGUI->IsDialogOpen(GameScene::DLG_DEAL) || g_pGUI->IsDialogOpen(DLG_SHOPINVENTORY))) {
        // Busy in another trade or a shop: refused at once, and the requester is told why.
        SendDealCancel();
        SendWhisper(strRequester.c_str(), BUSY_WHISPER);
        return;
    }
    SetName(TXT_DEAL_NAME2, strRequester);
    SetName(TXT_DEAL_NAME1, NameOf(pTarget));
    if (g_pGUI) g_pGUI->MessageBox((strRequester + DEAL_REQUEST_TEXT).c_str(), BOX_DEALREQUEST, MSGBOX_YESNO);
}

void CGame::OnDealFinish() {
    if (!g_pGUI || !g_pGUI->IsDialogOpen(GameScene::DLG_DEAL)) return;
    g_pGUI->ShowTradeWindow(0);
    g_pGUI->MessageBox(FINISH_TEXT, BOX_FINISH, MSGBOX_OK);
}

void CGame::OnDealItem() {
    DealItemMsg m{};
    ReadDealItem(m_Packet, m);
    if (g_pGUI) g_pGUI->AddTradeItem(m.dwItem, m.wValue, m.btValue1, m.btValue2, IsMyId(m.dwSide));
}

void CGame::OnDeal81() {
    DealValueMsg m{};
    ReadDealValue(m_Packet, m);
    if (g_pGUI) g_pGUI->HandleMessage81(m.dwValue, IsMyId(m.dwSide));
}

void CGame::OnDeal83() {
    DealValueMsg m{};
    ReadDealValue(m_Packet, m);
    if (g_pGUI) g_pGUI->HandleMessage83(m.dwValue, IsMyId(m.dwSide));
}

void CGame::OnDealSubmit() {
    // The partner has submitted; the player's Yes or No goes out from the box's answer.
    if (g_pGUI) g_pGUI->MessageBox(SUBMIT_TEXT, BOX_REQUESTSUBMIT, MSGBOX_YESNO);
}
