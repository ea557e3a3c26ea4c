// The party board and the hits between characters.
#pragma once
#include <vector>

#include "net/Messages.h"

constexpr size_t PARTY_TEXT_SIZE = 128;  // a board title and the invitation text, terminator included

struct PartyBoardEntry {
    char szTitle[PARTY_TEXT_SIZE];
    DWORD adwValue[5];
};
void ReadPartyBoardEntry(Packet& packet, PartyBoardEntry& m);

struct CharacterHitMsg {
    DWORD dwTargetID, dwAttackerID;
    WORD wDamage;
    BYTE btHitFlag;
};
void ReadCharacterHit(Packet& packet, CharacterHitMsg& m);

// SC_PARTY_BOARD.
using PartyBoardMsg = ListMsg<PartyBoardEntry>;
void ReadPartyBoard(Packet& packet, PartyBoardMsg& m);
