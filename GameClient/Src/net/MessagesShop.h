// The own shop and other characters' shops.
#pragma once
#include <string>
#include <vector>

#include "net/Messages.h"

struct ShopNameMsg {
    std::string strText;
};

struct ShopValueMsg {
    DWORD dwValue;
};
void ReadShopValue(Packet& packet, ShopValueMsg& m);

struct ShopValue2Msg {
    DWORD dwValue1, dwValue2;
};
void ReadShopValue2(Packet& packet, ShopValue2Msg& m);

struct ShopValue3Msg {
    DWORD dwValue1, dwValue2, dwValue3;
};
void ReadShopValue3(Packet& packet, ShopValue3Msg& m);

struct PersonalShopEntry {
    DWORD dwValue1, dwValue2, dwValue3;
    BYTE btValue4;
};
void ReadPersonalShopEntry(Packet& packet, PersonalShopEntry& m);

struct PersonalShopStateMsg {
    DWORD dwID;
    BYTE btOpen;  // nonzero: open
    std::string strTitle;
};
void ReadPersonalShopState(Packet& packet, PersonalShopStateMsg& m);

// Names and titles keep at most 255 bytes; the character cuts a title to its own room.
void ReadShopName(Packet& packet, ShopNameMsg& m);

// SC_PERSONALSHOP_LIST.
using PersonalShopListMsg = ListMsg<PersonalShopEntry>;
void ReadPersonalShopList(Packet& packet, PersonalShopListMsg& m);
