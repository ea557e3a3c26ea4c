// The item catalogue "ItemInfoMgr" and its two records. One instance is shared: making "ItemInfoMgr"
// again yields the instance that start-up made and initialised.
#pragma once
#include <cstddef>
#include <cstring>
#include "Common/Component.h"
#include "Platform/WinTypes.h"

// The skill data an item may carry.
struct ItemSkillData {
    char m_szName[64];
    WORD m_wSkillID;
    WORD m_wMana;
    DWORD m_dwCastTime;  // ms
    DWORD m_dwCoolTime;  // ms
    float m_fRange;
    DWORD m_dwDuration;  // ms
    WORD m_wValue;
    BYTE m_btTarget;     // 0 another creature, 1 the caster itself, other values any
    BYTE m_btLevel;
};
static_assert(offsetof(ItemSkillData, m_btTarget) == 86);
static_assert(sizeof(ItemSkillData) == 88);

enum ItemClass : BYTE { ITEM_CLASS_WEAPON = 0, ITEM_CLASS_ARMOUR = 1, ITEM_CLASS_SKILL = 2, ITEM_CLASS_OTHER = 3 };

// The item-information record. The creatures read it at fixed byte offsets, so it is packed; the skill
// data pointer at 892 is unaligned in a 64-bit build: read it through GetSkillData.
#pragma pack(push, 1)
struct ItemInfo {
    WORD m_wID;                    // 0
    char m_szName[65];             // 2
    char m_szSkillName[64];        // 67: the skill or effect name
    BYTE m_btWeaponType;           // 131
    BYTE m_btClass;                // 132: ItemClass
    BYTE m_btReserved;
    WORD m_wLevel;                 // 134
    DWORD m_dwPrice;               // 136
    char m_szPicture[104];         // 140: the picture's file name in "Item/"
    char m_szMaleModel[320];       // 244
    BYTE m_btMaleColour;           // 564: nonzero when the face digit applies
    char m_szFemaleModel[320];     // 565
    BYTE m_btFemaleColour;         // 885
    BYTE m_abPad1[2];
    WORD m_wEquipPosition;         // 888: 1 to 9
    BYTE m_abPad2[2];
    const ItemSkillData* m_pSkillData;  // 892: null when the item has none

    const ItemSkillData* GetSkillData() const {
        const ItemSkillData* p;
        std::memcpy(&p, reinterpret_cast<const BYTE*>(this) + offsetof(ItemInfo, m_pSkillData), sizeof p);
        return p;
    }
};
#pragma pack(pop)
static_assert(offsetof(ItemInfo, m_wID) == 0);
static_assert(offsetof(ItemInfo, m_szSkillName) == 67);
static_assert(offsetof(ItemInfo, m_btWeaponType) == 131);
static_assert(offsetof(ItemInfo, m_szMaleModel) == 244);
static_assert(offsetof(ItemInfo, m_btMaleColour) == 564);
static_assert(offsetof(ItemInfo, m_szFemaleModel) == 565);
static_assert(offsetof(ItemInfo, m_btFemaleColour) == 885);
static_assert(offsetof(ItemInfo, m_wEquipPosition) == 888);
static_assert(offsetof(ItemInfo, m_pSkillData) == 892);

// The item data record: the item's game values. m_wKind is the weapon kind of weapons (0 to 9);
// other items have ITEM_KIND_NONE.
struct ItemData {
    WORD m_wID;            // 0
    char m_szName[50];     // 2
    WORD m_wLevel;         // 52
    WORD m_wWeight;        // 54
    WORD m_wDurability;    // 56
    WORD m_wKind;          // 58
    DWORD m_dwPrice;       // 60
    WORD m_wAttackMin;     // 64
    WORD m_wAttackMax;     // 66
    WORD m_wDefense;       // 68
    WORD m_wRange;         // 70
    DWORD m_dwFlags;       // 72
};
static_assert(offsetof(ItemData, m_wKind) == 58);
static_assert(sizeof(ItemData) == 76);
constexpr WORD ITEM_KIND_NONE = 0xFFFF;

class ItemInfoMgr : public IComponent {
public:
    // Loads the installation's catalogue "Item/ItemInfo.dat"; 0 when it is missing or damaged.
    virtual int Init() = 0;
    // Loads a catalogue file; on failure the catalogue is left empty and 0 returned.
    virtual int Load(const char* file) = 0;
    // Records live until the next load or the end of the catalogue; null for an unknown id.
    virtual const ItemInfo* GetItemInfo(WORD id) = 0;
    virtual const ItemData* GetItemData(DWORD id) = 0;
    // The own character's body kind (0 male, other female).
    virtual void SetKind(BYTE kind) = 0;
    virtual BYTE GetKind() = 0;
    // The item's model name for the kind set (male or female), or null for an unknown id.
    virtual const char* GetModelName(WORD id) = 0;
    virtual int GetItemCount() = 0;
};
