/*
 * Keeps two keyed lists of stored items as text lines and answers the probe from both. A change to
 * the first list only marks it as changed. A later update calls ShowLists, which fills the grid in
 * line order, and OnDrop finds the item of a cell through that same order.
 */
#include "GameStorage.h"

namespace gui {

void GameStorage::Add(DWORD item, WORD value, BYTE b) {
    m_items.Put(Join(item, value, static_cast<int>(b)));
    ListsChanged();
}

void GameStorage::Remove(DWORD item) {
    m_items.Remove(std::to_string(item));
    ListsChanged();
}

void GameStorage::Clear() {
    m_items.Clear();
    ListsChanged();
}

void GameStorage::ShowLists() {
    std::vector<std::string> names;
    // The line "7 3 2" puts 3 into its cell, labelled as type 3 with count 2.
    for (const std::string& line : m_items.Lines())
        names.push_back(m_names.Label(static_cast<DWORD>(std::stoul(WordOf(line, 1))),
                                      static_cast<DWORD>(std::stoul(WordOf(line, 2)))));
    m_toolkit.SetLines("GRID_STORAGE", WordsOf(m_items.Lines(), 1), names);
}

bool GameStorage::OnDrop(const std::string& grid, int cell, const std::string& target, int /*targetCell*/) {
    if (grid != "GRID_STORAGE") return false;
    const std::vector<std::string>& items = m_items.Lines();
    // A drop elsewhere, or from a cell past the last entry, raises nothing but still counts as
    // handled, as the grid is this part's own.
    if (target == "GRID_INVEN" && cell >= 0 && cell < static_cast<int>(items.size()))
        m_toolkit.Raise(grid, GUIEVENT_REQUEST_125, static_cast<DWORD>(std::stoul(FirstWord(items[cell]))), 0);
    return true;
}

void GameStorage::Show(BOOL show) {
    Keep("storageshown", show ? "1" : "0");
    m_toolkit.ShowDialog("DLG_STORAGE", show != 0, true);
}

void GameStorage::AddServer(DWORD item, WORD value, BYTE b) {
    // No ListsChanged here: ShowLists puts nothing of this list into a control.
    m_serverItems.Put(Join(item, value, static_cast<int>(b)));
}

void GameStorage::RemoveServer(DWORD item) { m_serverItems.Remove(std::to_string(item)); }

void GameStorage::ClearServer() { m_serverItems.Clear(); }

bool GameStorage::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "storage", m_items, out) || ListIs(name, "serverstorage", m_serverItems, out);
}

}  // namespace gui
