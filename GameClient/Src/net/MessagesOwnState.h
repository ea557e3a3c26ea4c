// The own character's weight and states.
#pragma once
#include "net/Messages.h"

struct WeightMsg {
    int nCurrWeight, nMaxWeight;
};
void ReadWeight(Packet& packet, WeightMsg& m);

// SC_CINFO_CHA: the own character's value of the character window's TXT_CINFO_CHA.
struct ChaMsg {
    DWORD dwCha;
};
void ReadCha(Packet& packet, ChaMsg& m);
