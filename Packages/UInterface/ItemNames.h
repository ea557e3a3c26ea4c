// What the game screen shows of an item or skill number: the installed item catalogue's name, price
// and skill name. The catalogue is the one start-up made and loaded ("ItemInfoMgr", the shared instance).
#pragma once
#include <string>
#include <unordered_map>

#include "Platform/WinTypes.h"

namespace gui {

class ItemNames {
public:
    // "" for an item the catalogue does not hold.
    const std::string& Name(DWORD item);
    // 0 when it has none.
    DWORD Price(DWORD item);
    // A skill item's skill name, else its name; "" unknown.
    const std::string& SkillName(DWORD skill);
    // The name, or the number itself for an item the catalogue does not hold.
    std::string NameOf(DWORD item);
    std::string SkillNameOf(DWORD skill);
    // The name with the count when there are more than one, and the price when it has one:
    // "Iron Helmet x3", "Short Sword x2, 300 gold".
    std::string Label(DWORD item, DWORD count, DWORD price = 0);
    // The same for a cell's number text ("" stays ""; a text that is no number stays as it is).
    std::string NameOfText(const std::string& number);
    std::string SkillNameOfText(const std::string& number);

private:
    struct Entry {
        std::string name, skill;
        DWORD price = 0;
    };
    // Null for an unknown item; an item not found is asked for again later, the catalogue may come after.
    const Entry* Find(DWORD item);

    std::unordered_map<DWORD, Entry> m_known;
};

}  // namespace gui
