/*
 * Each reader copies its fields out of the packet in wire order, so the order of the calls is the
 * message layout and must not change.
 */
#include "net/MessagesParty.h"

#include "net/Packet.h"

void ReadPartyMemberJoin(Packet& packet, PartyMemberJoinMsg& m) {
    packet.ReadDword(m.dwID).ReadString(m.strName);
    for (DWORD& dwValue : m.adwValue) packet.ReadDword(dwValue);
}

void ReadPartyMemberStats(Packet& packet, PartyMemberStatsMsg& m) {
    for (DWORD& dwValue : m.adwValue) packet.ReadDword(dwValue);
}

void ReadPartyMemberStats2(Packet& packet, PartyMemberStats2Msg& m) {
    packet.ReadDword(m.dwValue1).ReadWord(m.wValue).ReadDword(m.dwValue2).ReadDword(m.dwValue3);
}
