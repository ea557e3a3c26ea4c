/*
 * Unpacks the own character's levels, experience, hit points and mana, and the level-up effect,
 * one fixed record per message.
 */
#include "net/MessagesLevel.h"

#include "net/Packet.h"

// The maximum comes before the current experience, the reverse of ReadCharacterInfo.
void ReadClassLevelUp(Packet& packet, ClassLevelUpMsg& m) {
    packet.ReadByte(m.btClass).ReadWord(m.wLevel).ReadDword(m.dwExpMax).ReadDword(m.dwExp);
}

// The value is kept as raw bits: a gain of -1 is stored as 0xFFFFFFFF, and its user must read it
// as signed.
void ReadClassValue(Packet& packet, ClassValueMsg& m) { packet.ReadByte(m.btClass).ReadDword(m.dwValue); }

void ReadTotalLevel(Packet& packet, TotalLevelMsg& m) {
    packet.ReadDword(m.dwTotal).ReadDword(m.dwBar).ReadDword(m.dwBarMax);
}

void ReadLevelUpEffect(Packet& packet, LevelUpEffectMsg& m) { packet.ReadDword(m.dwID); }

void ReadHp(Packet& packet, HpMsg& m) { packet.ReadDword(m.dwHP); }

void ReadMp(Packet& packet, MpMsg& m) { packet.ReadDword(m.dwMP); }

void ReadMaxHpMp(Packet& packet, MaxHpMpMsg& m) { packet.ReadDword(m.dwMaxHP).ReadDword(m.dwMaxMP); }

void ReadTypeValue(Packet& packet, TypeValueMsg& m) { packet.ReadByte(m.btType).ReadWord(m.wValue); }
