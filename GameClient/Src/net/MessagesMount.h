// Mounts.
#pragma once
#include "net/Messages.h"

// The same widths as dwID, wVehicle and btSpeed in CharacterAppearMsg.
struct MountMsg {
    DWORD dwID;
    WORD wKind;
    BYTE btSpeed;
};
void ReadMount(Packet& packet, MountMsg& m);
