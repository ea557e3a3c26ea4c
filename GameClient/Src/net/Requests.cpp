#include "net/Requests.h"

#include <cstring>
#include <memory>

#include "net/Client.h"
#include "net/GameProtocol.h"
#include "net/Packet.h"
#include "net/Protocol.h"

namespace {

void Send(const Packet& request) {
    if (g_pClient) g_pClient->Send(request);
}

// A request with a secret in it, in a packet of its own that is overwritten when it goes.
struct SecretRequest : Packet {
    ~SecretRequest() { Wipe(); }
};

void SendEmpty(WORD type) {
    Packet request;
    Send(request.Begin(type));
}

void SendDword(WORD type, DWORD value) {
    Packet request;
    Send(request.Begin(type).WriteDword(value));
}

void SendSlot(WORD type, int nSlot) { SendDword(type, static_cast<DWORD>(nSlot)); }

}  // namespace

void SendKeepAlive() { SendEmpty(CS_KEEP_ALIVE); }

void SendLogin(const char* szID, const char* szPassword) {
    auto request = std::make_unique<SecretRequest>();
    Send(request->Begin(CS_LOGIN).WriteString(szID).WriteString(szPassword));
}

void SendGameLogin(const std::string& strSession1, const std::string& strSession2) {
    auto request = std::make_unique<SecretRequest>();
    Send(request->Begin(CS_GAME_LOGIN).WriteString(strSession1).WriteString(strSession2));
}

void SendCharacterListRequest() { SendEmpty(CS_CHARACTER_LIST_REQUEST); }

void SendSelectCharacter(int nSlot) { SendSlot(CS_SELECT_CHARACTER, nSlot); }

void SendCreateCharacter(const CreateCharacterForm& form) {
    Packet request;
    const std::string strName(form.szName, strnlen(form.szName, sizeof form.szName));
    request.Begin(CS_CREATE_CHARACTER).WriteString(strName).WriteByte(form.btKind);
    for (WORD wLook : form.awLook) request.WriteWord(wLook);
    const BYTE* v = form.abtValue;
    Send(request.WriteByte(v[1]).WriteByte(v[2]).WriteByte(v[3]).WriteByte(v[0]));
}

void SendDeleteCharacter(int nSlot) { SendSlot(CS_DELETE_CHARACTER, nSlot); }

void SendMapLoaded() { SendEmpty(CS_MAP_LOADED); }

void SendMove(int nX, int nY, BYTE btLayer) {
    Packet request;
    Send(request.Begin(CS_MOVE)
             .WriteDword(static_cast<DWORD>(nX))
             .WriteDword(static_cast<DWORD>(nY))
             .WriteByte(btLayer));
}

void SendAttackMonster(DWORD dwID) { SendDword(CS_ATTACK_MONSTER, dwID); }

void SendWhisper(const char* szName, const char* szText) {
    Packet request;
    Send(request.Begin(CS_WHISPER).WriteString(szName).WriteString(szText));
}

void SendPickupItem(DWORD dwItemID) { SendDword(CS_PICKUP_ITEM, dwItemID); }

void SendMagicHit(DWORD dwTargetID, DWORD dwMonster) {
    Packet request;
    Send(request.Begin(CS_MAGIC_HIT).WriteDword(dwTargetID).WriteDword(dwMonster));
}

void SendDoorUse(DWORD dwValue) { SendDword(CS_DOOR_USE, dwValue); }

void SendMagicAttack(DWORD dwTargetID, BYTE btMonster) {
    Packet request;
    Send(request.Begin(CS_MAGIC_ATTACK).WriteDword(dwTargetID).WriteByte(btMonster));
}

void SendAttackCharacter(DWORD dwID) { SendDword(CS_ATTACK_CHARACTER, dwID); }

void SendSkillCast(WORD wSkill, DWORD dwTargetID, BYTE btMonster) {
    Packet request;
    Send(request.Begin(CS_SKILL_CAST).WriteWord(wSkill).WriteDword(dwTargetID).WriteByte(btMonster));
}

void SendFuncEntityUse() { SendEmpty(CS_FUNC_ENTITY_USE); }

void SendFishing(BYTE btAction) {
    Packet request;
    Send(request.Begin(CS_FISHING).WriteByte(btAction));
}

void SendFishingPoint(float x, float y, float z) {
    Packet request;
    Send(request.Begin(CS_FISHING_POINT)
             .WriteDword(static_cast<DWORD>(static_cast<int>(x)))
             .WriteDword(static_cast<DWORD>(static_cast<int>(y)))
             .WriteDword(static_cast<DWORD>(static_cast<int>(z))));
}
