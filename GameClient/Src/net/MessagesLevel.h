// The own character's class levels, experience, total level, hit points and mana, and anyone's level-up.
#pragma once
#include "net/Messages.h"

// SC_CLASS_LEVEL_UP: one experience maximum for every class.
struct ClassLevelUpMsg {
    BYTE btClass;
    WORD wLevel;
    DWORD dwExpMax;
    DWORD dwExp;
};
void ReadClassLevelUp(Packet& packet, ClassLevelUpMsg& m);

// SC_CLASS_EXP (a signed gain) and SC_CLASS_EXP_SET (the experience itself).
struct ClassValueMsg {
    BYTE btClass;
    DWORD dwValue;
};
void ReadClassValue(Packet& packet, ClassValueMsg& m);

// SC_TOTAL_LEVEL.
struct TotalLevelMsg {
    DWORD dwTotal;
    DWORD dwBar, dwBarMax;
};
void ReadTotalLevel(Packet& packet, TotalLevelMsg& m);

// SC_LEVEL_UP_EFFECT: the character that rose a level.
struct LevelUpEffectMsg {
    DWORD dwID;
};
void ReadLevelUpEffect(Packet& packet, LevelUpEffectMsg& m);

// SC_HP: the own hit points.
struct HpMsg {
    DWORD dwHP;
};
void ReadHp(Packet& packet, HpMsg& m);

// SC_MP: the own mana.
struct MpMsg {
    DWORD dwMP;
};
void ReadMp(Packet& packet, MpMsg& m);

// SC_MAX_HP_MP.
struct MaxHpMpMsg {
    DWORD dwMaxHP, dwMaxMP;
};
void ReadMaxHpMp(Packet& packet, MaxHpMpMsg& m);

// SC_TYPE_VALUE: one of the three type values.
struct TypeValueMsg {
    BYTE btType;
    WORD wValue;
};
void ReadTypeValue(Packet& packet, TypeValueMsg& m);
