// Items on the ground of the World, the own inventory held by the GUI, and what characters wear and hold.
// The World dresses the characters; the GUI knows the own items by uid and gives their types.
#include <vector>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "app/ErrLog.h"
#include "app/Global.h"
#include "creatures/Creature.h"
#include "game/Game.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

struct GroundItemAppearMsg {
    DWORD dwID;
    WORD wType;
    DWORD dwX, dwY, dwZ;
    WORD wValue;
};

struct ItemIdMsg {
    DWORD dwID;
};

// An inventory item: the four bytes behind the type are the GUI's, in message order.
struct InventoryEntry {
    DWORD dwUid;
    DWORD dwType;
    BYTE abValue[4];
};

struct WornEntry {
    DWORD dwUid;
    WORD wType;
};

struct CharacterWeaponMsg {
    DWORD dwID;
    WORD wItem;
};

struct CharacterEquipMsg {
    DWORD dwID;
    WORD wType;
    BYTE btOn;
};

struct InventoryListMsg {
    std::vector<InventoryEntry> vecItems;
    std::vector<WornEntry> vecWorn;
};

void ReadGroundItemAppear(Packet& packet, GroundItemAppearMsg& m) {
    packet.ReadDword(m.dwID).ReadWord(m.wType).ReadDword(m.dwX).ReadDword(m.dwY).ReadDword(m.dwZ).ReadWord(m.wValue);
}

void ReadItemId(Packet& packet, ItemIdMsg& m) { packet.ReadDword(m.dwID); }

void ReadValueBytes(Packet& packet, InventoryEntry& e) {
    for (BYTE& b : e.abValue) packet.ReadByte(b);
}

// SC_ITEM_ADD carries the type as a D.
void ReadItemAdd(Packet& packet, InventoryEntry& e) {
    packet.ReadDword(e.dwUid).ReadDword(e.dwType);
    ReadValueBytes(packet, e);
}

// The list entries carry it as a W.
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

// The lists' entries, in message order.
template <class Entry>
long long ReadEntries(Packet& packet, long long llCount, void (*read)(Packet&, Entry&), std::vector<Entry>& out,
                      const char* szList) {
    return packet.ReadList(llCount, szList, read, [&out](const Entry& e) { out.push_back(e); });
}

void ReadInventoryList(Packet& packet, InventoryListMsg& m) {
    WORD wCount = 0;
    packet.ReadWord(wCount);
    // A list that stopped short leaves no worn items behind it.
    if (ReadEntries(packet, wCount, ReadInventoryEntry, m.vecItems, "Inventory list") < wCount) return;
    BYTE btWorn = 0;
    packet.ReadByte(btWorn);
    ReadEntries(packet, btWorn, ReadWornEntry, m.vecWorn, "Worn item list");
}

void ReadEquipmentList(Packet& packet, std::vector<WornEntry>& out) {
    BYTE btCount = 0;
    packet.ReadByte(btCount);
    ReadEntries(packet, btCount, ReadWornEntry, out, "Equipment list");
}

// A D count that is signed: 0 and below name no entry.
void ReadItemRemoveList(Packet& packet, std::vector<ItemIdMsg>& out) {
    DWORD dwCount = 0;
    packet.ReadDword(dwCount);
    ReadEntries(packet, static_cast<int>(dwCount), ReadItemId, out, "Item removal list");
}

void ReadItemList(Packet& packet, std::vector<InventoryEntry>& out) {
    WORD wCount = 0;
    packet.ReadWord(wCount);
    ReadEntries(packet, wCount, ReadInventoryEntry, out, "Item list");
}

// The pick goes before the item it names, so it never outlives it.
void ForgetPickedItem(DWORD dwID) {
    if (g_pPickItem && g_pPickItem->GetId() == dwID) g_pPickItem = nullptr;
}

// The lists' worn items: marked in the GUI, and the own character dressed with the types the list gives
// (the GUI's answer is not used).
void WearOwnItems(const std::vector<WornEntry>& vecWorn, World* pWorld, DWORD dwPlayer) {
    for (const WornEntry& e : vecWorn) {
        g_pGUI->EquipItem(e.dwUid, e.wType);
        if (pWorld) pWorld->SetEquipment(dwPlayer, e.wType, 1);
    }
}

}  // namespace

void CGame::OnGroundItemAppear() {
    LOG_ASSERT(m_pWorld);
    GroundItemAppearMsg m{};
    ReadGroundItemAppear(m_Packet, m);
    if (!m_pWorld) return;
    // An item announced again is made anew; a pick on the old one goes with it.
    if (m_pWorld->FindGroundItem(m.dwID)) {
        ForgetPickedItem(m.dwID);
        m_pWorld->RemoveGroundItem(m.dwID);
    }
    m_pWorld->AddGroundItem(m.dwID, m.wType, static_cast<int>(m.dwX), static_cast<int>(m.dwY),
                            static_cast<int>(m.dwZ), m.wValue);
}

void CGame::OnGroundItemDisappear() {
    LOG_ASSERT(m_pWorld);
    ItemIdMsg m{};
    ReadItemId(m_Packet, m);
    if (!m_pWorld) return;
    ForgetPickedItem(m.dwID);
    m_pWorld->RemoveGroundItem(m.dwID);
}

void CGame::OnItemAdd() {
    LOG_ASSERT(g_pGUI);
    InventoryEntry e{};
    ReadItemAdd(m_Packet, e);
    if (g_pGUI) g_pGUI->AddInventoryItem(e.dwUid, e.dwType, e.abValue[0], e.abValue[1], e.abValue[2], e.abValue[3], 1);
}

void CGame::OnItemRemove() {
    LOG_ASSERT(g_pGUI);
    ItemIdMsg m{};
    ReadItemId(m_Packet, m);
    if (g_pGUI) g_pGUI->RemoveInventoryItem(m.dwID);
}

void CGame::OnEquip() {
    ItemIdMsg m{};
    ReadItemId(m_Packet, m);
    if (!g_pGUI) return;
    // The message names the item only: the inventory gives its type.
    const int nType = g_pGUI->EquipItem(m.dwID, 0);
    if (m_pWorld) m_pWorld->SetEquipment(m_dwPlayer, static_cast<WORD>(nType), 1);
}

void CGame::OnUnequip() {
    ItemIdMsg m{};
    ReadItemId(m_Packet, m);
    if (!g_pGUI) return;
    const int nType = g_pGUI->UnequipItem(m.dwID, 0);
    if (m_pWorld) m_pWorld->SetEquipment(m_dwPlayer, static_cast<WORD>(nType), 0);
}

void CGame::OnCharacterWeapon() {
    CharacterWeaponMsg m{};
    ReadCharacterWeapon(m_Packet, m);
    const bool bOwn = m.dwID == m_dwPlayer;
    // The attack check reads it as the own weapon: another character's weapon must not change it.
    if (bOwn) m_dwWeaponItem = m.wItem;
    ICreature* pCharacter = m_pWorld ? m_pWorld->FindCharacter(m.dwID) : nullptr;
    if (!pCharacter) return;
    pCharacter->SetWeapon(m.wItem);
    if (bOwn && g_pGUI) g_pGUI->SetWeaponItem(m.wItem);
}

void CGame::OnInventoryList() {
    LOG_ASSERT(g_pGUI);
    InventoryListMsg m;
    ReadInventoryList(m_Packet, m);
    if (!g_pGUI) return;
    // The list adds to what the GUI holds.
    for (const InventoryEntry& e : m.vecItems)
        g_pGUI->AddInventoryItem(e.dwUid, e.dwType, e.abValue[0], e.abValue[1], e.abValue[2], e.abValue[3], 0);
    WearOwnItems(m.vecWorn, m_pWorld, m_dwPlayer);
}

void CGame::OnCharacterEquip() {
    CharacterEquipMsg m{};
    ReadCharacterEquip(m_Packet, m);
    if (m_pWorld) m_pWorld->SetEquipment(m.dwID, m.wType, m.btOn ? 1 : 0);
}

void CGame::OnEquipmentList() {
    LOG_ASSERT(g_pGUI);
    std::vector<WornEntry> vecWorn;
    ReadEquipmentList(m_Packet, vecWorn);
    if (!g_pGUI) return;
    WearOwnItems(vecWorn, m_pWorld, m_dwPlayer);
}

void CGame::OnItemRemoveList() {
    LOG_ASSERT(g_pGUI);
    std::vector<ItemIdMsg> vecItems;
    ReadItemRemoveList(m_Packet, vecItems);
    if (!g_pGUI) return;
    for (const ItemIdMsg& m : vecItems) g_pGUI->RemoveItemEntry(m.dwID);
}

void CGame::OnItemList() {
    LOG_ASSERT(g_pGUI);
    std::vector<InventoryEntry> vecItems;
    ReadItemList(m_Packet, vecItems);
    if (!g_pGUI) return;
    for (const InventoryEntry& e : vecItems)
        g_pGUI->AddItemEntry(e.dwUid, static_cast<WORD>(e.dwType), e.abValue[0], e.abValue[1], e.abValue[2],
                             e.abValue[3], 0);
}
