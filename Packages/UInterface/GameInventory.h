// The inventory by item uid, the equipment worn in positions 1 to 9, the held weapon, the weight, and
// the item entries of the list that no message fills.
//
// Choices of this GUI: the inventory has 40 slots; an item's first byte is its equipment position (1 to 9)
// when it is worn; a stackable type still fits while an item of that type is held.
#pragma once
#include "GameState.h"

namespace gui {

class GameInventory : public GameState {
public:
    static constexpr size_t kSlots = 40;

    explicit GameInventory(Toolkit& toolkit) : GameState(toolkit) {}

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
    // Shown in "PRO_WEIGHT".
    void SetWeight(int current, int maximum);

    // "inventory" uid type b1 b2 b3 b4 worn; "itementries" uid type b1 b2 b3 b4.
    bool List(const std::string& name, std::vector<std::string>* out) const override;

private:
    struct Item {
        DWORD uid, type;
        BYTE b[4];
        bool worn;
    };
    std::vector<Item> m_items;
    WORD m_equipped[10] = {};
    std::vector<std::string> m_entries;
};

}  // namespace gui
