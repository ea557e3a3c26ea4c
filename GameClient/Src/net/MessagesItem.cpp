/*
 * Unpacks items on the ground, in the inventory and worn. Inventory items share one record, though
 * the item type is a double word in a single add and a word in lists, so the two readers can't
 * stand in for each other. Lists are built from the one-entry readers.
 */
#include "net/MessagesItem.h"

#include "net/MessageList.h"
#include "net/Packet.h"

namespace {

// Shared by both inventory item readers, as these four bytes follow the type in either form.
void ReadValueBytes(Packet& packet, InventoryEntry& e) {
    for (BYTE& b : e.abValue) packet.ReadByte(b);
}

}  // namespace

void ReadGroundItemAppear(Packet& packet, GroundItemAppearMsg& m) {
    packet.ReadDword(m.dwID).ReadWord(m.wType).ReadDword(m.dwX).ReadDword(m.dwY).ReadDword(m.dwZ).ReadWord(m.wValue);
}

void ReadItemId(Packet& packet, ItemIdMsg& m) { packet.ReadDword(m.dwID); }

void ReadItemAdd(Packet& packet, InventoryEntry& e) {
    packet.ReadDword(e.dwUid).ReadDword(e.dwType);
    ReadValueBytes(packet, e);
}

// The type is read into a local word and widened, since ReadWord can't fill the double word dwType
// directly.
void ReadInventoryEntry(Packet& packet, InventoryEntry& e) {
    WORD wType = 0;
    packet.ReadDword(e.dwUid).ReadWord(wType);
    e.dwType = wType;
    ReadValueBytes(packet, e);
}

void ReadWornEntry(Packet& packet, WornEntry& e) { packet.ReadDword(e.dwUid).ReadWord(e.wType); }

void ReadCharacterWeapon(Packet& packet, CharacterWeaponMsg& m) { packet.ReadDword(m.dwID).ReadWord(m.wItem); }

void ReadCharacterEquip(Packet& packet, CharacterEquipMsg& m) {
    packet.ReadDword(m.dwID).ReadWord(m.wType).ReadByte(m.btOn);
}

// With a count of 5 and only 3 items read, it returns before the worn count and vecWorn stays as
// it was.
void ReadInventoryList(Packet& packet, InventoryListMsg& m) {
    WORD wCount = 0;
    packet.ReadWord(wCount);
    // A list that stopped short leaves no worn items behind it.
    if (ReadEntries(packet, wCount, "Inventory list", ReadInventoryEntry, m.vecItems) < wCount) return;
    BYTE btWorn = 0;
    packet.ReadByte(btWorn);
    ReadEntries(packet, btWorn, "Worn item list", ReadWornEntry, m.vecWorn);
}

void ReadEquipmentList(Packet& packet, std::vector<WornEntry>& out) {
    ReadCountedList<BYTE>(packet, "Equipment list", ReadWornEntry, out);
}

void ReadItemRemoveList(Packet& packet, std::vector<ItemIdMsg>& out) {
    DWORD dwCount = 0;
    packet.ReadDword(dwCount);
    // The cast makes 0xFFFFFFFF a count of -1, which names no entry, instead of over four billion.
    ReadEntries(packet, static_cast<int>(dwCount), "Item removal list", ReadItemId, out);
}

void ReadItemList(Packet& packet, std::vector<InventoryEntry>& out) {
    ReadCountedList<WORD>(packet, "Item list", ReadInventoryEntry, out);
}
