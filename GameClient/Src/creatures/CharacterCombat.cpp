// CCharacter in a fight: the weapon it holds and its magic, attack orders and the swing that marks or
// shoots the target, magic and skill casts with the requests the own character sends for them, the hits
// it takes and shows, its death, and the creatures it attacks and is attacked by.
#include <cstring>
#include <string>

#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Character.h"
#include "creatures/CharacterAction.h"
#include "creatures/Helper.h"
#include "creatures/SelectCreature.h"
#include "data/Skill.h"
#include "net/Requests.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/creatures/Character.cpp"

namespace {

// 크리티컬 / 자신타격: the effects of a critical hit and of a hit on the own character.
constexpr char CRITICAL_EFFECT[] = "\xc5\xa9\xb8\xae\xc6\xbc\xc4\xc3";
constexpr char OWN_HIT_EFFECT[] = "\xc0\xda\xbd\xc5\xc5\xb8\xb0\xdd";
// 대상이 어딨냐구
constexpr char NO_ATTACK_TARGET[] = "\xb4\xeb\xbb\xf3\xc0\xcc \xbe\xee\xb5\xf8\xb3\xc4\xb1\xb8";
// 없는 마법 / 없는 아이템 / 없는 스킬 데이터 / 없는 아이템(스킬)
constexpr char NO_MAGIC[] = "\xbe\xf8\xb4\xc2 \xb8\xb6\xb9\xfd";
constexpr char NO_ITEM[] = "\xbe\xf8\xb4\xc2 \xbe\xc6\xc0\xcc\xc5\xdb";
constexpr char NO_SKILL_DATA[] = "\xbe\xf8\xb4\xc2 \xbd\xba\xc5\xb3 \xb5\xa5\xc0\xcc\xc5\xcd";
constexpr char NO_SKILL_ITEM[] = "\xbe\xf8\xb4\xc2 \xbe\xc6\xc0\xcc\xc5\xdb(\xbd\xba\xc5\xb3)";
constexpr char NO_ATTACKER[] = "Remove Attackers : None ";
constexpr char NO_TARGET[] = "RemoveTarget : Target Creature None";

// The chat lines that refuse a skill.
constexpr char SKILL_IN_CASTING[] = "Skill is in casting";
constexpr char SKILL_LOCKED[] = "You are a pig of hacker";
constexpr char NO_CAST_TARGET[] = "No cast target";
constexpr char CANNOT_CAST[] = "Can not cast to the target";
constexpr DWORD REFUSAL_COLOUR = 0xffffff00;

constexpr DWORD DAMAGE_COLOUR = 0xff0000;
// When a swing shows: a close blow marks its target, a shot flies its effect, a magic hits.
constexpr DWORD CLOSE_HIT_MS = 733;
constexpr DWORD MISSILE_MS = 1000;
constexpr DWORD MAGIC_HIT_MS = 1000;

// Whom a magic weapon or a skill may aim at.
constexpr BYTE AIM_OTHER = 0;  // any creature but the caster
constexpr BYTE AIM_SELF = 1;   // the caster only
constexpr BYTE AIM_ANY = 2;    // a magic weapon's rule; a skill takes every value above 1 as any

// Weapon classes (CCreature::SetWeapon): close combat, ranged, and the two magic classes.
constexpr int CLASS_CLOSE = 0;
constexpr int CLASS_RANGED = 1;
bool IsMagicClass(int nClass) { return nClass == 2 || nClass == 3; }

// The pending weapons that set a motion: bare close combat, bare ranged, and the magic items.
constexpr int BARE_CLOSE_ITEM = 10101;
constexpr int BARE_RANGED_ITEM = 10102;
constexpr int MAGIC_ITEMS_ABOVE = 2500;
constexpr int MAGIC_ITEMS_BELOW = 2600;

// The item a cast names, null when there is no catalogue or no such item. A missing item logs its
// text and, for a skill, sets the flag that locks the skills.
const ItemInfo* FindCastItem(World* pWorld, WORD wItem, const char* szMissing, BOOL* pSkillError) {
    ItemInfoMgr* pItemInfoMgr = pWorld ? pWorld->GetItemInfoMgr() : nullptr;
    if (!pItemInfoMgr) {
        LOG_ASSERT(pItemInfoMgr);
        return nullptr;
    }
    const ItemInfo* pInfo = pItemInfoMgr->GetItemInfo(wItem);
    if (!pInfo) {
        LOG_ASSERT_MSG(szMissing);
        if (pSkillError) *pSkillError = 1;
    }
    return pInfo;
}

// The item's skill or effect name; the record's field need not end in a NUL.
std::string SkillName(const ItemInfo* pInfo) {
    return std::string(pInfo->m_szSkillName, strnlen(pInfo->m_szSkillName, sizeof pInfo->m_szSkillName));
}

void RefuseSkill(const char* szText) {
    if (g_pGUI) g_pGUI->AddChatLine("", szText, REFUSAL_COLOUR, 0, 0);
}

}  // namespace

// ---- weapons

void CCharacter::SetWeapon(WORD wItemID) { m_nWeaponItem = wItemID; }

void CCharacter::SetMagicWeapon(BYTE btKind, BYTE btRule) {
    m_btMagicKind = btKind;
    m_btMagicRule = btRule;
}

BOOL CCharacter::GetMagicWeapon(BYTE* pKind, BYTE* pRule) {
    BYTE btKind = 0;
    BYTE btRule = 0;
    BOOL bResult = 1;
    if (IsMagicClass(m_nWeaponClass)) {
        btKind = m_btMagicKind;
        btRule = m_btMagicRule;
    } else if (m_nWeaponClass != CLASS_CLOSE && m_nWeaponClass != CLASS_RANGED) {
        bResult = 0;
    }
    if (pKind) *pKind = btKind;
    if (pRule) *pRule = btRule;
    return bResult;
}

// Waits for a moment without a magic in flight, so a cast keeps the weapon it began with.
void CCharacter::ApplyPendingWeapon() {
    if (m_nWeaponItem < 0 || !m_bMagicReady) return;
    const int nItem = m_nWeaponItem;
    CCreature::SetWeapon(static_cast<WORD>(nItem));
    m_bMagicPending = IsMagicClass(m_nWeaponClass);
    if (m_pCharacterAction) {
        if (nItem == BARE_CLOSE_ITEM) {
            m_pCharacterAction->SetWeapon(static_cast<WORD>(m_nCloseWeaponType));
            m_bMagicPending = 0;
        } else if (nItem == BARE_RANGED_ITEM) {
            m_pCharacterAction->SetWeapon(static_cast<WORD>(m_nRangeWeaponType));
            m_bMagicPending = 0;
        } else if (nItem > MAGIC_ITEMS_ABOVE && nItem < MAGIC_ITEMS_BELOW) {
            m_pCharacterAction->SetWeapon(static_cast<WORD>(m_nCloseWeaponType));
            m_bMagicPending = 1;
        }
    }
    m_nWeaponItem = -1;
    // A new weapon starts without a target.
    g_btTargetType = 0;
    g_dwTargetID = 0;
}

// ---- attacks

ICreature* CCharacter::FindAttackTarget() {
    if (!m_pWorld) return nullptr;
    if (m_btAttackTargetType == CREATURE_MONSTER) return m_pWorld->FindMonster(static_cast<WORD>(m_dwAttackTargetID));
    if (m_btAttackTargetType == CREATURE_CHARACTER) return m_pWorld->FindCharacter(m_dwAttackTargetID);
    return nullptr;
}

void CCharacter::Attack(ICreature* pTarget) {
    if (!pTarget) {
        LOG_ASSERT_MSG(NO_ATTACK_TARGET);
        return;
    }
    if (m_bPlayer) {
        if (!DecideAttack(pTarget)) return;
        if (m_pHelper && m_pHelper->GetKind() == HELPER_SPIRIT) m_pHelper->Attack(pTarget);
    } else if (m_pCharacterAction) {
        m_pCharacterAction->Attack();
    }
    if (ICreature* pPrevious = FindAttackTarget()) pPrevious->SetTargetMark(0, 0);
    m_btAttackTargetType = static_cast<BYTE>(pTarget->GetType());
    m_dwAttackTargetID = pTarget->GetId();
    pTarget->SetTargetMark(m_bPlayer, 1);
    m_bMoveDuringAttack = 0;
    m_dwMotionTime = 0;
    m_bHitDone = 0;
    SetTrace(3);
}

BOOL CCharacter::DecideAttack(ICreature* pTarget) {
    BYTE btKind = 0;
    BYTE btRule = 0;
    if (!CanAttack() || !GetMagicWeapon(&btKind, &btRule)) return 0;
    const bool bSelf = pTarget->GetType() == CREATURE_CHARACTER && pTarget->GetId() == m_dwID;
    switch (btRule) {
    case AIM_OTHER:
        if (bSelf) return 0;
        AttackPhysicalOrMagic(pTarget, btKind);
        return 1;
    case AIM_SELF:
        if (!bSelf) return 0;
        MagicAttack(m_dwID, 1, 0, 1);
        return 1;
    case AIM_ANY:
        if (bSelf)
            MagicAttack(m_dwID, 1, 0, 1);
        else
            AttackPhysicalOrMagic(pTarget, btKind);
        return 1;
    default:
        return 0;
    }
}

void CCharacter::AttackPhysicalOrMagic(ICreature* pTarget, BYTE btKind) {
    if (IsMagicClass(m_nWeaponClass)) {
        if (btKind <= 1) MagicAttack(pTarget->GetId(), 1, pTarget->GetType() == CREATURE_MONSTER, 1);
        return;
    }
    if (!m_pCharacterAction) return;
    m_pCharacterAction->m_bRanged = m_nWeaponClass == CLASS_RANGED;
    m_pCharacterAction->Attack();
}

void CCharacter::StepAttack(DWORD dwElapsedMs) {
    const DWORD dwFrom = m_dwMotionTime;
    const DWORD dwTo = dwFrom + dwElapsedMs;
    if (m_nWeaponClass == CLASS_CLOSE && dwFrom <= CLOSE_HIT_MS && CLOSE_HIT_MS < dwTo && !m_bHitDone) {
        if (ICreature* pTarget = FindAttackTarget()) pTarget->SetTargetMark(m_bPlayer, 1);
        m_bHitDone = 1;
    } else if (m_nWeaponClass == CLASS_RANGED && dwFrom <= MISSILE_MS && MISSILE_MS < dwTo && !m_bHitDone) {
        // A target that has gone gets no missile.
        if (ICreature* pTarget = FindAttackTarget()) m_pWorld->PlayEffect(m_strMissile.c_str(), this, pTarget, 1);
        m_bHitDone = 1;
    }
    if (!m_bMotionEnded) return;
    // The swing is over: the own character asks for the next one, unless a move or a weapon waits.
    if (m_bPlayer && !m_bMoveDuringAttack && (m_nWeaponClass == CLASS_CLOSE || m_nWeaponClass == CLASS_RANGED) &&
        m_nWeaponItem < 0)
        SendAttackRequest();
    m_vPosition.z = m_pWorld->GetHeight(&m_vPosition);
    m_pCharacterAction->Stop();
    m_bHitDone = 0;
}

void CCharacter::SetAttackTime(DWORD dwMs) {
    if (m_pCharacterAction) m_pCharacterAction->m_dwAttackTime = dwMs;
}

void CCharacter::Stop() {
    if (m_pCharacterAction) m_pCharacterAction->Stand();
    Stand();
    m_nState = CREATURE_STAND;
}

// ---- magic

void CCharacter::MagicAttack(DWORD dwTargetID, BOOL bStart, BOOL bMonster, BOOL bSend) {
    if (!m_bMagicReady) return;
    m_bMagicReady = 0;
    m_dwMagicTime = 0;
    if (!bStart || m_bMounted) return;
    m_bMagicMonster = bMonster;
    m_dwMagicTarget = dwTargetID;
    m_bMagicPending = 1;
    if (bSend) SendMagicAttack(dwTargetID, static_cast<BYTE>(bMonster));
}

BOOL CCharacter::SetMagicTarget(DWORD dwTargetID, WORD wSkill) {
    if (ICreature* pTarget = FindAttackTarget()) pTarget->ShowDamage(1, 0);
    m_bMagicPending = 1;
    m_dwMagicTarget = dwTargetID;
    m_bMagicReady = 0;
    return 1;
}

void CCharacter::StepMagic(DWORD dwElapsedMs) {
    if (m_pCharacterAction->m_wReportedState != CREATURE_SKILL) return;
    m_dwMagicTime += dwElapsedMs;
    if (m_dwMagicTime >= MAGIC_HIT_MS && m_bMagicPending) {
        if (m_bPlayer) SendMagicHit(m_dwMagicTarget, static_cast<DWORD>(m_bMagicMonster));
        m_bMagicPending = 0;
    }
    if (!m_bMotionEnded) return;
    m_pCharacterAction->RequestState(ACTION_STAND);
    Stand();
    m_pCharacterAction->ApplyNextState();
    m_dwMagicTime = 0;
}

void CCharacter::CastMagic(WORD wSkill, int nArg, ICreature* pTarget, BOOL bFlag) {
    if (!pTarget) {
        LOG_ASSERT(pTarget);
        return;
    }
    const ItemInfo* pInfo = FindCastItem(m_pWorld, wSkill, NO_MAGIC, nullptr);
    if (!pInfo) return;
    // "A" while the own request's hit is still to come, "B" otherwise.
    const std::string strEffect = SkillName(pInfo) + (m_bMagicPending && !bFlag ? "A" : "B");
    const int nPlayed = m_pWorld->PlayEffect(strEffect.c_str(), this, pTarget, 1);
    m_bMagicReady = 0;
    if (!nPlayed || !m_pCharacterAction) return;
    m_pCharacterAction->SetWeapon(static_cast<WORD>(m_nCloseWeaponType));
    if (m_bMagicPending) m_pCharacterAction->SetSkill(0, 0, 1);
}

// The own character's magic has landed: the hits it brought show now.
void CCharacter::EndMagic(DWORD dwMagicID) {
    if (m_bPlayer && !m_bMagicPending && m_pCharacterAction && m_pWorld) {
        m_pCharacterAction->FireTargets();
        m_pCharacterAction->ClearTargets();
        if (!m_bMoveDuringAttack)
            m_vPosition.z = m_pWorld->GetHeight(&m_vPosition);
        else
            Walk();
    }
    CCreature::EndMagic(dwMagicID);
}

// ---- skills

void CCharacter::CastSkill(WORD wSkill) {
    if (m_nState == CREATURE_SKILL_ACTION) return RefuseSkill(SKILL_IN_CASTING);
    // One failed lookup locks the skills for good.
    if (m_bSkillError) return RefuseSkill(SKILL_LOCKED);
    const ItemInfo* pInfo = FindCastItem(m_pWorld, wSkill, NO_ITEM, &m_bSkillError);
    if (!pInfo) return;
    const ItemSkillData* pSkill = pInfo->GetSkillData();
    if (!pSkill) {
        LOG_ASSERT_MSG(NO_SKILL_DATA);
        m_bSkillError = 1;
        return;
    }
    const BYTE btAim = pSkill->m_btTarget;
    ICreature* pTarget = nullptr;
    if (g_pSelectCreature)
        pTarget = g_pSelectCreature->GetTarget();
    else
        LOG_ASSERT(g_pSelectCreature);
    if (!pTarget || pTarget->GetType() == CREATURE_NPC) {
        if (btAim != AIM_OTHER && btAim != AIM_SELF) return RefuseSkill(NO_CAST_TARGET);
        pTarget = g_pPlayer;
        if (!pTarget) {
            LOG_ASSERT(g_pPlayer);
            return;
        }
    }
    const bool bOwn = pTarget == g_pPlayer;
    if ((btAim == AIM_OTHER && bOwn) || (btAim == AIM_SELF && !bOwn)) return RefuseSkill(CANNOT_CAST);
    SendSkillCast(wSkill, pTarget->GetId(), pTarget->GetType() == CREATURE_MONSTER ? 1 : 0);
}

void CCharacter::UseSkill(ICreature* pTarget, WORD wItemID) {
    // Without its target the skill has nothing to play on or to face.
    if (!pTarget) {
        LOG_ASSERT(pTarget);
        return;
    }
    const ItemInfo* pInfo = FindCastItem(m_pWorld, wItemID, NO_SKILL_ITEM, &m_bSkillError);
    if (!pInfo) return;
    if (const AnimRecord* pAction = g_Skill.Use(this, pTarget, SkillName(pInfo).c_str(), m_nBodyType)) {
        if (m_pCharacterAction) m_pCharacterAction->PlayAction(pAction);
    } else {
        m_bSkillError = 1;
    }
    const Vector3 vTarget = pTarget->GetPosition();
    const Vector3 vFacing = vTarget == m_vPosition ? Vector3(0.0f, 1.0f, 0.0f) : vTarget - m_vPosition;
    SetDirection(&vFacing);
}

// ---- hits

void CCharacter::SetDamage(WORD wDamage, BYTE btCritical) {
    m_DamageInfo = DamageInfo{wDamage, btCritical, this};
    m_dwHitDamage = wDamage;
    m_btHitCritical = btCritical;
}

void CCharacter::ShowDamage(BOOL bDeferred, int nArg) {
    m_bDeferredHit = bDeferred;
    if (!bDeferred) ShowHit();
}

void CCharacter::ShowHit() {
    if (!m_pWorld) {
        LOG_ASSERT(m_pWorld);
        return;
    }
    if (m_btHitCritical) m_pWorld->PlayEffect(CRITICAL_EFFECT, this, this, 0);
    if (m_bPlayer) {
        if (g_pdwMyHP) {
            if (g_pGUI) g_pGUI->SetHP(static_cast<int>(g_pdwMyHP[1]), static_cast<int>(g_pdwMyHP[0]));
        } else {
            LOG_ASSERT(g_pdwMyHP);
        }
        m_pWorld->PlayEffect(OWN_HIT_EFFECT, this, this, 0);
    }
    m_pWorld->ShowDamage(static_cast<WORD>(m_dwHitDamage), m_vPosition, DAMAGE_COLOUR, m_btHitCritical);
}

void CCharacter::SetHP(int nHP, int nMaxHP) {
    // A heal of the own character reaches the GUI at once; a loss waits for its hit to show.
    if (m_bPlayer && nHP > m_nHP && g_pGUI) g_pGUI->SetHP(nMaxHP, nHP);
    CCreature::SetHP(nHP, nMaxHP);
}

BOOL CCharacter::IsDead() {
    return m_pCharacterAction ? m_pCharacterAction->m_wReportedState == CREATURE_DEAD : CCreature::IsDead();
}

void CCharacter::Die() {
    // A new death: its end is shown again.
    m_bMotionEnded = 0;
    if (m_pCharacterAction) m_pCharacterAction->Die();
    if (m_bPlayer && m_pHelper) m_pHelper->OnOwnerDead();
    SetTrace(6);
}

// ---- attackers and targets

void CCharacter::SetMercenary(ICreature* pCreature) { LOG_ASSERT(pCreature); }

void CCharacter::AddAttacker(ICreature* pAttacker) {
    if (!pAttacker) {
        LOG_ASSERT(pAttacker);
        return;
    }
    m_mapAttacker[pAttacker->GetId()] = pAttacker;
}

void CCharacter::RemoveAttacker(ICreature* pAttacker) {
    if (!pAttacker) return;
    if (m_mapAttacker.erase(pAttacker->GetId()) == 0) LOG_ASSERT_MSG(NO_ATTACKER);
}

void CCharacter::AddTarget(ICreature* pTarget) {
    if (!pTarget) {
        LOG_ASSERT(pTarget);
        return;
    }
    // The target's hit waits for this character's blow.
    pTarget->ShowDamage(1, 0);
    m_mapTarget[pTarget->GetId()] = pTarget;
    if (m_pCharacterAction) m_pCharacterAction->AddTarget(pTarget);
}

void CCharacter::RemoveTarget(ICreature* pTarget) {
    if (!pTarget) return;
    if (m_mapTarget.erase(pTarget->GetId()) == 0) LOG_ASSERT_MSG(NO_TARGET);
    if (m_pCharacterAction) m_pCharacterAction->RemoveTarget(pTarget);
}

void CCharacter::FlushHits() {
    if (!m_pCharacterAction) return;
    m_pCharacterAction->FireTargets();
    m_pCharacterAction->ClearTargets();
}

void CCharacter::ReleaseCombatLinks() {
    // Taken out first: the other side may call back into these maps.
    const std::map<DWORD, ICreature*> mapAttacker = std::move(m_mapAttacker);
    const std::map<DWORD, ICreature*> mapTarget = std::move(m_mapTarget);
    m_mapAttacker.clear();
    m_mapTarget.clear();
    for (const auto& [dwID, pAttacker] : mapAttacker)
        if (pAttacker) pAttacker->RemoveTarget(this);
    for (const auto& [dwID, pTarget] : mapTarget)
        if (pTarget) pTarget->RemoveAttacker(this);
}
