// Pets: the own pet's information, power and experience for the pet window, a character's pet summoned,
// dismissed and renamed through the character, and the target the own companion attacks. Five types of
// this block are read and dropped.
#include <cstdio>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Helper.h"
#include "game/Game.h"
#include "net/MessagesPet.h"
#include "net/Packet.h"

#undef LOG_SOURCE
// Handlers decode m_Packet into a zeroed message struct, then act on the GUI for the own pet or on
// an owner looked up in the world by id. Summoning, dismissing and renaming change the owner's
// creature first and touch a control only if IsMyId accepts the owner. The two experience globals
// link OnPetInfo, which stores both, with OnPetExp, which replaces only the current value.
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

DWORD g_dwMyPetExp = 0;
// PetExpMsg supplies no maximum to OnPetExp, which shows this stored one. While it is still 0, an
// experience of 50 reads "50/0".
DWORD g_dwMyPetMaxExp = 0;

namespace {

constexpr char BTN_PET_USE[] = "BTN_PET_USE";
constexpr char PET_OFF[] = "Pet Off";
constexpr char PET_ON[] = "Pet On";
constexpr char TXT_PET_EXP[] = "TXT_PET_EXP";
constexpr char PRO_PET_POW[] = "PRO_PET_POW";
constexpr char PRO_PET_EXP[] = "PRO_PET_EXP";
constexpr int PET_POWER_MAXIMUM = 1000;
constexpr int PROGRESS_FLAG = 1;
constexpr int PET_ARG = 0;
constexpr BYTE TARGET_CHARACTER = 0;

void SetControlText(const char* szControl, const char* szText) {
    if (g_pGUI) g_pGUI->SetControlText(szControl, szText, 0);
}

}  // namespace

void CGame::OnPetInfo() {
    PetInfoMsg m{};
    ReadPetInfo(m_Packet, m);
    g_dwMyPetExp = m.dwExp;
    g_dwMyPetMaxExp = m.dwExpMax;
    const WORD* w = m.awValue;
    if (g_pGUI)
        g_pGUI->SetPetInfo(m.szName, m.btValue, m.dwValue, m.dwExp, m.dwExpMax, w[0], w[1], w[2], w[3], w[4], w[5],
                           w[6], w[7]);
}

void CGame::OnPetSummon() {
    PetSummonMsg m{};
    ReadPetSummon(m_Packet, m);
    ICreature* pOwner = m_pWorld ? m_pWorld->FindCharacter(m.dwOwnerID) : nullptr;
    if (!pOwner) return;
    pOwner->SummonPet(m.btType, PET_ARG);
    pOwner->SetPetName(m.szName, PET_ARG);
    // The caption names what the next press does, so it turns to "Pet Off" once the pet is out;
    // OnPetDismiss turns it back.
    if (IsMyId(m.dwOwnerID)) SetControlText(BTN_PET_USE, PET_OFF);
}

void CGame::OnPetDismiss() {
    PetOwnerMsg m{};
    ReadPetOwner(m_Packet, m);
    ICreature* pOwner = m_pWorld ? m_pWorld->FindCharacter(m.dwOwnerID) : nullptr;
    if (!pOwner) return;
    pOwner->DismissPet();
    if (IsMyId(m.dwOwnerID)) SetControlText(BTN_PET_USE, PET_ON);
}

void CGame::OnPetPower() {
    PetPowerMsg m{};
    ReadPetPower(m_Packet, m);
    // Other characters' pets have no bar here.
    if (!IsMyId(m.dwOwnerID) || !g_pGUI) return;
    g_pGUI->SetProgress(PRO_PET_POW, PET_POWER_MAXIMUM, m.wPower, PROGRESS_FLAG, 0);
}

// The empty body still matters: its table row keeps this type away from OnUnknownPacket, whose
// assertion fails on every call.
void CGame::OnIgnored173() {}

void CGame::OnPetTarget() {
    PetTargetMsg m{};
    ReadPetTarget(m_Packet, m);
    if (!m_pWorld) return;
    // Every kind but a character names a monster.
    ICreature* pTarget = m.btTargetKind == TARGET_CHARACTER ? m_pWorld->FindCharacter(m.dwTargetID)
                                                            : m_pWorld->FindMonster(static_cast<WORD>(m.dwTargetID));
    if (pTarget && g_pHelper) g_pHelper->Attack(pTarget);
}

void CGame::OnIgnored175() {}

void CGame::OnIgnored179() {}

void CGame::OnIgnored180() {}

void CGame::OnIgnored182() {}

void CGame::OnPetRename() {
    PetRenameMsg m{};
    ReadPetRename(m_Packet, m);
    ICreature* pOwner = m_pWorld ? m_pWorld->FindCharacter(m.dwOwnerID) : nullptr;
    if (!pOwner) {
        // A string literal is never null, so its negation is false and the assertion fails each
        // time this line runs. Summoning and dismissing skip a missing owner without a log entry.
        LOG_ASSERT(!"Do Not Exist the Character");
        return;
    }
    pOwner->SetPetName(m.szName, PET_ARG);
    if (IsMyId(m.dwOwnerID)) SetControlText(GameScene::EDT_PET_NAME, m.szName);
}

void CGame::OnPetExp() {
    PetExpMsg m{};
    ReadPetExp(m_Packet, m);
    g_dwMyPetExp = m.dwExp;
    // The longest text is two 11-character negative numbers, a slash and the terminator, 24 bytes
    // in all, so 32 hold it.
    char szText[32];
    std::snprintf(szText, sizeof szText, "%d/%d", static_cast<int>(g_dwMyPetExp), static_cast<int>(g_dwMyPetMaxExp));
    SetControlText(TXT_PET_EXP, szText);
    if (g_pGUI)
        g_pGUI->SetProgress(PRO_PET_EXP, static_cast<int>(g_dwMyPetMaxExp), static_cast<int>(g_dwMyPetExp),
                            PROGRESS_FLAG, 0);
}
