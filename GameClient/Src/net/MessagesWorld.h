// The zone the own character enters.
#pragma once
#include "net/Messages.h"

// SC_ENTER_WORLD: the zone to load, the own character's cell and layer in it, and the zone's castle war.
struct EnterWorldMsg {
    WORD wMapID;
    int nX, nY;
    BYTE btLayer;
    BYTE btMapKind;  // 0 and 1 outdoor, 2 and above indoor
    BYTE btWarCastle;
    DWORD dwWarGuild2;
    DWORD dwWarGuild1;
};
void ReadEnterWorld(Packet& packet, EnterWorldMsg& m);

// SC_IGNORED_118: fields nothing uses. SC_IGNORED_70 is a ByteMsg.
struct Ignored118Msg {
    WORD wSkipped;
    BYTE btSkipped;
};
void ReadIgnored118(Packet& packet, Ignored118Msg& m);
