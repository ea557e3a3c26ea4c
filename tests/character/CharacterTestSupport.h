// The characters of the player character's tests: the body parts they wear, their record, and
// characters made from records kept for them (as the World keeps its creatures' records).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "ActionTestSupport.h"
#include "Common/Component.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/World.h"
#include "creatures/Character.h"
#include "support/CreatureDoubles.h"

namespace actions_test {

constexpr WORD LOOK = 1, FACE = 2, UPPER = 3, PART2 = 4, PART1 = 5, PART0 = 6;

// A record wearing those parts, at (10, 20) with speed 25.
inline InfoCharacter CharacterRecord(const char* name) {
    InfoCharacter info;
    std::strncpy(info.szName, name, sizeof info.szName - 1);
    info.wLook = LOOK;
    info.wFace = FACE;
    info.wUpper = UPPER;
    info.wPart2 = PART2;
    info.wPart1 = PART1;
    info.wPart0 = PART0;
    info.nX = 10;
    info.nY = 20;
    info.btSpeed = 25;
    return info;
}

// An item catalogue of records the test writes; an item without a female model wears the male one.
class ItemCatalogue : public StubItemInfoMgr {
public:
    ItemInfo& Add(WORD id, WORD position, const char* male, const char* female = nullptr, BYTE colour = 0,
                  BYTE weaponType = 0) {
        ItemInfo& info = m_items[id];
        std::memset(&info, 0, sizeof info);
        info.m_wID = id;
        info.m_wEquipPosition = position;
        info.m_btWeaponType = weaponType;
        std::strncpy(info.m_szMaleModel, male, sizeof info.m_szMaleModel - 1);
        std::strncpy(info.m_szFemaleModel, female ? female : male, sizeof info.m_szFemaleModel - 1);
        info.m_btMaleColour = colour;
        info.m_btFemaleColour = colour;
        return info;
    }
    const ItemInfo* GetItemInfo(WORD id) override {
        auto it = m_items.find(id);
        return it == m_items.end() ? nullptr : &it->second;
    }

protected:
    std::map<WORD, ItemInfo> m_items;
};

inline IComponent* MakeSound() { return new Emitter; }
inline IComponent* MakeRectangle() { return new support::OwnedRectangle; }

// The components a character makes, with the test's own model and shadow.
struct CharacterKinds {
    CharacterKinds(IComponent* (*makeModel)(), IComponent* (*makeShadow)())
        : list{{"Model", makeModel},
               {"SoundObject3D", MakeSound},
               {"Shadow", makeShadow},
               {"Rectangle", MakeRectangle},
               {nullptr, nullptr}} {}
    const ComponentInfo list[5];
};

// A fixture's characters, released when the fixture clears them (before the doubles they use go).
class MadeCharacters {
protected:
    struct Releaser {
        void operator()(CCharacter* p) const { p->Release(); }
    };

    // Created, then initialised from a record kept for it; Init answers as expected.
    CCharacter* MakeFrom(World* pWorld, DWORD id, const InfoCharacter& info, BOOL expected = 1) {
        m_records.push_back(info);
        auto* pCharacter = static_cast<CCharacter*>(CCharacter::Create());
        m_characters.emplace_back(pCharacter);
        EXPECT_EQ(pCharacter->Init(pWorld, id, &m_records.back()), expected);
        return pCharacter;
    }
    void Remove(CCharacter* pCharacter) {
        std::erase_if(m_characters, [&](const auto& p) { return p.get() == pCharacter; });
    }

    std::list<InfoCharacter> m_records;
    std::vector<std::unique_ptr<CCharacter, Releaser>> m_characters;
};

}  // namespace actions_test
