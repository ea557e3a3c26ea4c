/*
 * Unpacks hit points, hits and attacks; monster ids take a word here, character ids a double word.
 */
#include "net/MessagesCombat.h"

#include "net/Packet.h"

void ReadMonsterHp(Packet& packet, MonsterHpMsg& m) { packet.ReadWord(m.wID).ReadDword(m.dwHP).ReadDword(m.dwMaxHP); }

// The monster comes first although the character strikes, as in ReadMonsterHitCharacter.
void ReadCharacterHitMonster(Packet& packet, CharacterHitMonsterMsg& m) {
    packet.ReadWord(m.wMonsterID).ReadDword(m.dwCharacterID).ReadWord(m.wDamage).ReadByte(m.btCritical);
}

void ReadMonsterHitCharacter(Packet& packet, MonsterHitCharacterMsg& m) {
    packet.ReadWord(m.wMonsterID).ReadDword(m.dwCharacterID).ReadWord(m.wDamage).ReadByte(m.btCritical);
    packet.ReadWord(m.wUnused1).ReadWord(m.wUnused2).ReadDword(m.dwAttackTime);
}

// The target precedes the attacker, and dwTargetID can be told as character or monster only by
// btTargetKind.
void ReadCharacterAttack(Packet& packet, CharacterAttackMsg& m) {
    packet.ReadDword(m.dwTargetID).ReadDword(m.dwAttackerID).ReadWord(m.wUnused).ReadByte(m.btTargetKind);
    packet.ReadDword(m.dwAttackTime);
}
