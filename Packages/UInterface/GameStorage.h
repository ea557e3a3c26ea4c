// The storage window's items and the server storage's, which no message fills.
//
// Choices of this GUI: an entry is named by its item double word (the stored item, as the remove message
// names it), its word is the item's type and its byte the count stored.
//
// On the game screen: "GRID_STORAGE" holds each entry's type and shows its name from the catalogue with
// the count ("Iron Helmet x3"); an item dragged from there into the inventory raises
// GUIEVENT_REQUEST_125 with p1 the entry's item (the inventory raises GUIEVENT_REQUEST_124 for its items
// dragged in).
#pragma once
#include "GameState.h"
#include "ItemNames.h"

namespace gui {

class GameStorage : public GameState {
public:
    GameStorage(Toolkit& toolkit, ItemNames& names) : GameState(toolkit), m_names(names) {}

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

    ItemNames& m_names;
    KeyedLines m_items, m_serverItems;
};

}  // namespace gui
