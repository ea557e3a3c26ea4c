#include "GameStorage.h"

namespace gui {

void GameStorage::Add(DWORD item, WORD value, BYTE b) {
    ReplaceByKey(m_items, Join(item, value, static_cast<int>(b)));
    ShowItems();
}

void GameStorage::Remove(DWORD item) {
    RemoveByKey(m_items, std::to_string(item));
    ShowItems();
}

void GameStorage::Clear() {
    m_items.clear();
    ShowItems();
}

void GameStorage::ShowItems() { m_toolkit.SetLines("GRID_STORAGE", WordsOf(m_items, 1)); }

bool GameStorage::OnDrop(const std::string& grid, int cell, const std::string& target, int /*targetCell*/) {
    if (grid != "GRID_STORAGE") return false;
    if (target == "GRID_INVEN" && cell >= 0 && cell < static_cast<int>(m_items.size()))
        m_toolkit.Raise(grid, GUIEVENT_REQUEST_125, static_cast<DWORD>(std::stoul(FirstWord(m_items[cell]))), 0);
    return true;
}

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
