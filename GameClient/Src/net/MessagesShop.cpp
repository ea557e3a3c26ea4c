/*
 * Copies the shop messages out of the packet, where each read moves the position on, so the order
 * of the chained calls is the wire layout. The personal shop list is a counted list whose rows go
 * through ReadPersonalShopEntry.
 */
#include "net/MessagesShop.h"

#include "net/MessageList.h"
#include "net/Packet.h"

void ReadShopName(Packet& packet, ShopNameMsg& m) { packet.ReadString(m.strText); }

void ReadShopValue(Packet& packet, ShopValueMsg& m) { packet.ReadDword(m.dwValue); }

void ReadShopValue2(Packet& packet, ShopValue2Msg& m) { packet.ReadDword(m.dwValue1).ReadDword(m.dwValue2); }

void ReadShopValue3(Packet& packet, ShopValue3Msg& m) {
    packet.ReadDword(m.dwValue1).ReadDword(m.dwValue2).ReadDword(m.dwValue3);
}

void ReadPersonalShopEntry(Packet& packet, PersonalShopEntry& m) {
    // 13 bytes on the wire: three double words, then a byte.
    packet.ReadDword(m.dwValue1).ReadDword(m.dwValue2).ReadDword(m.dwValue3).ReadByte(m.btValue4);
}

void ReadPersonalShopState(Packet& packet, PersonalShopStateMsg& m) {
    packet.ReadDword(m.dwID).ReadByte(m.btOpen).ReadString(m.strTitle);
}

void ReadPersonalShopList(Packet& packet, PersonalShopListMsg& m) {
    ReadCountedList<WORD>(packet, "Personal shop list", ReadPersonalShopEntry, m.vecEntries);
}
