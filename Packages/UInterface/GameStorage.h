// The storage window's items and the server storage's, which no message fills.
//
// On the game screen: "GRID_STORAGE" shows each item's value (its type); an item dragged from there into
// the inventory raises GUIEVENT_REQUEST_125 with p1 the item (the inventory raises GUIEVENT_REQUEST_124
// for its items dragged in).
#pragma once
#include "GameState.h"

namespace gui {

class GameStorage : public GameState {
public:
    explicit GameStorage(Toolkit& toolkit) : GameState(toolkit) {}

    // An item added again replaces its entry.
    void Add(DWORD item, WORD value, BYTE b);
    void Remove(DWORD item);
    void Clear();
    // Shows or hides "DLG_STORAGE".
    void Show(BOOL show);
    void AddServer(DWORD item, WORD value, BYTE b);
    void RemoveServer(DWORD item);
    void ClearServer();

    // "storage" item value byte; "serverstorage" the same.
    bool List(const std::string& name, std::vector<std::string>* out) const override;
    bool OnDrop(const std::string& grid, int cell, const std::string& target, int targetCell) override;

private:
    void ShowLists() override;

    KeyedLines m_items, m_serverItems;
};

}  // namespace gui
