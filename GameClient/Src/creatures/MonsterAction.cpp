/*
 * Runs a monster's motions as a small state machine that Update steps once per frame. A requested
 * state waits in m_wNextState until Update finds the current motion over; EnterState then binds
 * the new item, fills the record the model plays and sets the speed. Stand and move count as over
 * on each update, so they give way at once, while attacks and death play to their end first. Init
 * must come before SetMonster, because the record that ApplyMotion fills is created there.
 */
#include "creatures/MonsterAction.h"

#include "Common/Interface/Creature.h"
#include "Common/Interface/Model.h"
#include "base/ErrLog.h"
#include "creatures/ActionSound.h"

namespace {

// 몬스터가 없당 / 없는 액션
constexpr char NO_MONSTER[] = "\xb8\xf3\xbd\xba\xc5\xcd\xb0\xa1 \xbe\xf8\xb4\xe7";
constexpr char NO_ACTION[] = "\xbe\xf8\xb4\xc2 \xbe\xd7\xbc\xc7";

// The end frame is included in the count: frames 10 to 19 make 10 frames.
AnimRecord RecordOf(const MonsterMotionItem& item) {
    return {item.dwStartFrame, item.dwEndFrame, item.dwEndFrame - item.dwStartFrame + 1, item.dwAnimation};
}

}  // namespace

CMonsterAction::CMonsterAction() = default;

CMonsterAction::~CMonsterAction() {
    m_pAction.reset();
    m_mapTarget.clear();
}

void CMonsterAction::Init(Model* pModel, ICreature* pCreature) {
    LOG_ASSERT(pModel);
    LOG_ASSERT(pCreature);
    m_pModel = pModel;
    m_pCreature = pCreature;
    m_dwMotionTime = 0;
    m_dwFrameTime = 0;
    m_pAction = std::make_unique<AnimRecord>();
}

// The kind is stored before the lookup, so GetKind returns the requested kind even when this
// fails.
BOOL CMonsterAction::SetMonster(DWORD dwMonster) {
    LOG_ASSERT(dwMonster);
    m_dwKind = dwMonster;
    m_pMonster = g_pMonsterState ? g_pMonsterState->GetMonsterMotion(dwMonster) : nullptr;
    if (!m_pMonster) {
        LOG_ASSERT_MSG(NO_MONSTER);
        return 0;
    }
    // The order matters: SetGroup picks the group, Bind takes the state's item from it, and
    // ApplyMotion copies that item into the record.
    SetGroup(1);
    Bind();
    ApplyMotion();
    return 1;
}

void CMonsterAction::SetGroup(BOOL bGroup0) {
    if (!m_pMonster) {
        LOG_ASSERT(m_pMonster);
        return;
    }
    m_bGroup0 = bGroup0;
    m_pMode = &m_pMonster->aGroup[bGroup0 ? 0 : 1];
}

BOOL CMonsterAction::GetMotionRecord(AnimRecord* pOut, BOOL bGroup0, BYTE index) const {
    if (!m_pMonster || !pOut) return 0;
    if (index >= MotionFile::MONSTER_ITEMS) {
        LOG_ASSERT_MSG(NO_ACTION);
        return 0;
    }
    *pOut = RecordOf(m_pMonster->aGroup[bGroup0 ? 0 : 1].aItem[index]);
    return 1;
}

// The item of the current group with the state's number. A state past the group's items keeps the bound
// item: the monster asks only for 0, 1, 2 and 8.
void CMonsterAction::Bind() {
    if (!m_pMode) {
        LOG_ASSERT(m_pMode);
        return;
    }
    if (m_wState >= MotionFile::MONSTER_ITEMS) {
        LOG_ASSERT_MSG(NO_ACTION);
        return;
    }
    m_pMotion = &m_pMode->aItem[m_wState];
}

// An item without animation keeps the previous record, and plays no sound.
void CMonsterAction::ApplyMotion() {
    if (!m_pMotion) {
        LOG_ASSERT(m_pMotion);
        return;
    }
    if (!m_pAction) {
        LOG_ASSERT(m_pAction);
        return;
    }
    if (m_pMotion->dwAnimation == 0) return;
    *m_pAction = RecordOf(*m_pMotion);
    PlayMotionSound(m_pSound, g_pMonsterState, m_pMotion->wSound);
}

// Shrinks the record to its end frame alone: a motion ending at frame 40 becomes {40, 40, 1,
// handle}.
void CMonsterAction::HoldLastFrame() {
    if (!m_pMotion || !m_pAction) return;
    *m_pAction = {m_pMotion->dwEndFrame, m_pMotion->dwEndFrame, 1, m_pMotion->dwAnimation};
}

// Measuring also switches the model to m_pAction, so the model points at that record afterwards.
DWORD CMonsterAction::CurrentLength() {
    if (!m_pModel) {
        LOG_ASSERT(m_pModel);
        return 0;
    }
    m_pModel->SetAnimation(m_pAction.get());
    return m_pModel->GetAnimationLength();
}

// Adds this frame's share, because Update advances m_dwMotionTime only at its end. With length
// 1000, speed 2, motion time 480 and a 20 ms frame, 960 + 40 reaches 1000 and the motion is over.
bool CMonsterAction::IsMotionDone() {
    const DWORD dwLength = CurrentLength();
    return static_cast<float>(dwLength) <=
           static_cast<float>(GetFrame()) + static_cast<float>(m_dwFrameTime) * m_fSpeed;
}

void CMonsterAction::EnterState() {
    m_dwMotionTime = 0;
    m_dwFrameTime = 0;
    m_bFinished = 0;
    m_wState = m_wNextState;
    Bind();
    ApplyMotion();
    // Reset first, so that the speed of an earlier attack does not carry over into this motion.
    m_fSpeed = 1.0f;
    if (!IsAttack() || m_dwAttackTime == 0 || !m_pModel || !m_pMotion) return;
    DWORD dwLength = 0;
    if (m_pMotion->dwAnimation) {
        // Measured from the bound item, not from m_pAction, which still holds the previous motion
        // when the item has no animation.
        m_measuredRecord = RecordOf(*m_pMotion);
        m_pModel->SetAnimation(&m_measuredRecord);
        dwLength = m_pModel->GetAnimationLength();
    }
    // A motion of no length keeps its own speed: at speed 0 it would never end.
    if (dwLength) m_fSpeed = static_cast<float>(dwLength) / static_cast<float>(m_dwAttackTime);
}

void CMonsterAction::Update(DWORD dwElapsedMs) {
    m_dwFrameTime = dwElapsedMs;
    bool bOver = true;
    if (IsAttack()) {
        const float fPlayed = static_cast<float>(GetFrame()) + static_cast<float>(m_dwFrameTime) * m_fSpeed;
        // The blow is tested before the end of the motion, so one long frame that crosses both
        // points still lands it.
        if (m_bArmed && !m_bFinished && static_cast<float>(CurrentLength() / 2) <= fPlayed) {
            FireTargets();
            m_bArmed = 0;
        }
        bOver = IsMotionDone();
        if (bOver) HoldLastFrame();
    } else if (m_wState == MONSTER_ACTION_DIE) {
        bOver = IsMotionDone();
    }
    if (bOver) {
        // Rearms for the next attack, while m_bFinished keeps the held one from striking again.
        m_bArmed = 1;
        m_bFinished = 1;
        if (!m_bGroup0 && IsAttack()) ClearTargets();
        if (m_wNextState != m_wState) {
            EnterState();
            m_bFinished = 0;
            // The new motion has already played this frame's time; returning here keeps it from
            // being added twice.
            m_dwMotionTime = dwElapsedMs;
            return;
        }
        if (m_wState != MONSTER_ACTION_STAND && m_wState != MONSTER_ACTION_MOVE) HoldLastFrame();
    }
    m_dwMotionTime += dwElapsedMs;
}

void CMonsterAction::AddTarget(ICreature* pTarget) {
    if (!pTarget) {
        LOG_ASSERT(pTarget);
        return;
    }
    const DamageInfo* pDamage = pTarget->GetDamageInfo();
    if (!pDamage) {
        LOG_ASSERT(pDamage);
        return;
    }
    // The hit is read from the creature now, not when the blow lands. Adding the same id again
    // replaces its entry.
    m_mapTarget[pTarget->GetId()] = ActionTarget{pDamage->wDamage, pDamage->btCritical, pTarget};
}

void CMonsterAction::RemoveTarget(ICreature* pTarget) {
    if (pTarget) m_mapTarget.erase(pTarget->GetId());
}

void CMonsterAction::ClearTargets() { m_mapTarget.clear(); }

// Entries stay listed after the blow; Update clears them when an attack of the battle group ends.
void CMonsterAction::FireTargets() {
    // ShowDamage's second argument is ignored by every creature.
    for (auto& [dwID, target] : m_mapTarget) {
        if (!target.pCreature) continue;
        target.pCreature->SetDamage(target.wDamage, target.btCritical);
        target.pCreature->ShowDamage(0, 0);
    }
}
