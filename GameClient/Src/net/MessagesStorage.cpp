#include "net/MessagesStorage.h"

#include "net/Packet.h"

void ReadStorageEntry(Packet& packet, StorageEntry& m) { packet.ReadWord(m.wValue).ReadDword(m.dwItem).ReadByte(m.btValue); }
