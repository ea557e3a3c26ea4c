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
// The attack request for the current target (g_btTargetType 1 or 2, g_dwTargetID); nothing without one.
// Made with the game scene's click actions; the player character repeats it after each swing.
void SendAttackRequest();
// The fishing game's action (FISHING_CAST, FISHING_PULL) and its cast point, each coordinate cut toward zero.
void SendFishing(BYTE btAction);
void SendFishingPoint(float x, float y, float z);
