/*
 * Unpacks what the server tells of other characters: appearing, leaving, moving and being checked.
 * The readers take unused fields as well, because skipping one would shift all that follow it.
 */
#include "net/MessagesCharacter.h"

#include "net/Packet.h"

// The number in an unused field's name is its place in the message, counted from 1: btUnused17 is
// the 17th field, szUnused30 the 30th.
void ReadCharacterAppear(Packet& packet, CharacterAppearMsg& m) {
    packet.ReadDword(m.dwID).ReadString(m.szName).ReadByte(m.btKind).ReadByte(m.btAppearEffect);
    // The inner call reads nX before the outer one reads nY; nesting them the other way would swap
    // the coordinates.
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
