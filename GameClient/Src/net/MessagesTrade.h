// Trades between characters.
#pragma once
#include "net/Messages.h"

struct DealRequestMsg {
    DWORD dwRequester;
    DWORD dwTarget;
};
void ReadDealRequest(Packet& packet, DealRequestMsg& m);

struct DealItemMsg {
    DWORD dwSide;  // the character that offers
    DWORD dwItem;
    WORD wValue;
    BYTE btValue1, btValue2;
};
void ReadDealItem(Packet& packet, DealItemMsg& m);

// SC_DEAL_81 and SC_DEAL_83.
struct DealValueMsg {
    DWORD dwSide;
    DWORD dwValue;
};
void ReadDealValue(Packet& packet, DealValueMsg& m);
