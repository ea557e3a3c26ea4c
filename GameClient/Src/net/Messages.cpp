#include "net/Messages.h"

#include "net/Packet.h"
#include "net/Protocol.h"

void ReadLoginResult(Packet& packet, LoginResultMsg& m) {
    packet.ReadByte(m.btResult);
    if (m.btResult == LOGIN_SUCCESS) packet.ReadString(m.szSession1).ReadString(m.szSession2);
}

void ReadResult(Packet& packet, ResultMsg& m) { packet.ReadByte(m.btResult); }

void ReadCharacterInfo(Packet& packet, CharacterInfoMsg& m) {
    packet.ReadString(m.szName).ReadByte(m.btKind).ReadDword(m.dwID).ReadDword(m.dwHP).ReadDword(m.dwMaxHP);
    packet.ReadDword(m.dwMP).ReadDword(m.dwMaxMP);
    for (WORD& w : m.awTypeValue) packet.ReadWord(w);
    for (WORD& w : m.awClassLevel) packet.ReadWord(w);
    for (DWORD& d : m.adwExp) packet.ReadDword(d);
    for (DWORD& d : m.adwExpMax) packet.ReadDword(d);
    packet.ReadDword(m.dwInfo1).ReadWord(m.wVehicle).ReadByte(m.btSpeed).ReadDword(m.dwCha);
    packet.ReadByte(m.btJob).ReadDword(m.dwGuildID).ReadDword(m.dwInfo2);
}

void ReadCharacterListEntry(Packet& packet, CharacterListEntry& m) {
    packet.ReadString(m.szName);
    packet.ReadDword(m.dwA).ReadDword(m.dwB).ReadDword(m.dwC).ReadDword(m.dwD);
    packet.ReadByte(m.btValue1);
    for (WORD& w : m.awLook) packet.ReadWord(w);
    packet.ReadByte(m.btValue2).ReadByte(m.btSlot);
}

void ReadText(Packet& packet, TextMsg& m) { packet.ReadString(m.szText); }

namespace {
// A signed D field.
Packet& ReadSigned(Packet& packet, int& value) {
    DWORD d = 0;
    packet.ReadDword(d);
    value = static_cast<int>(d);
    return packet;
}
}  // namespace

void ReadCharacterAppear(Packet& packet, CharacterAppearMsg& m) {
    packet.ReadDword(m.dwID).ReadString(m.szName).ReadByte(m.btKind).ReadByte(m.btAppearEffect);
    ReadSigned(ReadSigned(packet, m.nX), m.nY);
    packet.ReadWord(m.wLook).ReadWord(m.wFace).ReadWord(m.wRangeWeapon).ReadWord(m.wCloseWeapon);
    packet.ReadWord(m.wPart1).ReadWord(m.wHelmet).ReadWord(m.wUpper).ReadWord(m.wPart2);
    packet.ReadWord(m.wShield).ReadWord(m.wPart0).ReadByte(m.btUnused17).ReadByte(m.btLayer);
    packet.ReadWord(m.wWeapon).ReadWord(m.wVehicle).ReadByte(m.btSpeed).ReadByte(m.btUnused22);
    packet.ReadString(m.szGuild).ReadWord(m.wGuildValue).ReadByte(m.btGhost).ReadByte(m.btUnused26);
    packet.ReadByte(m.btHoldMotion);
    ReadSigned(ReadSigned(packet, m.nPointX), m.nPointY);
    packet.ReadString(m.szUnused30).ReadByte(m.btListValue).ReadDword(m.dwListValue);
    packet.ReadByte(m.btGuildRank).ReadByte(m.btShopTitle).ReadString(m.szShopTitle).ReadDword(m.dwGuildID);
    packet.ReadByte(m.btRed).ReadByte(m.btGreen).ReadByte(m.btBlue);
}

void ReadCharacterDisappear(Packet& packet, CharacterDisappearMsg& m) {
    packet.ReadDword(m.dwID).ReadByte(m.btLeaveEffect);
}

void ReadCharacterMove(Packet& packet, CharacterMoveMsg& m) {
    packet.ReadDword(m.dwID);
    ReadSigned(ReadSigned(packet, m.nX), m.nY).ReadByte(m.btLayer);
}

void ReadCharacterCheck(Packet& packet, CharacterCheckMsg& m) { packet.ReadDword(m.dwID).ReadByte(m.btUnused); }

void ReadCharacterId(Packet& packet, CharacterIdMsg& m) { packet.ReadDword(m.dwID); }

void ReadEnterWorld(Packet& packet, EnterWorldMsg& m) {
    packet.ReadWord(m.wMapID);
    ReadSigned(ReadSigned(packet, m.nX), m.nY).ReadByte(m.btLayer).ReadByte(m.btMapKind);
    packet.ReadByte(m.btWarCastle).ReadDword(m.dwWarGuild2).ReadDword(m.dwWarGuild1);
}

void ReadMonsterAppear(Packet& packet, MonsterAppearMsg& m) {
    packet.ReadWord(m.wID).ReadWord(m.wType);
    ReadSigned(ReadSigned(packet, m.nX), m.nY).ReadByte(m.btSpeed).ReadByte(m.btBattleSpeed).ReadByte(m.btBattle);
    packet.ReadDword(m.dwHP).ReadDword(m.dwMaxHP).ReadByte(m.btUnused);
}

void ReadMonsterId(Packet& packet, MonsterIdMsg& m) { packet.ReadWord(m.wID); }

void ReadMonsterMove(Packet& packet, MonsterMoveMsg& m) {
    packet.ReadWord(m.wID);
    ReadSigned(ReadSigned(packet, m.nX), m.nY);
}

void ReadMonsterBattle(Packet& packet, MonsterBattleMsg& m) { packet.ReadWord(m.wID).ReadByte(m.btBattle); }

void ReadMonsterAppear2(Packet& packet, MonsterAppear2Msg& m) {
    packet.ReadWord(m.wID).ReadWord(m.wType);
    ReadSigned(ReadSigned(ReadSigned(packet, m.nX), m.nY), m.nFacing).ReadDword(m.dwHP).ReadDword(m.dwMaxHP);
}

namespace {
template <size_t N>
void ReadValueTextPairs(Packet& packet, ValueTextPair (&pairs)[N]) {
    for (ValueTextPair& pair : pairs) packet.ReadDword(pair.dwValue).ReadString(pair.szText);
}
}  // namespace

void ReadEntitySpeech(Packet& packet, EntitySpeechMsg& m) { ReadValueTextPairs(packet, m.aPair); }

void ReadIgnored222(Packet& packet, Ignored222Msg& m) { ReadValueTextPairs(packet, m.aPair); }
