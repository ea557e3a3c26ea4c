/*
 * Reads the trade messages field by field; the chained calls give the wire order and must not be
 * rearranged.
 */
#include "net/MessagesTrade.h"

#include "net/Packet.h"

void ReadDealRequest(Packet& packet, DealRequestMsg& m) { packet.ReadDword(m.dwRequester).ReadDword(m.dwTarget); }

void ReadDealItem(Packet& packet, DealItemMsg& m) {
    packet.ReadDword(m.dwSide).ReadDword(m.dwItem).ReadWord(m.wValue).ReadByte(m.btValue1).ReadByte(m.btValue2);
}

void ReadDealValue(Packet& packet, DealValueMsg& m) { packet.ReadDword(m.dwSide).ReadDword(m.dwValue); }
