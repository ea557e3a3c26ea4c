// The clock, the NPC lists and the id states.
#pragma once
#include <vector>

#include "net/MessageList.h"
#include "net/Messages.h"

struct ClockMsg {
    BYTE btFirst, btSecond;
    DWORD dwValue;
};
void ReadClock(Packet& packet, ClockMsg& m);

struct NpcListEntry {
    DWORD dwValue;
    BYTE btValue1, btValue2, btValue3;
};
void ReadNpcListEntry(Packet& packet, NpcListEntry& m);

struct IdStateEntry {
    WORD wID;
    BYTE btState;
};
void ReadIdStateEntry(Packet& packet, IdStateEntry& m);

struct NpcLinkEntry {
    DWORD dwNpcID;
    WORD wLink1, wLink2;
    BYTE btLinkByte, btFunction;
};
void ReadNpcLinkEntry(Packet& packet, NpcLinkEntry& m);

// The double word and the byte of SC_OP_102, SC_OP_115 and SC_OP_262.
struct DwordByteMsg {
    DWORD dwValue;
    BYTE btValue;
};
void ReadDwordByte(Packet& packet, DwordByteMsg& m);

// SC_NPC_LIST.
using NpcListMsg = ListMsg<NpcListEntry>;
void ReadNpcList(Packet& packet, NpcListMsg& m);

// SC_ID_STATE_LIST.
using IdStateListMsg = ListMsg<IdStateEntry>;
void ReadIdStateList(Packet& packet, IdStateListMsg& m);

// SC_NPC_LINK, each link handed to take as soon as it is read, so that what the handler logs of a link
// stands before the line of a list that stops short; ReadNpcLink keeps them all.
template <class Take>
void VisitNpcLink(Packet& packet, Take&& take) {
    VisitCountedList<BYTE>(packet, "NPC link list", ReadNpcLinkEntry, take);
}
using NpcLinkMsg = ListMsg<NpcLinkEntry>;
void ReadNpcLink(Packet& packet, NpcLinkMsg& m);

// SC_OP_108.
struct Op108Msg {
    WORD wValue;
    DWORD dwValue;
};
void ReadOp108(Packet& packet, Op108Msg& m);
