// The inventory by item uid, the equipment worn in positions 1 to 9, the held weapon, the weight, and
// the item entries of the list that no message fills.
//
// Trace lines (VD_GUI_TRACE): "inventory add <uid> <type> <b1> <b2> <b3> <b4>" for every item added or
// changed, "inventory remove <uid>" for every removal.
//
// Choices of this GUI: the inventory has 40 slots; an item's first byte is its equipment position (1 to 9)
// when it is worn; a stackable type still fits while an item of that type is held.
//
// On the game screen ("DLG_INVEN"): the items not worn fill "GRID_INVEN" in the order they came, each
// cell holding its type and showing the catalogue's name; the worn ones sit in "GRID_EQUIP", cell n - 1 for position n (one worn without
// a position 1 to 9 stays in "GRID_INVEN"). What the player
// does raises these requests (p1 the item's uid):
//   wear: a right click on an inventory item (p2 its first byte), or the item dragged onto a worn place
//         (p2 that position): GUIEVENT_REQUEST_46;
//   take off: a right click on a worn item, or the item dragged into the inventory (p2 its position):
//         GUIEVENT_REQUEST_111;
//   drop on the ground: an item dragged out of every window: GUIEVENT_REQUEST_73;
//   store: an item dragged onto "GRID_STORAGE": GUIEVENT_REQUEST_124;
//   offer in a trade: an item dragged onto the own side's list "SSTR_DEAL_MINE": GUIEVENT_TRADE_ADD_ITEM.
#pragma once
#include "GameState.h"
#include "ItemNames.h"

namespace gui {

class GameInventory : public GameState {
public:
    static constexpr size_t kSlots = 40;

    GameInventory(Toolkit& toolkit, ItemNames& names) : GameState(toolkit), m_names(names) {}

    // An item added again keeps whether it is worn and takes the new values.
    void Add(DWORD uid, DWORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4);
    // An unknown uid is harmless.
    void Remove(DWORD uid);
    void AddEntry(DWORD uid, WORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4);
    void RemoveEntry(DWORD uid);
    // The item's type from the inventory; an unknown uid gives the type passed.
    int Equip(DWORD uid, WORD type);
    // The item's type; 0 for an unknown uid.
    int Unequip(DWORD uid);
    // 0 for nothing worn and for positions outside 1 to 9.
    WORD Equipped(int position) const;
    BOOL HasEmptySlot() const;
    BOOL HasRoomFor(WORD type) const;
    void SetWeapon(int item);
    // The type of the item uid; 0 for an unknown uid.
    DWORD TypeOf(DWORD uid) const;
    // Shown in "PRO_WEIGHT".
    void SetWeight(int current, int maximum);

    // "inventory" uid type b1 b2 b3 b4 worn; "itementries" uid type b1 b2 b3 b4.
    bool List(const std::string& name, std::vector<std::string>* out) const override;
    bool OnCell(const std::string& grid, int cell, CellAction action) override;
    bool OnDrop(const std::string& grid, int cell, const std::string& target, int targetCell) override;

private:
    struct Item;
    // The item shown in a cell of "GRID_INVEN" or "GRID_EQUIP"; null for an empty cell or another grid.
    const Item* ItemIn(const std::string& grid, int cell) const;
    static bool InPlace(const Item& it);
    void ShowLists() override;

    struct Item {
        DWORD uid, type;
        BYTE b[4];
        bool worn;
    };
    ItemNames& m_names;
    std::vector<Item> m_items;
    WORD m_equipped[10] = {};
    KeyedLines m_entries;
};

}  // namespace gui
