/*
 * Reads board entries and character hits field by field in wire order; the board itself goes
 * through ReadCountedList, with WORD as count type and ReadPartyBoardEntry for each row.
 */
#include "net/MessagesPartyBoard.h"

#include "net/MessageList.h"
#include "net/Packet.h"

void ReadPartyBoardEntry(Packet& packet, PartyBoardEntry& m) {
    packet.ReadString(m.szTitle);
    for (DWORD& dwValue : m.adwValue) packet.ReadDword(dwValue);
}

void ReadCharacterHit(Packet& packet, CharacterHitMsg& m) {
    packet.ReadDword(m.dwTargetID).ReadDword(m.dwAttackerID).ReadWord(m.wDamage).ReadByte(m.btHitFlag);
}

void ReadPartyBoard(Packet& packet, PartyBoardMsg& m) {
    ReadCountedList<WORD>(packet, "Party board", ReadPartyBoardEntry, m.vecEntries);
}
