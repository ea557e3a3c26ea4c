// The storage's entries.
#pragma once
#include "net/Messages.h"

struct StorageEntry {
    WORD wValue;
    DWORD dwItem;
    BYTE btValue;
};
void ReadStorageEntry(Packet& packet, StorageEntry& m);
