// Attacks, hits and hit points as the server settles them.
#pragma once
#include "net/Messages.h"

// SC_MONSTER_HP.
struct MonsterHpMsg {
    WORD wID;
    DWORD dwHP, dwMaxHP;
};
void ReadMonsterHp(Packet& packet, MonsterHpMsg& m);

// SC_CHARACTER_HIT_MONSTER.
struct CharacterHitMonsterMsg {
    WORD wMonsterID;
    DWORD dwCharacterID;
    WORD wDamage;
    BYTE btCritical;
};
void ReadCharacterHitMonster(Packet& packet, CharacterHitMonsterMsg& m);

// SC_MONSTER_HIT_CHARACTER: two words the client has no use for.
struct MonsterHitCharacterMsg {
    WORD wMonsterID;
    DWORD dwCharacterID;
    WORD wDamage;
    BYTE btCritical;
    WORD wUnused1, wUnused2;
    DWORD dwAttackTime;  // milliseconds
};
void ReadMonsterHitCharacter(Packet& packet, MonsterHitCharacterMsg& m);

// SC_CHARACTER_ATTACK: one word the client has no use for.
struct CharacterAttackMsg {
    DWORD dwTargetID;
    DWORD dwAttackerID;
    WORD wUnused;
    BYTE btTargetKind;   // 0 character, 1 monster
    DWORD dwAttackTime;  // milliseconds
};
void ReadCharacterAttack(Packet& packet, CharacterAttackMsg& m);
