#include "GameInventory.h"

#include <algorithm>

namespace gui {

void GameInventory::Add(DWORD uid, DWORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4) {
    for (Item& it : m_items)
        if (it.uid == uid) {
            it = {uid, type, {b1, b2, b3, b4}, it.worn};
            return;
        }
    m_items.push_back({uid, type, {b1, b2, b3, b4}, false});
}

void GameInventory::Remove(DWORD uid) {
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [&](const Item& it) { return it.uid == uid; }),
                  m_items.end());
}

void GameInventory::AddEntry(DWORD uid, WORD type, BYTE b1, BYTE b2, BYTE b3, BYTE b4) {
    ReplaceByKey(m_entries, Join(uid, type, static_cast<int>(b1), static_cast<int>(b2), static_cast<int>(b3),
                                 static_cast<int>(b4)));
}

void GameInventory::RemoveEntry(DWORD uid) { RemoveByKey(m_entries, std::to_string(uid)); }

int GameInventory::Equip(DWORD uid, WORD type) {
    for (Item& it : m_items) {
        if (it.uid != uid) continue;
        it.worn = true;
        if (it.b[0] >= 1 && it.b[0] <= 9) m_equipped[it.b[0]] = static_cast<WORD>(it.type);
        return static_cast<int>(it.type);
    }
    return type;
}

int GameInventory::Unequip(DWORD uid) {
    for (Item& it : m_items) {
        if (it.uid != uid) continue;
        it.worn = false;
        if (it.b[0] >= 1 && it.b[0] <= 9 && m_equipped[it.b[0]] == static_cast<WORD>(it.type)) m_equipped[it.b[0]] = 0;
        return static_cast<int>(it.type);
    }
    return 0;
}

WORD GameInventory::Equipped(int position) const { return position >= 1 && position <= 9 ? m_equipped[position] : 0; }

BOOL GameInventory::HasEmptySlot() const { return m_items.size() < kSlots ? 1 : 0; }

BOOL GameInventory::HasRoomFor(WORD type) const {
    for (const Item& it : m_items)
        if (it.type == type) return 1;
    return HasEmptySlot();
}

void GameInventory::SetWeapon(int item) { Keep("weapon", std::to_string(item)); }

void GameInventory::SetWeight(int current, int maximum) {
    Keep("weight", Join(current, maximum));
    m_toolkit.SetProgress("PRO_WEIGHT", maximum, current, 0);
}

bool GameInventory::List(const std::string& name, std::vector<std::string>* out) const {
    if (name == "inventory") {
        out->clear();
        for (const Item& it : m_items)
            out->push_back(Join(it.uid, it.type, static_cast<int>(it.b[0]), static_cast<int>(it.b[1]),
                                static_cast<int>(it.b[2]), static_cast<int>(it.b[3]), it.worn ? 1 : 0));
        return true;
    }
    return ListIs(name, "itementries", m_entries, out);
}

}  // namespace gui
