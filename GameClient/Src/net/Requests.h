// The client's requests, one function per CS_ type in the order of the protocol headers. Each builds its
// request and hands it to the network client g_pClient, which sends it at once or keeps it pending (a
// closed connection drops it). Requests travel in the clear; those that carry the password or the
// hand-over strings overwrite their own copy once handed over, whatever became of it.
#pragma once
#include <string>

#include "Platform/WinTypes.h"

// The character-creation form in the GUI's order of outputs (name, kind, looks 1 to 6, four values, job).
struct CreateCharacterForm {
    char szName[256];
    BYTE btKind;
    WORD awLook[6];
    BYTE abtValue[4];
    BYTE btJob;  // not sent
};

void SendKeepAlive();
void SendLogin(const char* szID, const char* szPassword);
void SendGameLogin(const std::string& strSession1, const std::string& strSession2);
void SendCharacterListRequest();
void SendSelectCharacter(int nSlot);
// The four values go second, third, fourth, first.
void SendCreateCharacter(const CreateCharacterForm& form);
// The slot as it stands, even -1 (0xFFFFFFFF on the wire): the server decides.
void SendDeleteCharacter(int nSlot);
void SendMapLoaded();
// The player's cell and layer.
void SendMove(int nX, int nY, BYTE btLayer);
void SendAttackMonster(DWORD dwID);
void SendWhisper(const char* szName, const char* szText);
void SendPickupItem(DWORD dwItemID);
// The hit of the own character's magic, about a second into the cast.
void SendMagicHit(DWORD dwTargetID, DWORD dwMonster);
void SendDoorUse(DWORD dwValue);
void SendMagicAttack(DWORD dwTargetID, BYTE btMonster);
void SendAttackCharacter(DWORD dwID);
void SendSkillCast(WORD wSkill, DWORD dwTargetID, BYTE btMonster);
void SendFuncEntityUse();
// The attack request for the current target, as the game scene sets it with its click actions; nothing
// while no scene has set one. The player character repeats it after each swing.
using AttackRequest = void (*)();
void SetAttackRequest(AttackRequest request);
void SendAttackRequest();
// The fishing game's action (FISHING_CAST, FISHING_PULL) and its cast point, each coordinate cut toward zero.
void SendFishing(BYTE btAction);
void SendFishingPoint(float x, float y, float z);

// The requests of the GUI's events. A request whose texts do not fit one packet is logged and not sent,
// never sent without them. Most numbered requests carry the GUI's event parameters cut into fields.
void SendChat(const char* szText);
void SendDeathOption(BYTE btOption);
void SendOp45(DWORD dwValue, BYTE bt1, BYTE bt2, BYTE bt3);
void SendOp46(DWORD dwValue, BYTE btValue);
void SendOp50(BYTE btValue);
// Type 51 has two forms, told apart by their size: 11 bytes and 5.
void SendOp51(DWORD dwValue, BYTE bt1, BYTE bt2, BYTE bt3);
void SendOp51Short(BYTE btValue);
void SendOp52(BYTE btValue);
void SendOp56(DWORD dwValue, BYTE btValue);
void SendOp57(DWORD dwValue, BYTE bt1, BYTE bt2, BYTE bt3);
void SendOp63(BYTE bt1, BYTE bt2);
void SendNpcListRequest(WORD wValue);
void SendOp68(WORD wValue, DWORD dwValue, BYTE btValue);
void SendOp69(WORD wValue, DWORD dw1, DWORD dw2);
void SendOp73(DWORD dwValue);
void SendDealRequest(DWORD dwCharacterID);
void SendDealCancel();
void SendDeal78(DWORD dwValue, BYTE bt1, BYTE bt2);
void SendDeal79(DWORD dwValue);
void SendDeal82(DWORD dwValue);
void SendDealSubmit();
void SendDealSubmitYes();
void SendPartyCreate();
void SendPartyDestroy();
void SendPartyJoin(DWORD dwLeaderID);
void SendPartyLeave();
void SendPartyBanish(DWORD dwID);
void SendOp111(DWORD dwValue, BYTE btValue);
void SendOp114(DWORD dwValue);
void SendIdStateRequest(WORD wValue, WORD wID);
void SendStorageOpen();
void SendStorage124(DWORD dwValue);
void SendStorage125(DWORD dwValue);
// No event reaches these two.
void SendOp132();
void SendOp133();
void SendChatTab1(const char* szText);
void SendChatTab3(const char* szText);
void SendChatTab4(const char* szText);
void SendOp145(DWORD dw1, DWORD dw2);
void SendPartyInvite(DWORD dwCharacterID);
void SendGuildCreate(const char* szName);
void SendGuild156();
void SendFriendAdd(const char* szName);
void SendFriendRemove(const char* szName);
void SendFriendChat(const char* szName, const char* szText);
void SendGuild165(DWORD dwID);
void SendGuild166(DWORD dwValue, WORD wValue, BYTE btValue);
void SendGuildMember(const char* szName);
void SendGuild168();
void SendOp176();
void SendPet183();
void SendPetRename(const char* szName);
void SendDealAccept();
void SendGuildMemberListRequest();
void SendGuild197(DWORD dwID);
void SendGuild198(DWORD dwID);
void SendMyshopOpen();
void SendMyshopTitle(const char* szTitle);
void SendMyshop203(DWORD dw1, DWORD dw2);
void SendMyshop205(DWORD dwValue);
void SendMyshopBegin();
void SendMyshopEnd();
void SendPersonalshopOpen(DWORD dwOwnerID);
void SendPersonalshop213(DWORD dwID, DWORD dwValue);
void SendChatTab5(const char* szText);
void SendStorage224(DWORD dwValue);
void SendStorage225(DWORD dwValue);
void SendPkMode(BYTE btMode);
void SendCastleListRequest();
void SendWarGuildInfoRequest(DWORD dwValue);
void SendTaxRequest();
void SendTax234(DWORD dwValue);
void SendOp236(DWORD dwValue);
void SendOp237(DWORD dwValue);
void SendOp238(DWORD dwCharacterID);
void SendOp239(DWORD dwCharacterID);
void SendCashShopRequest();
void SendOp243(DWORD dwValue);
void SendOp255(DWORD dw1, DWORD dw2);
void SendIntegrationCancel();
void SendOp258(DWORD dwValue);
void SendOp259(DWORD dwValue);
void SendOp263(DWORD dwValue);
