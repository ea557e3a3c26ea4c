// Party members and their values.
#pragma once
#include <string>

#include "net/Messages.h"

struct PartyMemberJoinMsg {
    DWORD dwID;
    std::string strName;
    DWORD adwValue[4];
};
void ReadPartyMemberJoin(Packet& packet, PartyMemberJoinMsg& m);

struct PartyMemberStatsMsg {
    DWORD adwValue[5];
};
void ReadPartyMemberStats(Packet& packet, PartyMemberStatsMsg& m);

// On the wire the word stands directly between dwValue1 and dwValue2, 14 bytes in all; the struct
// may be padded, so one block copy could not fill it.
struct PartyMemberStats2Msg {
    DWORD dwValue1;
    WORD wValue;
    DWORD dwValue2, dwValue3;
};
void ReadPartyMemberStats2(Packet& packet, PartyMemberStats2Msg& m);
