/*
 * Unpacks the cash shop messages; the shop list is two counted lists back to back, each filled by
 * handing a one-entry reader to ReadCountedList.
 */
#include "net/MessagesCash.h"

#include "net/MessageList.h"
#include "net/Packet.h"

void ReadCashEntry(Packet& packet, DWORD& dwValue) { packet.ReadDword(dwValue); }

void ReadCashItem(Packet& packet, CashItem& m) {
    packet.ReadDword(m.dwValue1).ReadDword(m.dwValue2).ReadDword(m.dwValue3);
}

void ReadCash242(Packet& packet, Cash242Msg& m) { packet.ReadDword(m.dwValue); }

void ReadOp246(Packet& packet, Op246Msg& m) { packet.ReadDword(m.dwValue1).ReadDword(m.dwValue2); }

// Each count is a word, so neither list can name more than 65535 entries.
void ReadCashShopList(Packet& packet, CashShopListMsg& m) {
    // The items' count follows also a list that stopped short.
    ReadCountedList<WORD>(packet, "Cash shop entries", ReadCashEntry, m.vecEntries);
    ReadCountedList<WORD>(packet, "Cash shop items", ReadCashItem, m.vecItems);
}
