/*
 * Turns client requests into packets and hands them to the network client. The helpers at the top
 * cover the common layouts, such as a bare type, one double word or a row of texts; the functions
 * below pick a type and a layout, or chain the writes themselves when no helper fits. Fields leave
 * in the order of the writes, so that order is the wire format. SendAttackRequest is the
 * exception: it builds no packet and calls a function registered beforehand.
 */
#include "net/Requests.h"

#include <cstring>
#include <initializer_list>
#include <memory>

#include "base/ErrLog.h"

#include "net/Client.h"
#include "net/GameProtocol.h"
#include "net/Packet.h"
#include "net/Protocol.h"

namespace {

// Without a client the request is dropped with no log line, and the caller gets no sign of it.
void Send(const Packet& request) {
    if (g_pClient) g_pClient->Send(request);
}

// A request with a secret in it, in a packet of its own that is overwritten when it goes.
struct SecretRequest : Packet {
    // Runs when the unique_ptr in SendLogin or SendGameLogin goes out of scope, after Send has
    // returned. The destructor is not virtual, so the object has to be held as a SecretRequest and
    // not through a Packet pointer.
    ~SecretRequest() { Wipe(); }
};

// The message is just the 4 bytes of size and type.
void SendEmpty(WORD type) {
    Packet request;
    Send(request.Begin(type));
}

void SendDword(WORD type, DWORD value) {
    Packet request;
    Send(request.Begin(type).WriteDword(value));
}

// The slot travels as 32 unsigned bits: -1 would go out as 4294967295, so callers must pass a real
// slot.
void SendSlot(WORD type, int nSlot) { SendDword(type, static_cast<DWORD>(nSlot)); }

void SendByte(WORD type, BYTE value) {
    Packet request;
    Send(request.Begin(type).WriteByte(value));
}

void SendDwords(WORD type, DWORD value1, DWORD value2) {
    Packet request;
    Send(request.Begin(type).WriteDword(value1).WriteDword(value2));
}

// D, B, B, B.
void SendDwordBytes(WORD type, DWORD value, BYTE b1, BYTE b2, BYTE b3) {
    Packet request;
    Send(request.Begin(type).WriteDword(value).WriteByte(b1).WriteByte(b2).WriteByte(b3));
}

void SendDwordByte(WORD type, DWORD value, BYTE b) {
    Packet request;
    Send(request.Begin(type).WriteDword(value).WriteByte(b));
}

// The texts one after another, all of them or nothing: a text that would not fit the packet is logged
// with the request left unsent, so the server never sees a request without its text.
void SendStrings(WORD type, std::initializer_list<const char*> texts) {
    // Starts at 4 for size and type; a text adds its 2-byte count and its bytes, a null one only
    // the count. "Bob" and "Hello" give 4 + 5 + 7 = 16.
    size_t nRequestSize = 4;
    for (const char* text : texts) nRequestSize += sizeof(WORD) + (text ? std::strlen(text) : 0);
    LOG_ASSERT(nRequestSize <= BUFFER_SIZE);
    // WriteString drops a text without room but keeps what was written before it, so the total has
    // to be tested before the packet is built.
    if (nRequestSize > BUFFER_SIZE) return;
    Packet request;
    request.Begin(type);
    for (const char* text : texts) request.WriteString(text);
    Send(request);
}

}  // namespace

void SendKeepAlive() { SendEmpty(CS_KEEP_ALIVE); }

void SendLogin(const char* szID, const char* szPassword) {
    // Only this packet is overwritten afterwards; the caller's own copies of the account and
    // password stay as they are.
    auto request = std::make_unique<SecretRequest>();
    Send(request->Begin(CS_LOGIN).WriteString(szID).WriteString(szPassword));
}

void SendGameLogin(const std::string& strSession1, const std::string& strSession2) {
    auto request = std::make_unique<SecretRequest>();
    // CS_GAME_LOGIN has the same number as CS_LOGIN, 1, so the server that receives the message
    // decides which of the two it is.
    Send(request->Begin(CS_GAME_LOGIN).WriteString(strSession1).WriteString(strSession2));
}

void SendCharacterListRequest() { SendEmpty(CS_CHARACTER_LIST_REQUEST); }

void SendSelectCharacter(int nSlot) { SendSlot(CS_SELECT_CHARACTER, nSlot); }

void SendCreateCharacter(const CreateCharacterForm& form) {
    Packet request;
    // The name may fill its array without a terminator, so strnlen stops the count at the array's
    // size.
    const std::string strName(form.szName, strnlen(form.szName, sizeof form.szName));
    request.Begin(CS_CREATE_CHARACTER).WriteString(strName).WriteByte(form.btKind);
    for (WORD wLook : form.awLook) request.WriteWord(wLook);
    const BYTE* v = form.abtValue;
    // The first value goes last: abtValue {10, 20, 30, 40} is sent as 20, 30, 40, 10.
    Send(request.WriteByte(v[1]).WriteByte(v[2]).WriteByte(v[3]).WriteByte(v[0]));
}

void SendDeleteCharacter(int nSlot) { SendSlot(CS_DELETE_CHARACTER, nSlot); }

void SendMapLoaded() { SendEmpty(CS_MAP_LOADED); }

// Negative cells keep their bit pattern: -1 leaves as FF FF FF FF, and a receiver has to read it
// as signed to get -1 back. With the layer byte the message is 13 bytes long.
void SendMove(int nX, int nY, BYTE btLayer) {
    Packet request;
    Send(request.Begin(CS_MOVE)
             .WriteDword(static_cast<DWORD>(nX))
             .WriteDword(static_cast<DWORD>(nY))
             .WriteByte(btLayer));
}

void SendAttackMonster(DWORD dwID) { SendDword(CS_ATTACK_MONSTER, dwID); }

// Name first, then text; if the two together do not fit the packet, neither is sent.
void SendWhisper(const char* szName, const char* szText) { SendStrings(CS_WHISPER, {szName, szText}); }

void SendPickupItem(DWORD dwItemID) { SendDword(CS_PICKUP_ITEM, dwItemID); }

// dwMonster takes four bytes here, while SendMagicAttack and SendSkillCast send btMonster as one
// byte.
void SendMagicHit(DWORD dwTargetID, DWORD dwMonster) { SendDwords(CS_MAGIC_HIT, dwTargetID, dwMonster); }

void SendDoorUse(DWORD dwValue) { SendDword(CS_DOOR_USE, dwValue); }

void SendMagicAttack(DWORD dwTargetID, BYTE btMonster) { SendDwordByte(CS_MAGIC_ATTACK, dwTargetID, btMonster); }

void SendAttackCharacter(DWORD dwID) { SendDword(CS_ATTACK_CHARACTER, dwID); }

namespace {
// One function at a time, kept for the whole program; null until SetAttackRequest sets it.
AttackRequest s_pfnAttackRequest = nullptr;
}  // namespace

// Replaces the function set before; null turns SendAttackRequest into a call that does nothing.
void SetAttackRequest(AttackRequest request) { s_pfnAttackRequest = request; }

void SendAttackRequest() {
    if (s_pfnAttackRequest) s_pfnAttackRequest();
}

// The request names no caster, unlike SkillCastMsg, which has the caster's id between the skill
// and the target.
void SendSkillCast(WORD wSkill, DWORD dwTargetID, BYTE btMonster) {
    Packet request;
    Send(request.Begin(CS_SKILL_CAST).WriteWord(wSkill).WriteDword(dwTargetID).WriteByte(btMonster));
}

void SendFuncEntityUse() { SendEmpty(CS_FUNC_ENTITY_USE); }

void SendFishing(BYTE btAction) {
    Packet request;
    Send(request.Begin(CS_FISHING).WriteByte(btAction));
}

// Coordinates lose their fraction toward zero: 12.9 leaves as 12 and -3.7 as -3. The step through
// int is needed because converting a negative float straight to an unsigned type is undefined; the
// values must lie within the range of int.
void SendFishingPoint(float x, float y, float z) {
    Packet request;
    Send(request.Begin(CS_FISHING_POINT)
             .WriteDword(static_cast<DWORD>(static_cast<int>(x)))
             .WriteDword(static_cast<DWORD>(static_cast<int>(y)))
             .WriteDword(static_cast<DWORD>(static_cast<int>(z))));
}

// A list of one text, so a line too long for the packet is held back whole.
void SendChat(const char* szText) { SendStrings(CS_CHAT, {szText}); }

void SendDeathOption(BYTE btOption) { SendByte(CS_DEATH_OPTION, btOption); }

void SendOp45(DWORD dwValue, BYTE bt1, BYTE bt2, BYTE bt3) { SendDwordBytes(CS_OP_45, dwValue, bt1, bt2, bt3); }

void SendOp46(DWORD dwValue, BYTE btValue) { SendDwordByte(CS_OP_46, dwValue, btValue); }

void SendOp50(BYTE btValue) { SendByte(CS_OP_50, btValue); }

// CS_OP_51 has two forms, told apart by their length: this one is 11 bytes long, that of
// SendOp51Short 5.
void SendOp51(DWORD dwValue, BYTE bt1, BYTE bt2, BYTE bt3) { SendDwordBytes(CS_OP_51, dwValue, bt1, bt2, bt3); }

void SendOp51Short(BYTE btValue) { SendByte(CS_OP_51, btValue); }

void SendOp52(BYTE btValue) { SendByte(CS_OP_52, btValue); }

void SendOp56(DWORD dwValue, BYTE btValue) { SendDwordByte(CS_OP_56, dwValue, btValue); }

void SendOp57(DWORD dwValue, BYTE bt1, BYTE bt2, BYTE bt3) { SendDwordBytes(CS_OP_57, dwValue, bt1, bt2, bt3); }

void SendOp63(BYTE bt1, BYTE bt2) {
    Packet request;
    Send(request.Begin(CS_OP_63).WriteByte(bt1).WriteByte(bt2));
}

void SendNpcListRequest(WORD wValue) {
    Packet request;
    Send(request.Begin(CS_NPC_LIST_REQUEST).WriteWord(wValue));
}

// Fields are packed without gaps, so the double word starts at byte 6 and the last byte stands at
// 10.
void SendOp68(WORD wValue, DWORD dwValue, BYTE btValue) {
    Packet request;
    Send(request.Begin(CS_OP_68).WriteWord(wValue).WriteDword(dwValue).WriteByte(btValue));
}

// 14 bytes in all: the header, the word, then dw1 at byte 6 and dw2 at byte 10.
void SendOp69(WORD wValue, DWORD dw1, DWORD dw2) {
    Packet request;
    Send(request.Begin(CS_OP_69).WriteWord(wValue).WriteDword(dw1).WriteDword(dw2));
}

void SendOp73(DWORD dwValue) { SendDword(CS_OP_73, dwValue); }

void SendDealRequest(DWORD dwCharacterID) { SendDword(CS_DEAL_REQUEST, dwCharacterID); }

void SendDealCancel() { SendEmpty(CS_DEAL_CANCEL); }

// Built by hand because SendDwordBytes writes three bytes behind the double word, and this message
// has two.
void SendDeal78(DWORD dwValue, BYTE bt1, BYTE bt2) {
    Packet request;
    Send(request.Begin(CS_DEAL_78).WriteDword(dwValue).WriteByte(bt1).WriteByte(bt2));
}

void SendDeal79(DWORD dwValue) { SendDword(CS_DEAL_79, dwValue); }

void SendDeal82(DWORD dwValue) { SendDword(CS_DEAL_82, dwValue); }

void SendDealSubmit() { SendEmpty(CS_DEAL_SUBMIT); }

void SendDealSubmitYes() { SendEmpty(CS_DEAL_SUBMIT_YES); }

void SendPartyCreate() { SendEmpty(CS_PARTY_CREATE); }

void SendPartyDestroy() { SendEmpty(CS_PARTY_DESTROY); }

void SendPartyJoin(DWORD dwLeaderID) { SendDword(CS_PARTY_JOIN, dwLeaderID); }

void SendPartyLeave() { SendEmpty(CS_PARTY_LEAVE); }

void SendPartyBanish(DWORD dwID) { SendDword(CS_PARTY_BANISH, dwID); }

void SendOp111(DWORD dwValue, BYTE btValue) { SendDwordByte(CS_OP_111, dwValue, btValue); }

void SendOp114(DWORD dwValue) { SendDword(CS_OP_114, dwValue); }

// wValue goes before wID; both are WORDs, so the compiler would not notice swapped arguments.
void SendIdStateRequest(WORD wValue, WORD wID) {
    Packet request;
    Send(request.Begin(CS_ID_STATE_REQUEST).WriteWord(wValue).WriteWord(wID));
}

void SendStorageOpen() { SendEmpty(CS_STORAGE_OPEN); }

void SendStorage124(DWORD dwValue) { SendDword(CS_STORAGE_124, dwValue); }

void SendStorage125(DWORD dwValue) { SendDword(CS_STORAGE_125, dwValue); }

void SendOp132() { SendEmpty(CS_OP_132); }

// Carries one word fixed at 0, which makes it 6 bytes long against the bare 4 of SendOp132.
void SendOp133() {
    Packet request;
    Send(request.Begin(CS_OP_133).WriteWord(0));
}

// The functions for tabs 1, 3, 4 and 5 use the one-text layout of SendChat, and only the message
// type names the tab.
void SendChatTab1(const char* szText) { SendStrings(CS_CHAT_TAB1, {szText}); }

void SendChatTab3(const char* szText) { SendStrings(CS_CHAT_TAB3, {szText}); }

void SendChatTab4(const char* szText) { SendStrings(CS_CHAT_TAB4, {szText}); }

void SendOp145(DWORD dw1, DWORD dw2) { SendDwords(CS_OP_145, dw1, dw2); }

void SendPartyInvite(DWORD dwCharacterID) { SendDword(CS_PARTY_INVITE, dwCharacterID); }

void SendGuildCreate(const char* szName) { SendStrings(CS_GUILD_CREATE, {szName}); }

void SendGuild156() { SendEmpty(CS_GUILD_156); }

void SendFriendAdd(const char* szName) { SendStrings(CS_FRIEND_ADD, {szName}); }

void SendFriendRemove(const char* szName) { SendStrings(CS_FRIEND_REMOVE, {szName}); }

// The layout of SendWhisper, name then text, under another type.
void SendFriendChat(const char* szName, const char* szText) { SendStrings(CS_FRIEND_CHAT, {szName, szText}); }

void SendGuild165(DWORD dwID) { SendDword(CS_GUILD_165, dwID); }

// The word stands behind the double word here and before it in SendOp68, so the two layouts are
// not interchangeable although their field types match.
void SendGuild166(DWORD dwValue, WORD wValue, BYTE btValue) {
    Packet request;
    Send(request.Begin(CS_GUILD_166).WriteDword(dwValue).WriteWord(wValue).WriteByte(btValue));
}

void SendGuildMember(const char* szName) { SendStrings(CS_GUILD_MEMBER, {szName}); }

void SendGuild168() { SendEmpty(CS_GUILD_168); }

void SendOp176() { SendEmpty(CS_OP_176); }

void SendPet183() { SendEmpty(CS_PET_183); }

// Sends the new name alone, whereas the incoming PetRenameMsg also carries an owner id.
void SendPetRename(const char* szName) { SendStrings(CS_PET_RENAME, {szName}); }

void SendDealAccept() { SendEmpty(CS_DEAL_ACCEPT); }

void SendGuildMemberListRequest() { SendEmpty(CS_GUILD_MEMBER_LIST_REQUEST); }

void SendGuild197(DWORD dwID) { SendDword(CS_GUILD_197, dwID); }

void SendGuild198(DWORD dwID) { SendDword(CS_GUILD_198, dwID); }

void SendMyshopOpen() { SendEmpty(CS_MYSHOP_OPEN); }

void SendMyshopTitle(const char* szTitle) { SendStrings(CS_MYSHOP_TITLE, {szTitle}); }

// dw1 leaves first, at byte 4, and dw2 follows at byte 8.
void SendMyshop203(DWORD dw1, DWORD dw2) { SendDwords(CS_MYSHOP_203, dw1, dw2); }

void SendMyshop205(DWORD dwValue) { SendDword(CS_MYSHOP_205, dwValue); }

void SendMyshopBegin() { SendEmpty(CS_MYSHOP_BEGIN); }

void SendMyshopEnd() { SendEmpty(CS_MYSHOP_END); }

void SendPersonalshopOpen(DWORD dwOwnerID) { SendDword(CS_PERSONALSHOP_OPEN, dwOwnerID); }

// dwID must stay the first argument: both are DWORDs, and the order alone tells them apart.
void SendPersonalshop213(DWORD dwID, DWORD dwValue) { SendDwords(CS_PERSONALSHOP_213, dwID, dwValue); }

void SendChatTab5(const char* szText) { SendStrings(CS_CHAT_TAB5, {szText}); }

// The same layout as SendStorage124, one double word, so only the type tells the two requests
// apart.
void SendStorage224(DWORD dwValue) { SendDword(CS_STORAGE_224, dwValue); }

void SendStorage225(DWORD dwValue) { SendDword(CS_STORAGE_225, dwValue); }

void SendPkMode(BYTE btMode) { SendByte(CS_PK_MODE, btMode); }

void SendCastleListRequest() { SendEmpty(CS_CASTLE_LIST_REQUEST); }

void SendWarGuildInfoRequest(DWORD dwValue) { SendDword(CS_WAR_GUILD_INFO_REQUEST, dwValue); }

// A bare type without fields; SendTax234 is the one that carries a value.
void SendTaxRequest() { SendEmpty(CS_TAX_REQUEST); }

void SendTax234(DWORD dwValue) { SendDword(CS_TAX_234, dwValue); }

void SendOp236(DWORD dwValue) { SendDword(CS_OP_236, dwValue); }

void SendOp237(DWORD dwValue) { SendDword(CS_OP_237, dwValue); }

void SendOp238(DWORD dwCharacterID) { SendDword(CS_OP_238, dwCharacterID); }

void SendOp239(DWORD dwCharacterID) { SendDword(CS_OP_239, dwCharacterID); }

void SendCashShopRequest() { SendEmpty(CS_CASH_SHOP_REQUEST); }

void SendOp243(DWORD dwValue) { SendDword(CS_OP_243, dwValue); }

// 12 bytes with the header, dw1 before dw2.
void SendOp255(DWORD dw1, DWORD dw2) { SendDwords(CS_OP_255, dw1, dw2); }

void SendIntegrationCancel() { SendEmpty(CS_INTEGRATION_CANCEL); }

void SendOp258(DWORD dwValue) { SendDword(CS_OP_258, dwValue); }

void SendOp259(DWORD dwValue) { SendDword(CS_OP_259, dwValue); }

// Like the other requests through SendDword, 8 bytes: the header, then the value.
void SendOp263(DWORD dwValue) { SendDword(CS_OP_263, dwValue); }
