// Attacks, hits and deaths as the server settles them: attacker and target turn to each other and the
// attack motion starts; the damage waits in the one hit until the motion shows it. The own character's
// companion hears of what the own character attacks.
#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Creature.h"
#include "creatures/Helper.h"
#include "game/Game.h"
#include "net/MessagesCombat.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr BYTE KIND_CHARACTER = 0;
constexpr BYTE KIND_MONSTER = 1;
constexpr BYTE TARGET_MONSTER = 2;  // g_btTargetType of a monster

}  // namespace

Vector3 CGame::FacingOf(ICreature* pFrom, ICreature* pTo) {
    const Vector3 vFrom = pFrom->GetPosition();
    const Vector3 direction = pTo->GetPosition() - vFrom;
    return direction == Vector3() ? Vector3(0.0f, 1.0f, 0.0f) : direction;
}

void CGame::OnMonsterHp() {
    LOG_ASSERT(m_pWorld);
    MonsterHpMsg m{};
    ReadMonsterHp(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pMonster = m_pWorld->FindMonster(m.wID);
    LOG_ASSERT(pMonster);
    if (pMonster) pMonster->SetHP(static_cast<int>(m.dwHP), static_cast<int>(m.dwMaxHP));
}

void CGame::OnCharacterHitMonster() {
    CharacterHitMonsterMsg m{};
    ReadCharacterHitMonster(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pCharacter = m_pWorld->FindCharacter(m.dwCharacterID);
    ICreature* pMonster = m_pWorld->FindMonster(m.wMonsterID);
    if (!pCharacter || !pMonster) return;
    pMonster->SetDamage(m.wDamage, m.btCritical);
    pCharacter->AddTarget(pMonster);
    pMonster->AddAttacker(pCharacter);
    int nHP = 0, nMaxHP = 0;
    pMonster->GetHP(&nHP, &nMaxHP);
    // Below 0 too; the maximum stays.
    pMonster->SetHP(nHP - static_cast<int>(m.wDamage), 0);
    if (IsMyId(m.dwCharacterID) && g_pHelper) g_pHelper->OnTarget(pMonster->GetName());
}

void CGame::OnMonsterHitCharacter() {
    MonsterHitCharacterMsg m{};
    ReadMonsterHitCharacter(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pCharacter = m_pWorld->FindCharacter(m.dwCharacterID);
    ICreature* pMonster = m_pWorld->FindMonster(m.wMonsterID);
    if (!pCharacter || !pMonster || pMonster->GetState() == CREATURE_DEAD) return;
    const Vector3 direction = FacingOf(pMonster, pCharacter);
    pMonster->SetDirection(&direction);
    // Only the own character's hits are shown and linked.
    const bool bOwn = IsMyId(m.dwCharacterID);
    if (bOwn) pCharacter->SetDamage(m.wDamage, m.btCritical);
    pMonster->Attack(pCharacter);
    if (bOwn) {
        pMonster->AddTarget(pCharacter);
        pCharacter->AddAttacker(pMonster);
    }
    pMonster->SetAttackTime(m.dwAttackTime);
}

void CGame::OnCharacterDie() {
    LOG_ASSERT(m_pWorld);
    const DWORD dwID = ReadMessage(m_Packet, ReadDwordMsg).dwValue;
    if (m_pWorld) {
        if (ICreature* pCharacter = m_pWorld->FindCharacter(dwID)) pCharacter->Die();
    }
    // Also when the own creature is gone already.
    if (IsMyId(dwID) && g_pGUI) g_pGUI->SetPlayerAlive(0);
}

void CGame::OnMonsterDie() {
    LOG_ASSERT(m_pWorld);
    const WordMsg m = ReadMessage(m_Packet, ReadWordMsg);
    if (!m_pWorld) return;
    if (ICreature* pMonster = m_pWorld->FindMonster(m.wValue)) pMonster->Die();
}

void CGame::OnTargetHp() {
    LOG_ASSERT(g_pGUI);
    LOG_ASSERT(m_pWorld);
    // The hit points are a monster's: a character target's id must not name a monster of the same number.
    if (!m_pWorld || g_btTargetType != TARGET_MONSTER) return;
    ICreature* pMonster = m_pWorld->FindMonster(static_cast<WORD>(g_dwTargetID));
    if (!pMonster) return;
    // Read only once a monster target is found.
    const DwordMsg m = ReadMessage(m_Packet, ReadDwordMsg);
    pMonster->SetHP(static_cast<int>(m.dwValue), 0);
}

void CGame::OnCharacterAttack() {
    CharacterAttackMsg m{};
    ReadCharacterAttack(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pAttacker = m_pWorld->FindCharacter(m.dwAttackerID);
    ICreature* pTarget = nullptr;
    if (m.btTargetKind == KIND_CHARACTER)
        pTarget = m_pWorld->FindCharacter(m.dwTargetID);
    else if (m.btTargetKind == KIND_MONSTER)
        pTarget = m_pWorld->FindMonster(static_cast<WORD>(m.dwTargetID));
    if (!pAttacker || !pTarget || pAttacker->GetState() == CREATURE_DEAD) return;

    const Vector3 direction = FacingOf(pAttacker, pTarget);
    pAttacker->SetDirection(&direction);
    if (g_pGUI) g_pGUI->SetDirection(direction.x, direction.y);
    pAttacker->SetAttackTime(m.dwAttackTime);
    pAttacker->Attack(pTarget);
    // Whoever attacked: the chase step may ask for the next attack.
    m_bAttackSent = 0;
    if (g_pHelper && m.dwAttackerID == m_dwPlayer) g_pHelper->OnTarget(pTarget->GetName());
}

void CGame::OnAttackRange() {
    const ByteMsg m = ReadMessage(m_Packet, ReadByteMsg);
    m_fAttackRange = static_cast<float>(m.btValue);
}
