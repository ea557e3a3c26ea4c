// The storage's entries.
#pragma once
#include <vector>

#include "net/Messages.h"

struct StorageEntry {
    WORD wValue;
    DWORD dwItem;
    BYTE btValue;
};
void ReadStorageEntry(Packet& packet, StorageEntry& m);

// SC_STORAGE_LIST and the second storage window's list: the entries, then the gold behind them.
struct StorageListMsg {
    std::vector<StorageEntry> vecEntries;
    DWORD dwGold;
};
void ReadStorageList(Packet& packet, StorageListMsg& m);
void ReadServerStorageList(Packet& packet, StorageListMsg& m);
