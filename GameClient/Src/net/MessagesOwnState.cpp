/*
 * Unpacks the own character's weight, as signed numbers, and its dwCha value.
 */
#include "net/MessagesOwnState.h"

#include "net/Packet.h"

void ReadWeight(Packet& packet, WeightMsg& m) {
    ReadSigned(ReadSigned(packet, m.nCurrWeight), m.nMaxWeight);
}

void ReadCha(Packet& packet, ChaMsg& m) { packet.ReadDword(m.dwCha); }
