/*
 * Both storage messages share one layout and one helper, and differ only in the list name given
 * for the log.
 */
#include "net/MessagesStorage.h"

#include "net/MessageList.h"
#include "net/Packet.h"

void ReadStorageEntry(Packet& packet, StorageEntry& m) { packet.ReadWord(m.wValue).ReadDword(m.dwItem).ReadByte(m.btValue); }

namespace {

// Both lists, told apart in the log by their names.
void ReadNamedStorageList(Packet& packet, const char* szList, StorageListMsg& m) {
    ReadCountedList<WORD>(packet, szList, ReadStorageEntry, m.vecEntries);
    // Must follow the list, because the place of the gold in the message depends on how many
    // entries stand before it.
    packet.ReadDword(m.dwGold);
}

}  // namespace

void ReadStorageList(Packet& packet, StorageListMsg& m) { ReadNamedStorageList(packet, "Storage list", m); }

void ReadServerStorageList(Packet& packet, StorageListMsg& m) { ReadNamedStorageList(packet, "Server storage list", m); }
