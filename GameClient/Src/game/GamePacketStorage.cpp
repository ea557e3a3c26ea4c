// The own character's storage, which the game server holds: the list that opens the storage window, and
// single entries added and removed. An entry is named by its item double word, which comes first in
// every call to the GUI, whatever the message's order.
#include "Common/Interface/UInterface.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesStorage.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr char TXT_STORAGE_GOLD[] = "TXT_STORAGE_GOLD";
constexpr char TXT_SERVER_STORAGE_GOLD[] = "TXT_SERVER_STORAGE_GOLD";

void AddToStorage(DWORD dwItem, WORD wValue, BYTE btValue) {
    if (g_pGUI) g_pGUI->AddStorageItem(dwItem, wValue, btValue);
}
void AddToServerStorage(DWORD dwItem, WORD wValue, BYTE btValue) {
    if (g_pGUI) g_pGUI->AddServerStorageItem(dwItem, wValue, btValue);
}

// Both lists' entries, each handed to the GUI by pfnAdd in message order.
void AddStorageList(const StorageListMsg& m, void (*pfnAdd)(DWORD dwItem, WORD wValue, BYTE btValue)) {
    for (const StorageEntry& e : m.vecEntries) pfnAdd(e.dwItem, e.wValue, e.btValue);
}

}  // namespace

void CGame::OnStorageList() {
    const StorageListMsg m = ReadMessage(m_Packet, ReadStorageList);
    if (g_pGUI) g_pGUI->ClearStorage();
    AddStorageList(m, AddToStorage);
    if (!g_pGUI) return;
    g_pGUI->SetControlNumber(TXT_STORAGE_GOLD, m.dwGold, 0);
    // Closed again with the NPC dialog.
    g_pGUI->ShowStorage(1);
}

void CGame::OnStorageItemAdd() {
    StorageEntry entry{};
    ReadStorageEntry(m_Packet, entry);
    AddToStorage(entry.dwItem, entry.wValue, entry.btValue);
}

void CGame::OnStorageItemRemove() {
    const DwordMsg m = ReadMessage(m_Packet, ReadDwordMsg);
    if (g_pGUI) g_pGUI->RemoveStorageItem(m.dwValue);
}

void CGame::OnServerStorageList() {
    const StorageListMsg m = ReadMessage(m_Packet, ReadServerStorageList);
    if (g_pGUI) g_pGUI->ClearServerStorage();
    AddStorageList(m, AddToServerStorage);
    if (g_pGUI) g_pGUI->SetControlNumber(TXT_SERVER_STORAGE_GOLD, m.dwGold, 0);
}

void CGame::OnServerStorageItemRemove() {
    const DwordMsg m = ReadMessage(m_Packet, ReadDwordMsg);
    if (g_pGUI) g_pGUI->RemoveServerStorageItem(m.dwValue);
}
