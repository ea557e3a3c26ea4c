/*
 * Chooses a mount's motion from the state tables and turns it into the animation record and
 * sounds. The setters go through Bind, which looks the motion up, and then ApplyMotion, which
 * writes the record and may play the sound. Update stores the elapsed time, freezes finished
 * motions that do not loop and times the footsteps. Init must run first, because it creates the
 * record.
 */
#include "creatures/VehicleAction.h"

#include "Common/Interface/Model.h"
#include "base/ErrLog.h"
#include "creatures/ActionSound.h"
#include "creatures/MotionBinding.h"

namespace {

// Rows 0 to 2 are the mount's standing, walking and running: they loop and never hold their last frame.
constexpr WORD LAST_LOOPING_ROW = 2;
// The running row, whose loop phase plays its sound as footsteps.
constexpr WORD RUN_ROW = 2;
constexpr WORD LOOP_PHASE = 1;

WORD WeaponIndexOfItem(WORD itemType) { return (itemType == 11 || itemType == 12) ? VEHICLE_WEAPON_INDEX : 0; }

}  // namespace

void CVehicleAction::Init(Model* pModel) {
    LOG_ASSERT(pModel);
    m_pAction = std::make_unique<AnimRecord>();
    m_pModel = pModel;
}

// Looks up the motion set for the current kind and weapon, then the motion for mode, row and
// phase. The three indexes are stored only on success, and on failure the old set is put back, so
// callers skip ApplyMotion.
bool CVehicleAction::Bind(WORD wMode, WORD wRow, WORD wPhase) {
    LOG_ASSERT(g_pVehicleState);
    VehicleMotionSet* pOldSet = m_pSet;
    m_pSet = g_pVehicleState ? g_pVehicleState->GetMotionSet(m_nKind, m_wWeaponIndex) : nullptr;
    if (!m_pSet) {
        LOG_ASSERT(m_pSet);
        m_pSet = pOldSet;
        return false;
    }
    if (!BindMotion(*m_pSet, wMode, wRow, wPhase, m_pBlock, m_pRow, m_pMotion)) {
        m_pSet = pOldSet;
        return false;
    }
    m_wMode = wMode;
    m_wRow = wRow;
    m_wPhase = wPhase;
    return true;
}

void CVehicleAction::ApplyMotion() {
    if (!m_pMotion) {
        LOG_ASSERT(m_pMotion);
        return;
    }
    // Both end frames belong to the motion, hence the extra one in the count: frames 10 to 25 make
    // 16.
    if (m_pAction) {
        *m_pAction = AnimRecord{m_pMotion->dwStartFrame, m_pMotion->dwEndFrame,
                                m_pMotion->dwEndFrame - m_pMotion->dwStartFrame + 1, m_pMotion->dwBodyAnimation};
    } else {
        LOG_ASSERT(m_pAction);
    }
    // The running loop stays silent here because PlayFootsteps repeats its sound.
    if (!(m_wRow == RUN_ROW && m_wPhase == LOOP_PHASE)) PlayMotionSound(m_pSound, g_pVehicleState, m_pMotion->wSound);
}

void CVehicleAction::SetKind(int kind) {
    // Stored first because Bind reads it for the lookup.
    m_nKind = kind;
    if (Bind(m_wMode, m_wRow, m_wPhase)) ApplyMotion();
}

void CVehicleAction::SetVehicleType(WORD type) {
    if (Bind(type == VEHICLE_TYPE_BLOCK2 ? 2 : 1, m_wRow, m_wPhase)) ApplyMotion();
}

void CVehicleAction::SetWeapon(WORD itemType) {
    m_wWeaponIndex = WeaponIndexOfItem(itemType);
    if (Bind(m_wMode, m_wRow, m_wPhase)) ApplyMotion();
}

void CVehicleAction::SetWeaponIndex(WORD index) {
    m_wWeaponIndex = index == VEHICLE_WEAPON_INDEX ? VEHICLE_WEAPON_INDEX : 0;
    if (Bind(m_wMode, m_wRow, m_wPhase)) ApplyMotion();
}

void CVehicleAction::SetRow(WORD row) {
    // A new row starts at phase 0. If it cannot be bound, the current motion and its frame time
    // stay as they were.
    if (!Bind(m_wMode, row, 0)) return;
    m_dwFrameTime = 0;
    ApplyMotion();
}

void CVehicleAction::SetPhase(BYTE phase) {
    if (!Bind(m_wMode, m_wRow, phase)) return;
    m_dwFrameTime = 0;
    ApplyMotion();
}

void CVehicleAction::ResetPhase() { SetPhase(0); }

void CVehicleAction::SetModel(Model* pModel) {
    LOG_ASSERT(pModel);
    m_pModel = pModel;
}

void CVehicleAction::SetSound(SoundObject3D* pSound) {
    LOG_ASSERT(pSound);
    m_pSound = pSound;
}

AnimRecord* CVehicleAction::GetAction() {
    LOG_ASSERT(m_pAction);
    return m_pAction.get();
}

bool CVehicleAction::IsMotionDone() {
    if (!m_pModel) {
        LOG_ASSERT(m_pModel);
        return false;
    }
    if (!m_pAction) return false;
    // The length below is that of the animation set on the model, so this record has to be set
    // first.
    m_pModel->SetAnimation(m_pAction.get());
    // The latest elapsed time is added to look one step ahead: with length 1000, clock 980 and 33
    // elapsed, 1013 already counts as done.
    return m_dwClock + m_dwFrameTime >= m_pModel->GetAnimationLength();
}

// Shrinks the record to the motion's last frame: 10 to 25 becomes 25 to 25 with a count of 1. The
// next ApplyMotion restores the full range.
void CVehicleAction::HoldLastFrame() {
    if (!m_pMotion || !m_pAction) return;
    *m_pAction = AnimRecord{m_pMotion->dwEndFrame, m_pMotion->dwEndFrame, 1, m_pMotion->dwBodyAnimation};
}

void CVehicleAction::PlayFootsteps() {
    if (!m_pSound || !m_pModel || !m_pMotion || m_wPhase != LOOP_PHASE) return;
    if (m_dwFootstepTime < m_pModel->GetAnimationLength()) return;
    // The timer restarts only when a footstep was played; otherwise the next update tries again.
    if (PlayFootstep(m_pSound, g_pVehicleState, m_pMotion->wSound, m_bWading)) m_dwFootstepTime = 0;
}

void CVehicleAction::Update(DWORD dwElapsedMs) {
    m_dwFrameTime = dwElapsedMs;
    m_dwFootstepTime += dwElapsedMs;
    if (m_wRow > LAST_LOOPING_ROW && IsMotionDone()) HoldLastFrame();
    PlayFootsteps();
}
