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

}  // namespace

DWORD CGame::ReadStorageList(const char* szList, void (*pfnAdd)(DWORD dwItem, WORD wValue, BYTE btValue)) {
    WORD wCount = 0;
    m_Packet.ReadWord(wCount);
    m_Packet.ReadList<StorageEntry>(wCount, szList, ReadStorageEntry,
                                    [pfnAdd](const StorageEntry& e) { pfnAdd(e.dwItem, e.wValue, e.btValue); });
    DWORD dwGold = 0;
    m_Packet.ReadDword(dwGold);
    return dwGold;
}

void CGame::OnStorageList() {
    if (g_pGUI) g_pGUI->ClearStorage();
    const DWORD dwGold = ReadStorageList("Storage list", AddToStorage);
    if (!g_pGUI) return;
    g_pGUI->SetControlNumber(TXT_STORAGE_GOLD, dwGold, 0);
    // Closed again with the NPC dialog.
    g_pGUI->ShowStorage(1);
}

void CGame::OnStorageItemAdd() {
    StorageEntry entry{};
    ReadStorageEntry(m_Packet, entry);
    AddToStorage(entry.dwItem, entry.wValue, entry.btValue);
}

void CGame::OnStorageItemRemove() {
    DWORD dwItem = 0;
    m_Packet.ReadDword(dwItem);
    if (g_pGUI) g_pGUI->RemoveStorageItem(dwItem);
}

void CGame::OnServerStorageList() {
    if (g_pGUI) g_pGUI->ClearServerStorage();
    const DWORD dwGold = ReadStorageList("Server storage list", AddToServerStorage);
    if (g_pGUI) g_pGUI->SetControlNumber(TXT_SERVER_STORAGE_GOLD, dwGold, 0);
}

void CGame::OnServerStorageItemRemove() {
    DWORD dwItem = 0;
    m_Packet.ReadDword(dwItem);
    if (g_pGUI) g_pGUI->RemoveServerStorageItem(dwItem);
}
