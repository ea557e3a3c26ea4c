#include "GameStorage.h"

namespace gui {

void GameStorage::Add(DWORD item, WORD value, BYTE b) { ReplaceByKey(m_items, Join(item, value, static_cast<int>(b))); }

void GameStorage::Remove(DWORD item) { RemoveByKey(m_items, std::to_string(item)); }

void GameStorage::Clear() { m_items.clear(); }

void GameStorage::Show(BOOL show) {
    Keep("storageshown", show ? "1" : "0");
    m_toolkit.ShowDialog("DLG_STORAGE", show != 0, true);
}

void GameStorage::AddServer(DWORD item, WORD value, BYTE b) {
    ReplaceByKey(m_serverItems, Join(item, value, static_cast<int>(b)));
}

void GameStorage::RemoveServer(DWORD item) { RemoveByKey(m_serverItems, std::to_string(item)); }

void GameStorage::ClearServer() { m_serverItems.clear(); }

bool GameStorage::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "storage", m_items, out) || ListIs(name, "serverstorage", m_serverItems, out);
}

}  // namespace gui
