/*
 * Unpacks the clock, the NPC lists and links, the id states and two small value messages. Two of
 * the lists go through ReadCountedList; the links go through VisitNpcLink, which a handler can
 * also call itself to act on each link as it arrives.
 */
#include "net/MessagesNpc.h"

#include "net/MessageList.h"
#include "net/Packet.h"

void ReadClock(Packet& packet, ClockMsg& m) { packet.ReadByte(m.btFirst).ReadByte(m.btSecond).ReadDword(m.dwValue); }

void ReadNpcListEntry(Packet& packet, NpcListEntry& m) { packet.ReadDword(m.dwValue).ReadByte(m.btValue1).ReadByte(m.btValue2).ReadByte(m.btValue3); }

void ReadIdStateEntry(Packet& packet, IdStateEntry& m) { packet.ReadWord(m.wID).ReadByte(m.btState); }

void ReadNpcLinkEntry(Packet& packet, NpcLinkEntry& m) {
    packet.ReadDword(m.dwNpcID).ReadWord(m.wLink1).ReadWord(m.wLink2).ReadByte(m.btLinkByte).ReadByte(m.btFunction);
}

void ReadDwordByte(Packet& packet, DwordByteMsg& m) { packet.ReadDword(m.dwValue).ReadByte(m.btValue); }

void ReadNpcList(Packet& packet, NpcListMsg& m) { ReadCountedList<BYTE>(packet, "NPC list", ReadNpcListEntry, m.vecEntries); }

// The count is a word here, while the NPC list and the links have a byte.
void ReadIdStateList(Packet& packet, IdStateListMsg& m) {
    ReadCountedList<WORD>(packet, "Id state list", ReadIdStateEntry, m.vecEntries);
}

// Links are appended without clearing vecEntries, so the record should come in empty, as
// ReadMessage provides it.
void ReadNpcLink(Packet& packet, NpcLinkMsg& m) {
    VisitNpcLink(packet, [&m](const NpcLinkEntry& entry) { m.vecEntries.push_back(entry); });
}

void ReadOp108(Packet& packet, Op108Msg& m) { packet.ReadWord(m.wValue).ReadDword(m.dwValue); }
