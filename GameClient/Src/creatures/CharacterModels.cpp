// CCharacter's models: the body parts, the equipment and the shared caches behind them.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "creatures/BodyMgr.h"
#include "creatures/Character.h"
#include "creatures/CharacterAction.h"
#include "data/Sword.h"

#undef LOG_SOURCE
// Entries logged from here carry this path, while __LINE__ counts lines in the present file, so a
// logged number has to be looked up here.
#define LOG_SOURCE "GameClient/Src/creatures/Character.cpp"

namespace {

// 등록되지 않았다
constexpr char NOT_REGISTERED[] = "\xb5\xee\xb7\xcf\xb5\xc7\xc1\xf6 \xbe\xca\xbe\xd2\xb4\xd9";
// 없는 근거리 무기 / 없는 원거리 무기 / 없는 방패 / 없는 헬멧 / 없는 아이템
constexpr char NO_CLOSE_WEAPON[] = "\xbe\xf8\xb4\xc2 \xb1\xd9\xb0\xc5\xb8\xae \xb9\xab\xb1\xe2";
constexpr char NO_RANGE_WEAPON[] = "\xbe\xf8\xb4\xc2 \xbf\xf8\xb0\xc5\xb8\xae \xb9\xab\xb1\xe2";
constexpr char NO_SHIELD[] = "\xbe\xf8\xb4\xc2 \xb9\xe6\xc6\xd0";
constexpr char NO_HELMET[] = "\xbe\xf8\xb4\xc2 \xc7\xef\xb8\xe4";
constexpr char NO_ITEM[] = "\xbe\xf8\xb4\xc2 \xbe\xc6\xc0\xcc\xc5\xdb";
// %s - 캐릭터 모델 로딩 실패
constexpr char BODY_LOAD_FAILED[] =
    "%s - \xc4\xb3\xb8\xaf\xc5\xcd \xb8\xf0\xb5\xa8 \xb7\xce\xb5\xf9 \xbd\xc7\xc6\xd0";
// 모델 리스트에 없을 수가 없다. 내부 로직에 문제 있을 가능성이 큼.
constexpr char NOT_IN_CACHE[] =
    "\xb8\xf0\xb5\xa8 \xb8\xae\xbd\xba\xc6\xae\xbf\xa1 \xbe\xf8\xc0\xbb \xbc\xf6\xb0\xa1 \xbe\xf8\xb4\xd9. "
    "\xb3\xbb\xba\xce \xb7\xce\xc1\xf7\xbf\xa1 \xb9\xae\xc1\xa6 \xc0\xd6\xc0\xbb \xb0\xa1\xb4\xc9\xbc\xba\xc0\xcc "
    "\xc5\xad.";
// 단궁기본
constexpr char DEFAULT_MISSILE[] = "\xb4\xdc\xb1\xc3\xb1\xe2\xba\xbb";
constexpr char NAME_TOO_SHORT[] = "model name too short for its variant";

constexpr char BODY_FOLDER[] = "Body";
constexpr char EQUIP_FOLDER[] = "Equip";
constexpr char BODY_PREFIX[] = "High";
constexpr int NO_KEEP_WEAPON_TYPE = 37;  // taking this weapon off keeps the weapon motions

// The "-s.mod" variant of a ".mod" name; empty (logged) when the name does not end in ".mod".
std::string SmallVariant(const char* szName) {
    const size_t nLength = std::strlen(szName);
    if (nLength < 4 || std::strcmp(szName + nLength - 4, ".mod") != 0) {
        LOG_ASSERT_MSG(NAME_TOO_SHORT);
        return std::string();
    }
    // Cuts the four characters of ".mod" and appends the new ending: "x.mod" becomes "x-s.mod".
    return std::string(szName, nLength - 4) + "-s.mod";
}

}  // namespace

// Turns an item's equip position into an index of m_apModel. Results below NUM_PARTS are body
// parts; from NUM_PARTS on they are equipment, so position 5 gives 8, which is equipment index 2,
// the helmet. Slots 4 and 5, face and look, are never returned, so ChangeEquipment cannot replace
// them. With -1 it changes no model.
int CCharacter::GetPartSlot(int nPosition) {
    switch (nPosition) {
        case 3: return 3;
        case 4: return 2;
        case 7: return 1;
        case 8: return 0;
        case 1: return 6;
        case 2: return 7;
        case 5: return 8;
        case 9: return 9;
        default: return -1;
    }
}

// Only the positions that GetPartSlot maps to slots 0 to 3 have a default item. The 0 for the
// others tells ChangeEquipment that nothing takes the place of the removed item.
WORD CCharacter::GetDefaultPart(int nPosition) {
    switch (nPosition) {
        case 3: return 10092;
        case 4: return 10093;
        case 7: return 10091;
        case 8: return 10094;
        default: return 0;
    }
}

// Gives null when the world or its item table is absent, so callers must test the result before
// use.
const ItemInfo* CCharacter::FindItem(WORD wItemID) {
    ItemInfoMgr* pItems = m_pWorld ? m_pWorld->GetItemInfoMgr() : nullptr;
    return pItems ? pItems->GetItemInfo(wItemID) : nullptr;
}

const char* CCharacter::ModelName(const ItemInfo* pInfo) const {
    return m_nBodyType == 0 ? pInfo->m_szMaleModel : pInfo->m_szFemaleModel;
}

// Chooses by the same test as ModelName, since the flag must belong to the model name it is used
// with.
BYTE CCharacter::ColourFlag(const ItemInfo* pInfo) const {
    return m_nBodyType == 0 ? pInfo->m_btMaleColour : pInfo->m_btFemaleColour;
}

Model* CCharacter::LoadBodyModel(const char* szFolder, const char* szFile, const char* szPrefix) {
    // The cache key is szFile alone, without folder or prefix. Whoever takes a model must keep
    // exactly this name, because ReleaseBodyModel needs it to give the model back.
    return gs_mapBodyModel.Take(LOG_PLACE, szFile, nullptr, [&](Model& model) {
        const std::string strPath = std::string(szPrefix) + "/" + szFile;
        if (model.Load(szFolder, strPath.c_str())) return true;
        WriteAssertLog(LOG_SOURCE, __LINE__, BODY_LOAD_FAILED, szFile);
        return false;
    });
}

void CCharacter::ReleaseBodyModel(Model** ppModel, const std::string& strFile) {
    // The slot is emptied before the cache is told, so it never keeps a pointer to a model already
    // given back. An empty slot is simply ignored.
    Model* pModel = std::exchange(*ppModel, nullptr);
    if (!pModel) return;
    LOG_ASSERT(pModel->GetRefCount() >= 1);
    if (!gs_mapBodyModel.Release(strFile, pModel)) LOG_ASSERT_MSG(NOT_IN_CACHE);
}

BOOL CCharacter::LoadBoundBox(const char* szPath, const char* szBoundBox) {
    if (!szPath) {
        LOG_ASSERT(szPath);
        return 0;
    }
    if (!szBoundBox) {
        LOG_ASSERT(szBoundBox);
        return 0;
    }
    m_pBoundBox = gs_mapBoundBoxModel.Take(LOG_PLACE, szBoundBox, nullptr,
                                           [&](Model& model) { return model.Load(szPath, szBoundBox) != 0; });
    // Success is judged by whether the cache holds an entry under this name, not by the pointer
    // just stored.
    return gs_mapBoundBoxModel.count(szBoundBox) ? 1 : 0;
}

// Overwrites both the name and the model pointer of the slot without releasing anything, so a
// filled slot must go through ReleaseBodyModel first.
BOOL CCharacter::SetPartModel(int nIndex, const char* szName, BYTE btColourFlag) {
    std::string& strName = m_strPartName[nIndex];
    strName = szName;
    if (btColourFlag && m_cFaceDigit != '0') {
        // The digit's place is counted from the end of the name: 7 back if the second letter is
        // 'b', otherwise 9. With face digit '3', "ab_c0_1.mod" has 11 characters, so index 4
        // changes and gives "ab_c3_1.mod". The altered name is the one stored and used as cache
        // key.
        const size_t nBack = strName.size() > 1 && strName[1] == 'b' ? 7 : 9;
        if (strName.size() >= nBack)
            strName[strName.size() - nBack] = m_cFaceDigit;
        else
            LOG_ASSERT_MSG(NAME_TOO_SHORT);
    }
    m_apModel[nIndex] = LoadBodyModel(BODY_FOLDER, strName.c_str(), BODY_PREFIX);
    if (!m_apModel[nIndex]) return 0;
    // The action gets the upper part's slot, whichever part was just loaded.
    m_pCharacterAction->SetModelSlot(&m_apModel[UPPER_PART]);
    return 1;
}

BOOL CCharacter::BuildBodyModels(InfoCharacter* pInfo) {
    if (!pInfo) {
        LOG_ASSERT(!"NULL");
        return 0;
    }
    // A character in neither war guild gets 0 from BuildWarGarment and goes on to the ordinary
    // parts below.
    if (g_bWarCastle && BuildWarGarment(pInfo)) return 1;
    if (!m_pWorld->GetItemInfoMgr()) return 0;
    // Defaults are written back into the caller's structure: a zero wUpper becomes 10092. Look and
    // face have no default, so their ids are looked up as they come.
    for (auto [pwPart, nPosition] : {std::pair{&pInfo->wUpper, 3}, std::pair{&pInfo->wPart2, 4},
                                     std::pair{&pInfo->wPart1, 7}, std::pair{&pInfo->wPart0, 8}})
        if (!*pwPart) *pwPart = GetDefaultPart(nPosition);
    const WORD awLookup[] = {pInfo->wLook, pInfo->wFace, pInfo->wUpper, pInfo->wPart2, pInfo->wPart1, pInfo->wPart0};
    const ItemInfo* apInfo[6] = {};
    // All six ids are resolved before the first model is loaded, so an unregistered one ends the
    // build with no part half replaced.
    for (int i = 0; i < 6; ++i) {
        apInfo[i] = FindItem(awLookup[i]);
        if (!apInfo[i]) {
            LOG_ASSERT_MSG(NOT_REGISTERED);
            return 0;
        }
    }
    // Parts 0 to 5 from wPart0, wPart1, wPart2, wUpper, wFace, wLook.
    for (int i = 0; i < NUM_PARTS; ++i) {
        // The lookup order is the reverse of the slot order: slot 3 takes entry 2, wUpper, and
        // slot 5 takes entry 0, wLook.
        const ItemInfo* pItem = apInfo[5 - i];
        SetPartModel(i, ModelName(pItem), ColourFlag(pItem));
    }
    return 1;
}

BOOL CCharacter::BuildWarGarment(const InfoCharacter* pInfoCharacter) {
    const InfoCharacter* pInfo = pInfoCharacter;
    if (!pInfo) {
        LOG_ASSERT(pInfoCharacter);
        return 0;
    }
    const char* szGarment = nullptr;
    // The test for a non-zero guild keeps a character without a guild from matching a war guild id
    // that is itself 0.
    if (m_dwGuildID > 0 && m_dwGuildID == g_dwWarGuild1)
        szGarment = m_nBodyType ? "fe_sg_f001_1.mod" : "ma_sg_f001_1.mod";
    else if (m_dwGuildID > 0 && m_dwGuildID == g_dwWarGuild2)
        szGarment = m_nBodyType ? "fe_sg_f002_1.mod" : "ma_sg_f002_1.mod";
    if (!szGarment) return 0;
    m_strPartName[UPPER_PART] = szGarment;
    m_apModel[UPPER_PART] = LoadBodyModel(BODY_FOLDER, szGarment, BODY_PREFIX);
    if (!m_apModel[UPPER_PART]) return 0;
    // Besides the garment only look and face are loaded, in the same slots 5 and 4 as in
    // BuildBodyModels; slots 0 to 2 are not touched.
    for (auto [wItem, nIndex] : {std::pair{pInfo->wLook, 5}, std::pair{pInfo->wFace, 4}}) {
        const ItemInfo* pItem = FindItem(wItem);
        if (!pItem) {
            LOG_ASSERT_MSG(NOT_REGISTERED);
            return 0;
        }
        const std::string strSmall = SmallVariant(ModelName(pItem));
        // A name without the ".mod" ending has no small variant and is used unchanged.
        SetPartModel(nIndex, strSmall.empty() ? ModelName(pItem) : strSmall.c_str(), ColourFlag(pItem));
    }
    m_pCharacterAction->SetModelSlot(&m_apModel[UPPER_PART]);
    return 1;
}

BOOL CCharacter::SetEquipModel(int nIndex, const char* szName) {
    m_strEquipName[nIndex] = szName;
    // Equipment models follow the body parts in m_apModel, while their names have an array of
    // their own counted from 0.
    m_apModel[NUM_PARTS + nIndex] = LoadBodyModel(EQUIP_FOLDER, szName, "");
    if (!m_apModel[NUM_PARTS + nIndex]) return 0;
    // Only index 0, the close weapon, has a sword trace. A name missing from the table sets
    // m_pTrace to null and leaves the effect's texture alone.
    if (nIndex == 0 && g_pSwordTrace) {
        // The trace table is keyed in lower case; the catalogue's own spelling stays as it is.
        std::string strLower = szName;
        std::transform(strLower.begin(), strLower.end(), strLower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        m_pTrace = g_pSwordTrace->Find(strLower.c_str());
        if (m_pTrace) {
            if (TraceEffect* pTraceEffect = m_pWorld->GetTraceEffect())
                pTraceEffect->SetTexture(m_dwID, m_pTrace->strTexture.c_str());
            else
                LOG_ASSERT(pTraceEffect);
        }
    }
    return 1;
}

void CCharacter::ApplyItemInfo(const ItemInfo* pItemInfo) {
    if (!pItemInfo) {
        LOG_ASSERT(pItemInfo);
        return;
    }
    const int nType = pItemInfo->m_btWeaponType;
    if (pItemInfo->m_wEquipPosition == 1) {
        // With weapon class 1 the ranged weapon drives the motions, so a newly worn close weapon
        // is recorded but the ranged type is set again.
        m_pCharacterAction->SetWeapon(static_cast<WORD>(m_nWeaponClass == 1 ? m_nRangeWeaponType : nType));
        // Types 1, 4 and 7 take one hand, all others two. Ranged weapons leave this value alone.
        m_btHands = nType == 1 || nType == 4 || nType == 7 ? 1 : 2;
        m_nCloseWeaponType = nType;
    } else if (pItemInfo->m_wEquipPosition == 2) {
        if (m_nWeaponClass == 1) m_pCharacterAction->SetWeapon(static_cast<WORD>(nType));
        m_nRangeWeaponType = nType;
        m_strMissile = DEFAULT_MISSILE;
    }
}

BOOL CCharacter::BuildEquipment(const InfoCharacter* pInfoCharacter) {
    if (!pInfoCharacter) {
        LOG_ASSERT(pInfoCharacter);
        return 0;
    }
    if (!m_pWorld->GetItemInfoMgr()) return 0;
    struct Slot {
        WORD wItem;
        int nIndex;
        const char* szMissing;
        bool bApply;
    };
    // The close weapon comes before the ranged one: in class 1 its ApplyItemInfo still sets the
    // previous ranged type, which the next entry then replaces with the new one.
    const Slot aSlot[] = {{pInfoCharacter->wCloseWeapon, 0, NO_CLOSE_WEAPON, true},
                          {pInfoCharacter->wRangeWeapon, 1, NO_RANGE_WEAPON, true},
                          {pInfoCharacter->wShield, 3, NO_SHIELD, false},
                          {pInfoCharacter->wHelmet, 2, NO_HELMET, false}};
    for (const Slot& slot : aSlot) {
        // Id 0 means nothing is worn there. An unknown id or failed load, by contrast, stops the
        // loop, and the slots already filled stay filled.
        if (!slot.wItem) continue;
        const ItemInfo* pItem = FindItem(slot.wItem);
        if (!pItem) {
            LOG_ASSERT_MSG(slot.szMissing);
            return 0;
        }
        if (!SetEquipModel(slot.nIndex, ModelName(pItem))) return 0;
        if (slot.bApply) ApplyItemInfo(pItem);
    }
    return 1;
}

BOOL CCharacter::ChangeEquipment(WORD wItemID, BOOL bOn) {
    if (m_bSpecialBody) return 1;
    if (!m_pWorld || !m_pWorld->GetItemInfoMgr()) return 0;
    const ItemInfo* pItem = FindItem(wItemID);
    if (!pItem) {
        LOG_ASSERT_MSG(NO_ITEM);
        return 0;
    }
    if (!bOn) {
        // Taking off a body part means wearing its default: an item at position 3 is replaced by
        // 10092. For weapons, shield and helmet the id stays that of the removed item, whose
        // position and type are needed below.
        if (WORD wDefault = GetDefaultPart(pItem->m_wEquipPosition)) wItemID = wDefault;
    }
    pItem = FindItem(wItemID);
    if (!pItem) {
        LOG_ASSERT_MSG(NO_ITEM);
        return 0;
    }
    const int nSlot = GetPartSlot(pItem->m_wEquipPosition);
    if (nSlot >= 0 && nSlot < NUM_PARTS) {
        // Reports success though the visible body parts stay as they are; weapons, shield and
        // helmet are still changed during the war.
        if (g_bWarCastle || (m_dwGuildID > 0 && m_dwGuildID == g_dwWarGuild1)) return 1;
        // Must precede SetPartModel, which overwrites the name under which the old model is
        // released.
        ReleaseBodyModel(&m_apModel[nSlot], m_strPartName[nSlot]);
        SetPartModel(nSlot, ModelName(pItem), ColourFlag(pItem));
        m_pCharacterAction->SetModelSlot(&m_apModel[UPPER_PART]);
    } else if (nSlot >= NUM_PARTS) {
        const int nIndex = nSlot - NUM_PARTS;
        ReleaseBodyModel(&m_apModel[nSlot], m_strEquipName[nIndex]);
        if (bOn) {
            SetEquipModel(nIndex, ModelName(pItem));
            ApplyItemInfo(pItem);
        } else {
            const int nType = pItem->m_btWeaponType;
            // Motions return to unarmed only if the removed weapon is of the type now driving
            // them. Taking off a ranged weapon in class 0 changes nothing here.
            if ((m_nWeaponClass == 1 && nType == m_nRangeWeaponType) ||
                (m_nWeaponClass == 0 && nType == m_nCloseWeaponType && nType != NO_KEEP_WEAPON_TYPE))
                m_pCharacterAction->SetWeapon(0);
        }
    }
    return 1;
}
