/*
 * Unpacks the messages on monsters in view, each starting with the monster's 16-bit id.
 */
#include "net/MessagesMonster.h"

#include "net/Packet.h"

void ReadMonsterAppear(Packet& packet, MonsterAppearMsg& m) {
    packet.ReadWord(m.wID).ReadWord(m.wType);
    // ReadSigned hands the packet back, so the speeds chain on after nY; a speed byte of 25 means
    // 2.5 units per second.
    ReadSigned(ReadSigned(packet, m.nX), m.nY).ReadByte(m.btSpeed).ReadByte(m.btBattleSpeed).ReadByte(m.btBattle);
    packet.ReadDword(m.dwHP).ReadDword(m.dwMaxHP).ReadByte(m.btUnused);
}

void ReadMonsterId(Packet& packet, MonsterIdMsg& m) { packet.ReadWord(m.wID); }

void ReadMonsterMove(Packet& packet, MonsterMoveMsg& m) {
    packet.ReadWord(m.wID);
    ReadSigned(ReadSigned(packet, m.nX), m.nY);
}

void ReadMonsterBattle(Packet& packet, MonsterBattleMsg& m) { packet.ReadWord(m.wID).ReadByte(m.btBattle); }
