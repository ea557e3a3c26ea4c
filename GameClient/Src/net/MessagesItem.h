// Items on the ground, the own inventory, and what characters wear and hold.
#pragma once
#include <vector>

#include "net/Messages.h"

struct GroundItemAppearMsg {
    DWORD dwID;
    WORD wType;
    DWORD dwX, dwY, dwZ;
    WORD wValue;
};
void ReadGroundItemAppear(Packet& packet, GroundItemAppearMsg& m);

struct ItemIdMsg {
    DWORD dwID;
};
void ReadItemId(Packet& packet, ItemIdMsg& m);

// An inventory item: the four bytes behind the type are the GUI's, in message order.
struct InventoryEntry {
    DWORD dwUid;
    DWORD dwType;
    BYTE abValue[4];
};
void ReadItemList(Packet& packet, std::vector<InventoryEntry>& out);

struct WornEntry {
    DWORD dwUid;
    WORD wType;
};
void ReadWornEntry(Packet& packet, WornEntry& e);
void ReadEquipmentList(Packet& packet, std::vector<WornEntry>& out);

struct CharacterWeaponMsg {
    DWORD dwID;
    WORD wItem;
};
void ReadCharacterWeapon(Packet& packet, CharacterWeaponMsg& m);

struct CharacterEquipMsg {
    DWORD dwID;
    WORD wType;
    BYTE btOn;
};
void ReadCharacterEquip(Packet& packet, CharacterEquipMsg& m);

struct InventoryListMsg {
    std::vector<InventoryEntry> vecItems;
    std::vector<WornEntry> vecWorn;
};
void ReadInventoryList(Packet& packet, InventoryListMsg& m);

// SC_ITEM_ADD carries the type as a D.
void ReadItemAdd(Packet& packet, InventoryEntry& e);

// The list entries carry it as a W.
void ReadInventoryEntry(Packet& packet, InventoryEntry& e);

// A D count that is signed: 0 and below name no entry.
void ReadItemRemoveList(Packet& packet, std::vector<ItemIdMsg>& out);
