/*
 * Holds the player's items in one list, worn ones included, and shows them in two grids: the nine
 * places in one, the rest in the other. An item's first byte is its place when it is 1 to 9.
 * Clicks and drops look the item up through ItemIn and raise requests without changing anything;
 * the items change when Add, Remove, Equip or Unequip is called. The item entries are a separate
 * list that the grids don't use.
 */
#include "GameInventory.h"

#include <algorithm>

namespace gui {

void GameInventory::Add(DWORD uid, DWORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4) {
    auto held = std::find_if(m_items.begin(), m_items.end(), [&](const Item& it) { return it.uid == uid; });
    // An item sent again keeps its position in the list and stays worn if it was, so its cell does
    // not jump.
    if (held != m_items.end()) *held = {uid, type, {b1, b2, b3, b4}, held->worn};
    else m_items.push_back({uid, type, {b1, b2, b3, b4}, false});
    ListsChanged();
    m_toolkit.Trace("inventory add " + Join(uid, type, static_cast<int>(b1), static_cast<int>(b2), static_cast<int>(b3),
                                            static_cast<int>(b4)));
}

void GameInventory::Remove(DWORD uid) {
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [&](const Item& it) { return it.uid == uid; }),
                  m_items.end());
    ListsChanged();
    m_toolkit.Trace("inventory remove " + std::to_string(uid));
}

void GameInventory::AddEntry(DWORD uid, WORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4) {
    m_entries.Put(Join(uid, type, static_cast<int>(b1), static_cast<int>(b2), static_cast<int>(b3),
                       static_cast<int>(b4)));
}

// Entries are removed by the uid alone, which is why AddEntry writes it as the first word of the
// line.
void GameInventory::RemoveEntry(DWORD uid) { m_entries.Remove(std::to_string(uid)); }

// The held item's own type is returned; the type passed in is the answer just for a uid that is
// not held.
int GameInventory::Equip(DWORD uid, WORD type) {
    for (Item& it : m_items) {
        if (it.uid != uid) continue;
        it.worn = true;
        // A first byte outside 1 to 9 would index past the places, so such an item is marked worn
        // without filling one.
        if (it.b[0] >= 1 && it.b[0] <= 9) m_equipped[it.b[0]] = static_cast<WORD>(it.type);
        ListsChanged();
        return static_cast<int>(it.type);
    }
    return type;
}

int GameInventory::Unequip(DWORD uid) {
    for (Item& it : m_items) {
        if (it.uid != uid) continue;
        it.worn = false;
        // The place is cleared if it still names this item's type. When type 300 in place 4 was
        // followed there by type 310, taking off 300 leaves 310 in place.
        if (it.b[0] >= 1 && it.b[0] <= 9 && m_equipped[it.b[0]] == static_cast<WORD>(it.type)) m_equipped[it.b[0]] = 0;
        ListsChanged();
        return static_cast<int>(it.type);
    }
    return 0;
}

WORD GameInventory::Equipped(int position) const { return position >= 1 && position <= 9 ? m_equipped[position] : 0; }

// Worn items are in the same list and so take up slots too.
BOOL GameInventory::HasEmptySlot() const { return m_items.size() < kSlots ? 1 : 0; }

BOOL GameInventory::HasRoomFor(WORD type) const {
    // A held item of the same type counts as room, even when all slots are taken.
    for (const Item& it : m_items)
        if (it.type == type) return 1;
    return HasEmptySlot();
}

void GameInventory::SetWeapon(int item) { Keep("weapon", std::to_string(item)); }

void GameInventory::SetWeight(int current, int maximum) {
    Keep("weight", Join(current, maximum));
    m_toolkit.SetProgress("PRO_WEIGHT", maximum, current, 0);
    m_toolkit.SetText("TXT_WEIGHT", Join("Weight", current, "/", maximum));
}

// Worn in one of the nine places; an item worn without a place stays in view among the others.
bool GameInventory::InPlace(const Item& it) { return it.worn && it.b[0] >= 1 && it.b[0] <= 9; }

void GameInventory::ShowLists() {
    // The worn lists have nine fixed lines, place 1 at index 0, and an unused place leaves its
    // line empty. The carried lists have no gaps, so a cell there is the item's rank among those
    // not in a place.
    std::vector<std::string> carried, worn(9), carriedNames, wornNames(9);
    for (const Item& it : m_items) {
        if (!InPlace(it)) {
            carried.push_back(std::to_string(it.type));
            carriedNames.push_back(m_names.NameOf(it.type));
        } else {
            worn[it.b[0] - 1u] = std::to_string(it.type);
            wornNames[it.b[0] - 1u] = m_names.NameOf(it.type);
        }
    }
    m_toolkit.SetLines("GRID_INVEN", carried, carriedNames);
    m_toolkit.SetLines("GRID_EQUIP", worn, wornNames);
}

DWORD GameInventory::TypeOf(DWORD uid) const {
    for (const Item& it : m_items)
        if (it.uid == uid) return it.type;
    return 0;
}

// Must count cells the way ShowLists fills them. With items A, B worn in place 2, and C, inventory
// cell 1 is C and equipment cell 1 is B. The pointer is into the item list, so it must not be kept
// across a change to it.
const GameInventory::Item* GameInventory::ItemIn(const std::string& grid, int cell) const {
    if (cell < 0) return nullptr;
    int n = 0;
    const Item* found = nullptr;
    for (const Item& it : m_items) {
        if (grid == "GRID_INVEN" && !InPlace(it) && n++ == cell) return &it;
        // Two items worn in one place: the later one is shown, as it is the later one that is worn.
        if (grid == "GRID_EQUIP" && InPlace(it) && it.b[0] == cell + 1) found = &it;
    }
    return found;
}

bool GameInventory::OnCell(const std::string& grid, int cell, CellAction action) {
    if (grid != "GRID_INVEN" && grid != "GRID_EQUIP") return false;
    const Item* it = ItemIn(grid, cell);
    // A click on an empty cell, or one of another kind, is still reported as handled.
    if (!it || action != CellAction::RightClick) return true;
    // The worn flag decides here, not the grid, since an item worn without a place sits in the
    // inventory grid.
    if (it->worn) m_toolkit.Raise(grid, GUIEVENT_REQUEST_111, it->uid, it->b[0]);
    else m_toolkit.Raise(grid, GUIEVENT_REQUEST_46, it->uid, it->b[0]);
    return true;
}

bool GameInventory::OnDrop(const std::string& grid, int cell, const std::string& target, int targetCell) {
    if (grid != "GRID_INVEN" && grid != "GRID_EQUIP") return false;
    const Item* it = ItemIn(grid, cell);
    if (!it) return true;
    // An empty target raises its request for worn and carried items alike. On the equipment grid
    // the target cell becomes a place, cell 0 being place 1. Pairs of grids not named here raise
    // nothing.
    if (target.empty()) m_toolkit.Raise(grid, GUIEVENT_REQUEST_73, it->uid, 0);
    else if (!it->worn && target == "GRID_EQUIP")
        m_toolkit.Raise(grid, GUIEVENT_REQUEST_46, it->uid, static_cast<DWORD>(targetCell + 1));
    else if (grid == "GRID_EQUIP" && target == "GRID_INVEN") m_toolkit.Raise(grid, GUIEVENT_REQUEST_111, it->uid, it->b[0]);
    else if (!it->worn && target == "GRID_STORAGE") m_toolkit.Raise(grid, GUIEVENT_REQUEST_124, it->uid, 0);
    else if (!it->worn && target == "SSTR_DEAL_MINE") m_toolkit.Raise(grid, GUIEVENT_TRADE_ADD_ITEM, it->uid, 0);
    return true;
}

bool GameInventory::List(const std::string& name, std::vector<std::string>* out) const {
    if (name == "inventory") {
        // Emptied first, so lines the caller left in the vector don't mix with the items.
        out->clear();
        for (const Item& it : m_items)
            out->push_back(Join(it.uid, it.type, static_cast<int>(it.b[0]), static_cast<int>(it.b[1]),
                                static_cast<int>(it.b[2]), static_cast<int>(it.b[3]), it.worn ? 1 : 0));
        return true;
    }
    return ListIs(name, "itementries", m_entries, out);
}

}  // namespace gui
