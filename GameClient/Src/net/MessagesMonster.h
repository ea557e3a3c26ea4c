// The monsters in view: appear, disappear, move and their motion group.
#pragma once
#include "net/Messages.h"

// Monster ids are 16-bit; the signed fields are whole ground units.

// SC_MONSTER_APPEAR: the last byte is not used.
struct MonsterAppearMsg {
    WORD wID;
    WORD wType;
    int nX, nY;
    BYTE btSpeed, btBattleSpeed;  // tenths of a unit per second
    BYTE btBattle;                // nonzero: the battle motion group
    DWORD dwHP, dwMaxHP;
    BYTE btUnused;
};
void ReadMonsterAppear(Packet& packet, MonsterAppearMsg& m);

// SC_MONSTER_DISAPPEAR.
struct MonsterIdMsg {
    WORD wID;
};
void ReadMonsterId(Packet& packet, MonsterIdMsg& m);

// SC_MONSTER_MOVE: the cell to walk to.
struct MonsterMoveMsg {
    WORD wID;
    int nX, nY;
};
void ReadMonsterMove(Packet& packet, MonsterMoveMsg& m);

// SC_MONSTER_BATTLE: 0 the normal motion group, any other value the battle one.
struct MonsterBattleMsg {
    WORD wID;
    BYTE btBattle;
};
void ReadMonsterBattle(Packet& packet, MonsterBattleMsg& m);
