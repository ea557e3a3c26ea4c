// The GUI events through which the player deals with the server and other players after checks of the
// scene's own: the buttons (message-box answers, exit and restart), the chat line, friends, party and
// trade, the nearest item, requests on the selected creature, the guild, the pet and the shops. Each
// sends at most what it says at once; the server's answers come back as messages.
#include <cstdio>
#include <cstring>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "base/SharedTexts.h"
#include "creatures/SelectCreature.h"
#include "game/Game.h"
#include "net/Requests.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/Game.cpp"

namespace {

constexpr DWORD BUTTON_HELD = 1;
constexpr char BTN_MSG_PARTYINVIT_YES[] = "BTN_MSG_PARTYINVIT_YES";
constexpr char BTN_MSG_PARTYBANISH_YES[] = "BTN_MSG_PARTYBANISH_YES";
constexpr char BTN_MSG_DEALREQUEST_YES[] = "BTN_MSG_DEALREQUEST_YES";
constexpr char BTN_MSG_DEALREQUEST_NO[] = "BTN_MSG_DEALREQUEST_NO";
constexpr char BTN_MSG_USERDEAL_FINISH_OK[] = "BTN_MSG_USERDEAL_FINISH_OK";
constexpr char BTN_MSG_USERDEAL_REQUESTSUBMIT_YES[] = "BTN_MSG_USERDEAL_REQUESTSUBMIT_YES";
constexpr char BTN_MSG_USERDEAL_REQUESTSUBMIT_NO[] = "BTN_MSG_USERDEAL_REQUESTSUBMIT_NO";
constexpr char BTN_WP_INTEGRATION_NO[] = "BTN_WP_INTEGRATION_NO";
constexpr char BTN_AM_INTEGRATION_NO[] = "BTN_AM_INTEGRATION_NO";
constexpr char BTN_WP_INTEGRATION_X[] = "BTN_WP_INTEGRATION_X";
constexpr char BTN_AM_INTEGRATION_X[] = "BTN_AM_INTEGRATION_X";

// The chat channels with requests of their own; every other channel is the general chat.
constexpr DWORD CHANNEL_TAB1 = 1;
constexpr DWORD CHANNEL_TAB3 = 3;
constexpr DWORD CHANNEL_TAB4 = 4;
constexpr DWORD CHANNEL_TAB5 = 5;
constexpr DWORD CHANNEL_FRIEND = 7;  // a whisper on it goes to a friend

constexpr char CANNOT_ADD_FRIEND[] = "Can not add the friend";
constexpr DWORD FRIEND_LINE_COLOUR = 0xff00ff00;
constexpr char FRIEND_NAME_TOO_LONG[] = "Over Length of Friend Name";
constexpr char DLG_CREATEMYSHOP[] = "DLG_CREATEMYSHOP";
constexpr char DLG_PERSONALSHOP[] = "DLG_PERSONALSHOP";
constexpr char TXT_PSHOP_TITLE[] = "TXT_PSHOP_TITLE";
constexpr char ALREADY_TRADING[] = "Already in a trade";
constexpr DWORD ALREADY_TRADING_COLOUR = 0xffff9c00;
constexpr char NO_SHOP_TITLE[] = "Do Not The PersonalShop";
constexpr char NOTHING_SELECTED[] = "No Seleected The Character";
constexpr char BANISH_QUESTION[] = "Are you sure to banish the player?";
constexpr char BOX_PARTYBANISH[] = "PARTYBANISH";
constexpr char CHARACTER_NOT_FOUND[] = "Not Found the Character";
constexpr char NO_PLAYER[] = "Empty Player";
constexpr char NO_NEAR_ITEM[] = "Not Found Near Item";
constexpr char NO_CAST_TARGET[] = "No cast target";
constexpr char WRONG_CAST_TARGET[] = "Can not cast to the target";
constexpr DWORD CAST_LINE_COLOUR = 0xffffff00;
constexpr char SSTR_GUILDMEMBERLIST_LIST[] = "SSTR_GUILDMEMBERLIST_LIST";
constexpr char MEMBER_NAME_TOO_LONG[] = "Over Length of Guild Member Name";
constexpr size_t MEMBER_WORD_ROOM = 64;  // a word of at most 63 bytes
constexpr char NO_GUILD_NAME[] = "Does not guild name!!";
constexpr char NO_PET_NAME[] = "Empty Pet Name";
constexpr char EDT_MYSHOP_TITLE[] = "EDT_MYSHOP_TITLE";
constexpr char NO_TITLE[] = "Empty Title";

ICreature* SelectedCreature() { return g_pSelectCreature ? g_pSelectCreature->GetTarget() : nullptr; }

bool IsCharacter(ICreature* pCreature) { return pCreature && pCreature->GetType() == CREATURE_CHARACTER; }

bool HasText(const char* szText) { return szText && *szText; }

void AddLine(const char* szText, DWORD dwColour) {
    if (g_pGUI) g_pGUI->AddChatLine("", szText, dwColour, 0, 0);
}

// An edit box's text, or null when it holds none.
const char* EditText(const char* szControl) {
    const char* szText = g_pGUI ? g_pGUI->GetControlText(szControl) : nullptr;
    return HasText(szText) ? szText : nullptr;
}

struct ButtonAction {
    const char* szName;
    void (*pfnAct)(CGame& game);
};

}  // namespace

// Names are compared exactly, in this order; a button still held repeats its event with p2 1.
void CGame::OnButtonClick(const char* szName, DWORD dwParam2) {
    if (dwParam2 == BUTTON_HELD || !szName) return;
    static const ButtonAction actions[] = {
        {GameScene::BTN_EXIT_RESTART, [](CGame& g) { g.m_bRestart = 1; }},
        {GameScene::BTN_EXIT_EXIT, [](CGame& g) { g.m_bQuit = 1; }},
        {SharedTexts::BTN_MSG_DISCONNECT_OK, [](CGame& g) { g.m_bQuit = 1; }},
        {BTN_MSG_PARTYINVIT_YES, [](CGame& g) { SendPartyJoin(g.m_dwInviterID); }},
        // Whatever is selected when the box is answered; the server checks it.
        {BTN_MSG_PARTYBANISH_YES,
         [](CGame&) {
             if (ICreature* pTarget = SelectedCreature()) SendPartyBanish(pTarget->GetId());
         }},
        {BTN_MSG_DEALREQUEST_YES, [](CGame&) { SendDealAccept(); }},
        {BTN_MSG_DEALREQUEST_NO, [](CGame&) { SendDealCancel(); }},
        {BTN_MSG_USERDEAL_FINISH_OK, [](CGame&) { g_pGUI->ShowTradeWindow(0); }},
        {BTN_MSG_USERDEAL_REQUESTSUBMIT_YES, [](CGame&) { SendDealSubmitYes(); }},
        {BTN_MSG_USERDEAL_REQUESTSUBMIT_NO, [](CGame&) { SendDealCancel(); }},
        {BTN_WP_INTEGRATION_NO, [](CGame&) { SendIntegrationCancel(); }},
        {BTN_AM_INTEGRATION_NO, [](CGame&) { SendIntegrationCancel(); }},
        {BTN_WP_INTEGRATION_X, [](CGame&) { SendIntegrationCancel(); }},
        {BTN_AM_INTEGRATION_X, [](CGame&) { SendIntegrationCancel(); }},
    };
    for (const ButtonAction& action : actions)
        if (std::strcmp(szName, action.szName) == 0) {
            action.pfnAct(*this);
            return;
        }
}

// The typed line on a chat channel: a whisper with a whisper target, else a command run here, else
// chat. The server's messages bring the line back; nothing is echoed here.
void CGame::OnChatEnter(DWORD dwChannel) {
    if (!m_pPlayer || !g_pGUI) return;
    const char* szWhisper = g_pGUI->GetWhisperTarget();
    const char* szText = g_pGUI->GetChatText();
    if (!HasText(szText)) return;
    // A whisper is never run as a command.
    if (HasText(szWhisper)) {
        if (dwChannel == CHANNEL_FRIEND) SendFriendChat(szWhisper, szText);
        else SendWhisper(szWhisper, szText);
        return;
    }
    if (DoChatCommand(szText)) return;
    switch (dwChannel) {
        case CHANNEL_TAB1: SendChatTab1(szText); break;
        case CHANNEL_TAB3: SendChatTab3(szText); break;
        case CHANNEL_TAB4: SendChatTab4(szText); break;
        case CHANNEL_TAB5: SendChatTab5(szText); break;
        default: SendChat(szText); break;
    }
}

// The same name again is asked for only after a request for another one.
void CGame::AddTargetAsFriend() {
    ICreature* pTarget = SelectedCreature();
    if (!IsCharacter(pTarget)) {
        AddLine(CANNOT_ADD_FRIEND, FRIEND_LINE_COLOUR);
        return;
    }
    const char* szName = pTarget->GetName();
    LOG_ASSERT(szName);
    if (!szName || g_pGUI->IsFriend(szName)) return;
    if (std::strlen(szName) >= sizeof g_szLastFriendRequest) {
        LOG_ASSERT_MSG(FRIEND_NAME_TOO_LONG);
        return;
    }
    if (std::strcmp(szName, g_szLastFriendRequest) == 0) return;
    std::snprintf(g_szLastFriendRequest, sizeof g_szLastFriendRequest, "%s", szName);
    SendFriendAdd(szName);
}

// A character with a shop title is traded with through its shop.
void CGame::RequestTrade() {
    ICreature* pTarget = SelectedCreature();
    if (!IsCharacter(pTarget)) return;
    if (pTarget->HasShopTitle()) {
        if (g_pGUI->IsDialogOpen(DLG_CREATEMYSHOP) || g_pGUI->IsDialogOpen(DLG_PERSONALSHOP)) {
            AddLine(ALREADY_TRADING, ALREADY_TRADING_COLOUR);
            return;
        }
        const char* szTitle = pTarget->GetShopTitle();
        if (!HasText(szTitle)) {
            LOG_ASSERT_MSG(NO_SHOP_TITLE);
            return;
        }
        OpenPlayerShop(pTarget->GetId(), szTitle);
        return;
    }
    if (!g_pGUI->IsDialogOpen(GameScene::DLG_DEAL)) SendDealRequest(pTarget->GetId());
}

// Only asks; the box's yes sends the request.
void CGame::AskPartyBanish() {
    if (IsCharacter(SelectedCreature())) g_pGUI->MessageBox(BANISH_QUESTION, BOX_PARTYBANISH, MSGBOX_YESNO);
}

// The character of the id, or with 0 the selected one.
void CGame::InviteToParty(DWORD dwID) {
    ICreature* pCharacter = nullptr;
    if (dwID) {
        pCharacter = m_pWorld ? m_pWorld->FindCharacter(dwID) : nullptr;
        if (!pCharacter) {
            LOG_ASSERT_MSG(CHARACTER_NOT_FOUND);
            return;
        }
    } else {
        pCharacter = SelectedCreature();
        if (!IsCharacter(pCharacter)) return;
    }
    SendPartyInvite(pCharacter->GetId());
}

// No inventory check here: the server refuses what does not fit.
void CGame::PickUpNearestItem() {
    if (!m_pPlayer) {
        LOG_ASSERT_MSG(NO_PLAYER);
        return;
    }
    const Vector3 vPosition = m_pPlayer->GetPosition();
    GroundItem* pItem = m_pWorld ? m_pWorld->FindNearestGroundItem(&vPosition) : nullptr;
    if (!pItem) {
        WriteErrLog("%s", NO_NEAR_ITEM);
        return;
    }
    SendPickupItem(pItem->GetId());
}

void CGame::RequestOnSelectedCharacter(void (*pfnSend)(DWORD)) {
    ICreature* pTarget = SelectedCreature();
    if (!pTarget) {
        AddLine(NO_CAST_TARGET, CAST_LINE_COLOUR);
        return;
    }
    if (!IsCharacter(pTarget)) {
        AddLine(WRONG_CAST_TARGET, CAST_LINE_COLOUR);
        return;
    }
    pfnSend(pTarget->GetId());
}

// Any kind of creature; the server decides.
void CGame::RequestOnSelectedCreature(void (*pfnSend)(DWORD)) {
    if (ICreature* pTarget = SelectedCreature()) pfnSend(pTarget->GetId());
}

// The first word of the member list's selected line, else of the selected creature's name. A word
// longer than its room is refused whole rather than cut into another name.
void CGame::RequestGuildMember() {
    const char* szText = g_pGUI->GetControlText(SSTR_GUILDMEMBERLIST_LIST);
    if (!HasText(szText)) {
        ICreature* pTarget = SelectedCreature();
        szText = pTarget ? pTarget->GetName() : nullptr;
    }
    if (!szText) return;
    char szWord[MEMBER_WORD_ROOM + 1];
    if (std::sscanf(szText, "%64s", szWord) != 1) {
        LOG_ASSERT_MSG(GameScene::SSCANF_FAILED);
        return;
    }
    if (std::strlen(szWord) >= MEMBER_WORD_ROOM) {
        LOG_ASSERT_MSG(MEMBER_NAME_TOO_LONG);
        return;
    }
    SendGuildMember(szWord);
}

// The guild's name is the chat input's text; an empty one still goes.
void CGame::CreateGuild() {
    const char* szName = g_pGUI->GetChatText();
    if (!szName) {
        LOG_ASSERT_MSG(NO_GUILD_NAME);
        return;
    }
    SendGuildCreate(szName);
}

// The box is emptied at once, before the answer comes.
void CGame::RenamePet() {
    const char* szName = EditText(GameScene::EDT_PET_NAME);
    if (!szName) {
        LOG_ASSERT_MSG(NO_PET_NAME);
        return;
    }
    SendPetRename(szName);
    g_pGUI->SetControlText(GameScene::EDT_PET_NAME, "", 0);
}

void CGame::SendShopTitle() {
    const char* szTitle = EditText(EDT_MYSHOP_TITLE);
    if (!szTitle) {
        LOG_ASSERT_MSG(NO_TITLE);
        return;
    }
    SendMyshopTitle(szTitle);
}

// The shop asked for is the id's, its title the selected creature's.
void CGame::ViewPlayerShop(DWORD dwOwnerID) {
    ICreature* pTarget = SelectedCreature();
    if (!pTarget) {
        LOG_ASSERT_MSG(NOTHING_SELECTED);
        return;
    }
    const char* szTitle = pTarget->GetShopTitle();
    if (!HasText(szTitle)) {
        LOG_ASSERT_MSG(NO_SHOP_TITLE);
        return;
    }
    OpenPlayerShop(dwOwnerID, szTitle);
}

void CGame::OpenPlayerShop(DWORD dwOwnerID, const char* szTitle) {
    g_pGUI->SetControlText(TXT_PSHOP_TITLE, szTitle, 0);
    m_dwShopOwnerID = dwOwnerID;
    SendPersonalshopOpen(dwOwnerID);
}

void CGame::RequestFromPlayerShop(DWORD dwValue) {
    ICreature* pTarget = SelectedCreature();
    if (!pTarget) {
        LOG_ASSERT_MSG(NOTHING_SELECTED);
        return;
    }
    SendPersonalshop213(pTarget->GetId(), dwValue);
}
