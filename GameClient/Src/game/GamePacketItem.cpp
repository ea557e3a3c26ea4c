// Items on the ground of the World, the own inventory held by the GUI, and what characters wear and hold.
// The World dresses the characters; the GUI knows the own items by uid and gives their types.
#include <vector>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Creature.h"
#include "game/Game.h"
#include "net/MessagesItem.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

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
    const InventoryListMsg m = ReadMessage(m_Packet, ReadInventoryList);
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
