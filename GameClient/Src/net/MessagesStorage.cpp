#include "net/MessagesStorage.h"

#include "net/MessageList.h"
#include "net/Packet.h"

void ReadStorageEntry(Packet& packet, StorageEntry& m) { packet.ReadWord(m.wValue).ReadDword(m.dwItem).ReadByte(m.btValue); }

void ReadStorageList(Packet& packet, const char* szList, StorageListMsg& m) {
    ReadCountedList<WORD>(packet, szList, ReadStorageEntry, m.vecEntries);
    packet.ReadDword(m.dwGold);
}

void ReadStorageList(Packet& packet, StorageListMsg& m) { ReadStorageList(packet, "Storage list", m); }

void ReadServerStorageList(Packet& packet, StorageListMsg& m) { ReadStorageList(packet, "Server storage list", m); }
