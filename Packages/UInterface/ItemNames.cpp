/*
 * Turns item and skill numbers into display text from the shared item catalogue. Every lookup goes
 * through Find, which copies an item's name, price and skill name into a cache on first success
 * and answers from there afterwards. The NameOf forms fall back to the number's digits, and the
 * text forms parse a cell first.
 */
#include "ItemNames.h"

#include <cstdlib>
#include <cstring>

#include "Common/ComponentRef.h"
#include "Common/Interface/ItemInfoMgr.h"

namespace gui {
namespace {

const std::string kNone;

// A name that fills its array without a terminator is still read no further than the array's end.
std::string Field(const char* text, size_t room) { return std::string(text, strnlen(text, room)); }

bool ParseNumber(const std::string& text, DWORD* out) {
    // Signs and spaces are refused too; ten digits still admit 4294967296, which the range check
    // below turns away.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
    if (n > 0xFFFFFFFFull) return false;
    *out = static_cast<DWORD>(n);
    return true;
}

}  // namespace

const ItemNames::Entry* ItemNames::Find(DWORD item) {
    auto known = m_known.find(item);
    if (known != m_known.end()) return &known->second;
    // The catalogue takes a WORD: without this, 65537 would be cut to 1 and show another item's
    // name.
    if (item > 0xFFFF) return nullptr;
    ComponentRef<ItemInfoMgr> catalogue(MakeComponentAs<ItemInfoMgr>("ItemInfoMgr"));
    const ItemInfo* info = catalogue ? catalogue->GetItemInfo(static_cast<WORD>(item)) : nullptr;
    if (!info) return nullptr;
    Entry e;
    e.name = Field(info->m_szName, sizeof info->m_szName);
    e.price = info->m_dwPrice;
    if (const ItemSkillData* skill = info->GetSkillData()) e.skill = Field(skill->m_szName, sizeof skill->m_szName);
    if (e.skill.empty()) e.skill = e.name;
    // The map's elements keep their address as it grows, so references handed out earlier stay
    // valid.
    return &m_known.emplace(item, std::move(e)).first->second;
}

const std::string& ItemNames::Name(DWORD item) {
    const Entry* e = Find(item);
    return e ? e->name : kNone;
}

DWORD ItemNames::Price(DWORD item) {
    const Entry* e = Find(item);
    return e ? e->price : 0;
}

const std::string& ItemNames::SkillName(DWORD skill) {
    const Entry* e = Find(skill);
    return e ? e->skill : kNone;
}

std::string ItemNames::NameOf(DWORD item) {
    const std::string& name = Name(item);
    return name.empty() ? std::to_string(item) : name;
}

std::string ItemNames::SkillNameOf(DWORD skill) {
    const std::string& name = SkillName(skill);
    return name.empty() ? std::to_string(skill) : name;
}

std::string ItemNames::Label(DWORD item, DWORD count, DWORD price) {
    std::string label = NameOf(item);
    if (count > 1) label += " x" + std::to_string(count);
    if (price) label += ", " + std::to_string(price) + " gold";
    return label;
}

std::string ItemNames::NameOfText(const std::string& number) {
    DWORD n = 0;
    return ParseNumber(number, &n) ? NameOf(n) : number;
}

std::string ItemNames::SkillNameOfText(const std::string& number) {
    DWORD n = 0;
    return ParseNumber(number, &n) ? SkillNameOf(n) : number;
}

}  // namespace gui
