// The cash shop's content and the two values only the GUI reads.
#pragma once
#include <vector>

#include "net/Messages.h"

struct CashItem {
    DWORD dwValue1, dwValue2, dwValue3;
};
void ReadCashItem(Packet& packet, CashItem& m);

struct Cash242Msg {
    DWORD dwValue;
};
void ReadCash242(Packet& packet, Cash242Msg& m);

struct Op246Msg {
    DWORD dwValue1, dwValue2;
};
void ReadOp246(Packet& packet, Op246Msg& m);

void ReadCashEntry(Packet& packet, DWORD& dwValue);

// SC_CASH_SHOP_LIST: the entries, then the items behind their own count.
struct CashShopListMsg {
    std::vector<DWORD> vecEntries;
    std::vector<CashItem> vecItems;
};
void ReadCashShopList(Packet& packet, CashShopListMsg& m);
