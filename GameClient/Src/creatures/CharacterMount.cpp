// CCharacter riding and its companions: the mount linked to the character's action, the pet summoned,
// named and dismissed, the guild title with its colour, and the personal-shop title.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Character.h"
#include "creatures/CharacterAction.h"
#include "creatures/Helper.h"
#include "creatures/Pet.h"
#include "creatures/Vehicle.h"
#include "creatures/VehicleAction.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/creatures/Character.cpp"

namespace {

constexpr float COMPANION_HEIGHT_MOUNTED = 1.9f;
constexpr float COMPANION_HEIGHT_ON_FOOT = 1.2f;

constexpr size_t TITLE_ROOM = 32;  // both titles, with their terminator
constexpr BYTE GUILD_RANK_VICE_MASTER = 2;
constexpr BYTE GUILD_RANK_MASTER = 3;
constexpr char VICE_MASTER[] = "Vice master";
constexpr char MASTER[] = "Master";

constexpr DWORD GUILD_COLOR_NONE = 0xff00ffff;
constexpr DWORD GUILD_COLOR_OWN = 0xffc00000;
constexpr DWORD GUILD_COLOR_OTHER = 0xff0000c0;

// Pet types from this one on make no pet: the message only takes the companion away.
constexpr BYTE FIRST_NO_PET_TYPE = 100;

// Copies at most room - 1 bytes, ending on a whole CP949 character, and terminates.
void CopyTitle(char (&szTitle)[TITLE_ROOM], const std::string& strText) {
    const size_t nLength = ErrLog::Cp949Prefix(strText, TITLE_ROOM - 1);
    std::memcpy(szTitle, strText.data(), nLength);
    szTitle[nLength] = '\0';
}

}  // namespace

void CCharacter::Mount(InfoVehicle* pInfo) {
    // The old mount goes in the base Mount: the action must not keep its action a moment longer.
    if (m_pCharacterAction) m_pCharacterAction->m_pVehicleAction = nullptr;
    CCreature::Mount(pInfo);
    if (!m_pVehicle) {
        // A mount that could not be made leaves the character's motions as they were.
        LOG_ASSERT(m_pVehicle);
        return;
    }
    if (!m_pCharacterAction) return;
    CVehicleAction* pActionMgr = LinkMountAction();
    const WORD wMode = static_cast<WORD>(ACTION_MODE_MOUNTED + (pActionMgr ? pActionMgr->GetMode() : 0));
    m_pCharacterAction->SetMode(wMode);
    m_pCharacterAction->Stand();
    if (m_pHelper) {
        m_pHelper->SetHeight(COMPANION_HEIGHT_MOUNTED);
        m_pHelper->SetMoveSpeed(m_fSpeed);
    }
}

CVehicleAction* CCharacter::LinkMountAction() {
    if (!m_pVehicle) {
        LOG_ASSERT(m_pVehicle);
        return nullptr;
    }
    if (!m_pCharacterAction) return nullptr;
    CVehicleAction* pActionMgr = m_pVehicle->GetActionMgr();
    if (!pActionMgr) WriteAssertLog(LOG_SOURCE, __LINE__, "%s", "m_pActionMgr");
    m_pCharacterAction->m_pVehicleAction = pActionMgr;
    if (pActionMgr) {
        pActionMgr->SetKind(m_pCharacterAction->m_nKind);
        pActionMgr->SetWeaponIndex(m_pCharacterAction->m_wWeaponIndex);
    }
    return pActionMgr;
}

void CCharacter::Dismount() {
    if (m_pCharacterAction) m_pCharacterAction->m_pVehicleAction = nullptr;
    CCreature::Dismount();
    if (m_pCharacterAction) m_pCharacterAction->SetMode(ACTION_MODE_PEACE);
    if (m_pHelper) {
        m_pHelper->SetHeight(COMPANION_HEIGHT_ON_FOOT);
        m_pHelper->SetMoveSpeed(m_fSpeed);
    }
}

void CCharacter::SetShopTitle(const char* szTitle) {
    const std::string strTitle = szTitle ? szTitle : "";
    if (strTitle.size() >= TITLE_ROOM) LOG_ASSERT(!"Over Length The ShopTitle");
    CopyTitle(m_szShopTitle, strTitle);
}

const char* CCharacter::GetShopTitle() { return m_szShopTitle[0] ? m_szShopTitle : nullptr; }

BOOL CCharacter::HasShopTitle() { return m_szShopTitle[0] ? 1 : 0; }

void CCharacter::SetGuild(const char* szGuild, DWORD dwGuildID, BYTE btRank, int nArg) {
    m_dwGuildID = dwGuildID;
    const std::string strGuild = szGuild ? szGuild : "";
    std::string strTitle;
    if (btRank == GUILD_RANK_VICE_MASTER)
        strTitle = strGuild + " " + VICE_MASTER;
    else if (btRank == GUILD_RANK_MASTER)
        strTitle = strGuild + " " + MASTER;
    else if (strGuild != " ")
        strTitle = strGuild;
    CopyTitle(m_szGuildTitle, strTitle);
    UpdateGuildColor();
}

void CCharacter::UpdateGuildColor() {
    // Each entry in turn sets the colour: the last one alone decides it.
    for (DWORD dwGuild : g_adwColorGuild) {
        if (dwGuild == 0)
            m_dwGuildColor = GUILD_COLOR_NONE;
        else if (dwGuild == m_dwGuildID)
            m_dwGuildColor = GUILD_COLOR_OWN;
        else
            m_dwGuildColor = GUILD_COLOR_OTHER;
    }
}

void CCharacter::SummonPet(BYTE btType, int nArg) {
    DismissPet();
    if (btType >= FIRST_NO_PET_TYPE) return;
    CPet* pPet = new (std::nothrow) CPet;
    if (!pPet) {
        LOG_ASSERT(!"Failed Allocate Memory");
        return;
    }
    m_pHelper = pPet;
    if (m_bPlayer) g_pHelper = pPet;
    pPet->Init(m_pWorld, this);
    pPet->SetMoveSpeed(m_fSpeed);
    pPet->Load(btType);
}

void CCharacter::DismissPet() {
    delete std::exchange(m_pHelper, nullptr);
    // Another player's pet going leaves the own companion where it is.
    if (m_bPlayer) g_pHelper = nullptr;
}

void CCharacter::SetPetName(const char* szName, int nArg) {
    if (!m_pHelper) {
        LOG_ASSERT(!"Have No the Pet");
        return;
    }
    // The spirit guide has no name to set.
    if (szName && m_pHelper->GetKind() == HELPER_PET) static_cast<CPet*>(m_pHelper)->SetName(szName);
}
