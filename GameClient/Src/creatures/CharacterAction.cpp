#include "creatures/CharacterAction.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "Common/Interface/Creature.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/World.h"
#include "Common/Random.h"
#include "base/ErrLog.h"
#include "creatures/ActionSound.h"
#include "creatures/MotionBinding.h"
#include "creatures/VehicleAction.h"

namespace {

// 기본화살: the effect a ranged blow launches.
constexpr char DEFAULT_EFFECT[] = "\xb1\xe2\xba\xbb\xc8\xad\xbb\xec";

constexpr DWORD SKILL_MS = 1500;
// The single-precision constant nearest to 1/1500: a skill's three phases take 1500 ms.
constexpr float SKILL_SPEED = 1.0f / static_cast<float>(SKILL_MS);
// A played action takes 2500 ms (in double precision: 0.0004f would stretch it by a frame).
constexpr double PLAYED_ACTION_SPEED = 0.0004;

// A row (or played action) of no length; its state ends at once.
constexpr char STILL_ROW[] = "motion without length: kind %d weapon %u block %u row %d (state %u)";
constexpr WORD ROWS_NONE = 0xFFFF;  // a played action's row in the key of the logged rows

constexpr int MAX_REPEAT = 100;
constexpr BYTE MAX_SKILL_KIND = 4;

// Rows of the entry table.
constexpr WORD ROW_STAND = 0;
constexpr WORD ROW_WALK = 1;
constexpr WORD ROW_MOVE = 2;
constexpr WORD ROW_DIE = 3;
constexpr WORD ROW_TO_WALK = 4;  // in peace; in battle the walk row
constexpr WORD ROW_TO_MOVE = 5;  // in peace; in battle the move row
constexpr WORD ROW_FIRST_ATTACK = 6;
constexpr int NUM_ATTACK_ROWS = 4;
constexpr WORD ROW_STRIKE = 11;
constexpr WORD ROW_FIRST_SKILL = 14;

// The weapon index of a held item's type; every type not listed gives 0.
struct WeaponIndexOfType {
    WORD wItemType;
    WORD wIndex;
};
constexpr WeaponIndexOfType WEAPON_INDEX_TABLE[] = {
    {1, 2},   {2, 4},   {3, 5},   {4, 6},   {5, 6},   {6, 9},   {7, 10},  {8, 12},  {9, 5},
    {10, 14}, {11, 15}, {12, 15}, {13, 17}, {14, 18}, {16, 19}, {17, 20}, {18, 21}, {48, 24},
};
// The weapon index whose own set a mounted character keeps; every other rides on set 0.
constexpr WORD MOUNTED_WEAPON_INDEX = 15;
// Weapon indexes that may shoot.
constexpr WORD RANGED_WEAPON_INDEXES[] = {0, 1, 4, 7};

// What entering a state does to the mode, the visible state it reports to the creature, and whether
// each step of the state reports that state in the reported-state field.
enum ModeChange { KEEP_MODE, BATTLE_FROM_PEACE, ALWAYS_BATTLE };
struct StateEntry {
    ModeChange eModeChange;
    int nVisibleState;
    bool bReportedByStep;
};
constexpr StateEntry STATE_ENTRY[NUM_ACTION_STATES] = {
    {KEEP_MODE, CREATURE_STAND, true},           // 0 stand
    {KEEP_MODE, CREATURE_MOVE, false},           // 1 walk
    {KEEP_MODE, CREATURE_MOVE, true},            // 2 move
    {KEEP_MODE, CREATURE_ATTACK, true},          // 3
    {KEEP_MODE, CREATURE_ATTACK, true},          // 4
    {BATTLE_FROM_PEACE, CREATURE_ATTACK, true},  // 5 attack
    {KEEP_MODE, CREATURE_DEAD, true},            // 6 die
    {BATTLE_FROM_PEACE, CREATURE_MOVE, true},    // 7
    {ALWAYS_BATTLE, CREATURE_SKILL, true},       // 8 skill
    {KEEP_MODE, CREATURE_SKILL_ACTION, false},   // 9 played action
    {KEEP_MODE, CREATURE_HOLD, true},            // 10 hold
};

AnimRecord RecordOf(const Motion& motion, DWORD dwHandle) {
    return AnimRecord{motion.dwStartFrame, motion.dwEndFrame, motion.dwEndFrame - motion.dwStartFrame + 1, dwHandle};
}

}  // namespace

WORD WeaponIndexOf(WORD itemType) {
    for (const WeaponIndexOfType& entry : WEAPON_INDEX_TABLE)
        if (entry.wItemType == itemType) return entry.wIndex;
    return 0;
}

CCharacterAction::CCharacterAction() {
    LOG_ASSERT(g_pCharacterState);
    std::snprintf(m_szEffect, sizeof m_szEffect, "%s", DEFAULT_EFFECT);
}

CCharacterAction::~CCharacterAction() {
    m_mapTarget.clear();
}

void CCharacterAction::Init(Model** ppModel, World* pWorld, ICreature* pCreature) {
    // The records lie in the action, with what a frame reads beside them.
    m_record = AnimRecord{};
    m_pAction = &m_record;
    m_weaponRecord = AnimRecord{};
    m_pWeaponAction = &m_weaponRecord;
    m_ppModel = ppModel;
    m_pWorld = pWorld;
    m_pCreature = pCreature;
    LOG_ASSERT(m_pCreature);
    m_pSound = m_pCreature ? m_pCreature->GetSoundObject() : nullptr;
}

void CCharacterAction::SetModelSlot(Model** ppModel) { m_ppModel = ppModel; }

AnimRecord* CCharacterAction::GetAction() {
    LOG_ASSERT(m_pAction);
    return m_pAction;
}

// ---- binding and applying motions

MotionSet* CCharacterAction::MotionSetOfMode(WORD wMode) const {
    if (!g_pCharacterState) return nullptr;
    WORD wIndex = m_wWeaponIndex;
    if (wMode >= ACTION_MODE_MOUNTED) wIndex = wIndex == MOUNTED_WEAPON_INDEX ? MOUNTED_WEAPON_INDEX : 0;
    return g_pCharacterState->GetMotionSet(m_nKind, wIndex);
}

bool CCharacterAction::Bind(WORD wRow, WORD wPhase) {
    if (!m_pWeapon) {
        LOG_ASSERT(m_pWeapon);
        return false;
    }
    if (!BindMotion(*m_pWeapon, m_wMode, wRow, wPhase, m_pBlock, m_pRow, m_pMotion)) return false;
    m_wRow = wRow;
    m_wPhase = wPhase;
    return true;
}

bool CCharacterAction::TakeMotionSet(MotionSet* pSet) {
    MotionSet* pOld = m_pWeapon;
    m_pWeapon = pSet;
    if (m_pWeapon) return true;
    LOG_ASSERT(m_pWeapon);
    m_pWeapon = pOld;
    return false;
}

void CCharacterAction::ApplyMotion() {
    if (!m_pMotion) {
        LOG_ASSERT(m_pMotion);
        return;
    }
    if (m_pAction && m_pWeaponAction) {
        *m_pAction = RecordOf(*m_pMotion, m_pMotion->dwBodyAnimation);
        *m_pWeaponAction = RecordOf(*m_pMotion, m_pMotion->dwWeaponAnimation);
    } else {
        LOG_ASSERT(m_pAction);
    }
    // The move step plays the loop's sound as footsteps.
    if (!(m_wState == ACTION_MOVE && m_wPhase == PHASE_LOOP))
        PlayMotionSound(m_pSound, g_pCharacterState, m_pMotion->wSound);
    if (m_pVehicleAction) m_pVehicleAction->SetPhase(static_cast<BYTE>(m_wPhase));
}

bool CCharacterAction::BindAndApply(WORD wRow, WORD wPhase) {
    if (!Bind(wRow, wPhase)) return false;
    ApplyMotion();
    return true;
}

void CCharacterAction::HoldLastFrame() {
    if (!m_pMotion) {
        LOG_ASSERT(m_pMotion);
        return;
    }
    if (m_pAction) *m_pAction = AnimRecord{m_pMotion->dwEndFrame, m_pMotion->dwEndFrame, 1, m_pMotion->dwBodyAnimation};
}

DWORD CCharacterAction::MeasureMotion() {
    Model* pModel = *m_ppModel;
    const AnimRecord& record = *m_pAction;
    pModel->SetAnimation(&record);
    m_dwMotionLength = pModel->GetAnimationLength();
    m_pLengthModel = pModel;
    m_lengthRecord = record;
    return m_dwMotionLength;
}

// Inlined: every walker asks each frame, and the call's own cost was as much as the test's.
[[gnu::always_inline]] inline bool CCharacterAction::IsMotionDone() {
    if (!HasModel() || !m_pAction) return false;
    const DWORD dwLength = MotionLength();
    // At the speed of 1 (walking and standing) with every term below 2^23, each conversion and the sum
    // are exact in single precision: the whole numbers compare the same.
    if (m_fSpeed == 1.0f && ((dwLength | m_dwMotionTime | m_dwFrameTime) >> 23) == 0)
        return dwLength <= m_dwMotionTime + m_dwFrameTime;
    // A row without length (damaged data) has no speed: it is done at once rather than never.
    if (m_fSpeed == 0.0f) return true;
    return static_cast<float>(dwLength) <= std::trunc(static_cast<float>(m_dwMotionTime) * m_fSpeed) +
                                               static_cast<float>(m_dwFrameTime) * m_fSpeed;
}

float CCharacterAction::RowLength() {
    if (!HasModel() || !m_pRow) return 0.0f;
    Model* pModel = *m_ppModel;
    DWORD dwSum = 0;
    for (const Motion& motion : m_pRow->aPhase) {
        if (!motion.dwBodyAnimation) continue;
        m_measuredRecord = RecordOf(motion, motion.dwBodyAnimation);
        pModel->SetAnimation(&m_measuredRecord);
        dwSum += pModel->GetAnimationLength();
    }
    return static_cast<float>(dwSum);
}

// ---- kind, mode and weapon

void CCharacterAction::SetKind(int kind) {
    m_nKind = kind;
    // The body kind's own set, whatever the mode.
    if (!TakeMotionSet(g_pCharacterState ? g_pCharacterState->GetMotionSet(kind, m_wWeaponIndex) : nullptr)) return;
    if (!Bind(m_wRow, m_wPhase)) return;
    if (m_pVehicleAction) m_pVehicleAction->SetKind(kind);
    ApplyMotion();
}

void CCharacterAction::SetMode(WORD mode) {
    if (mode >= MotionFile::CHARACTER_BLOCKS) {
        LOG_ASSERT(mode < MotionFile::CHARACTER_BLOCKS);
        return;
    }
    if (!TakeMotionSet(MotionSetOfMode(mode))) return;
    m_wMode = mode;
    BindAndApply(m_wRow, m_wPhase);
}

void CCharacterAction::SetWeapon(WORD itemType) {
    m_wWeaponIndex = WeaponIndexOf(itemType);
    if (!TakeMotionSet(MotionSetOfMode(m_wMode))) return;
    if (!BindAndApply(m_wRow, m_wPhase)) return;
    if (m_pVehicleAction) m_pVehicleAction->SetWeapon(itemType);
}

void CCharacterAction::EnterBattleMode() {
    m_dwBattleIdleTime = 0;
    // The entry binds and plays right after.
    if (TakeMotionSet(MotionSetOfMode(ACTION_MODE_BATTLE))) m_wMode = ACTION_MODE_BATTLE;
}

// ---- states

void CCharacterAction::SetVisibleState(int nState) {
    if (!m_pCreature) {
        LOG_ASSERT(m_pCreature);
        return;
    }
    m_pCreature->SetState(nState);
}

WORD CCharacterAction::RowOfState(WORD wState) const {
    switch (wState) {
    case ACTION_STAND: return ROW_STAND;
    case ACTION_WALK: return ROW_WALK;
    case ACTION_MOVE: return ROW_MOVE;
    case ACTION_TO_WALK: return m_wMode == ACTION_MODE_PEACE ? ROW_TO_WALK : ROW_WALK;
    case ACTION_TO_MOVE: return m_wMode == ACTION_MODE_PEACE ? ROW_TO_MOVE : ROW_MOVE;
    case ACTION_ATTACK:
        return static_cast<WORD>(ROW_FIRST_ATTACK + Common::RandBelow(NUM_ATTACK_ROWS));
    case ACTION_DIE: return ROW_DIE;
    case ACTION_STRIKE: return ROW_STRIKE;
    case ACTION_SKILL: return static_cast<WORD>(ROW_FIRST_SKILL + 4 * m_btSkillKind + m_btSkillKind2);
    case ACTION_HOLD: return ROW_WALK;
    default: return m_wRow;  // a played action keeps the row
    }
}

void CCharacterAction::EnterState() {
    if (m_wState >= NUM_ACTION_STATES) {
        LOG_ASSERT(m_wState < NUM_ACTION_STATES);
        return;
    }
    m_wPhase = PHASE_BEGIN;
    m_dwMotionTime = 0;
    m_dwFrameTime = 0;
    m_dwFootstepTime = 0;

    WORD wRow = RowOfState(m_wState);
    // A skill row past the block is refused: the current row stays.
    if (wRow >= MotionFile::ROWS) {
        LOG_ASSERT(wRow < MotionFile::ROWS);
        wRow = m_wRow;
    }
    const StateEntry& entry = STATE_ENTRY[m_wState];
    if ((entry.eModeChange == BATTLE_FROM_PEACE && m_wMode == ACTION_MODE_PEACE) ||
        (entry.eModeChange == ALWAYS_BATTLE && m_wMode != ACTION_MODE_BATTLE))
        EnterBattleMode();
    else if (entry.eModeChange == ALWAYS_BATTLE)
        m_dwBattleIdleTime = 0;  // a skill in the battle stance starts its idle time again
    if (m_wState == ACTION_STRIKE) {
        FireTargets();
        ClearTargets();
    }
    SetVisibleState(entry.nVisibleState);

    m_bFinished = 0;
    BindAndApply(wRow, PHASE_BEGIN);
    if (m_pVehicleAction) m_pVehicleAction->SetRow(m_wRow);
    SetSpeedOfState();
}

void CCharacterAction::SetSpeedOfState() {
    switch (m_wState) {
    case ACTION_ATTACK:
        // Without an attack time or a model the previous speed stays.
        if (m_dwAttackTime != 0 && HasModel()) m_fSpeed = RowLength() / static_cast<float>(m_dwAttackTime);
        break;
    case ACTION_SKILL:
        m_fSpeed = HasModel() ? RowLength() * SKILL_SPEED : 1.0f;
        break;
    case ACTION_PLAY:
        if (HasModel() && m_pAction) {
            (*m_ppModel)->SetAnimation(m_pAction);
            m_fSpeed = static_cast<float>((*m_ppModel)->GetAnimationLength() * PLAYED_ACTION_SPEED);
        } else {
            m_fSpeed = 1.0f;
        }
        break;
    default:
        m_fSpeed = 1.0f;
        break;
    }
    if (m_fSpeed == 0.0f) ReportStillRow();
}

void CCharacterAction::ReportStillRow() const {
    // Once a row for the process: every character that plays it would write the same line.
    static std::set<std::tuple<int, WORD, WORD, WORD, DWORD>> s_logged;
    const DWORD dwHandle = m_wState == ACTION_PLAY && m_pAction ? m_pAction->dwHandle : 0;
    if (!s_logged.emplace(m_nKind, m_wWeaponIndex, m_wMode, m_wState == ACTION_PLAY ? ROWS_NONE : m_wRow, dwHandle).second)
        return;
    WriteAssertLog(LOG_SOURCE, __LINE__, STILL_ROW, m_nKind, m_wWeaponIndex, m_wMode,
                   m_wState == ACTION_PLAY ? -1 : static_cast<int>(m_wRow), m_wState);
}

void CCharacterAction::ApplyNextState() {
    if (m_wNextState == m_wState) return;
    m_wState = m_wNextState;
    EnterState();
    m_bFinished = 0;
}

void CCharacterAction::RequestState(WORD state) {
    if (state >= NUM_ACTION_STATES) {
        LOG_ASSERT(state < NUM_ACTION_STATES);
        return;
    }
    TakeRequest(state);
}

void CCharacterAction::Stand() {
    if (m_wNextState != ACTION_ATTACK && m_wNextState != ACTION_PLAY) m_wNextState = ACTION_STAND;
    m_wState = m_wNextState;
    EnterState();
    m_bFinished = 0;
}

void CCharacterAction::Attack() {
    // A move plays its stop phase first.
    if (m_wState == ACTION_MOVE) {
        m_wNextState = ACTION_ATTACK;
        return;
    }
    m_wState = m_wNextState = ACTION_ATTACK;
    EnterState();
}

void CCharacterAction::Die() {
    m_wState = m_wNextState = ACTION_DIE;
    EnterState();
    m_bFinished = 0;
}

void CCharacterAction::Hold() {
    m_wState = m_wNextState = ACTION_HOLD;
    EnterState();
    m_bFinished = 0;
}

void CCharacterAction::Stop() {
    m_wState = m_wNextState = ACTION_STAND;
    EnterState();
    m_bFinished = 0;
}

void CCharacterAction::SetSkill(BYTE btKind, BYTE btKind2, int count) {
    LOG_ASSERT(btKind <= 4 && btKind2 <= 4);
    m_btSkillKind = btKind;
    m_btSkillKind2 = btKind2;
    m_nRepeat = (count >= 1 && count <= MAX_REPEAT) ? count : 1;
    if (m_wMode == ACTION_MODE_PEACE || m_wMode == ACTION_MODE_BATTLE) SetMode(ACTION_MODE_BATTLE);
    m_wNextState = ACTION_SKILL;
}

BOOL CCharacterAction::PlayAction(const AnimRecord* pAction) {
    if (m_wState == ACTION_PLAY) return 0;
    if (!m_pAction) {
        LOG_ASSERT(m_pAction);
        return 0;
    }
    if (pAction)
        *m_pAction = *pAction;
    else
        LOG_ASSERT(pAction);
    m_wState = m_wNextState = ACTION_PLAY;
    SetVisibleState(CREATURE_SKILL_ACTION);
    m_bFinished = 0;
    m_wPhase = PHASE_BEGIN;
    m_dwMotionTime = 0;
    m_dwFrameTime = 0;
    SetSpeedOfState();
    return 1;
}

// ---- the frame

void CCharacterAction::Update(DWORD dwElapsedMs) {
    m_dwFrameTime = dwElapsedMs;
    if (m_wMode == ACTION_MODE_BATTLE && m_dwBattleIdleTime >= BATTLE_IDLE_MS) {
        m_dwBattleIdleTime = 0;
        SetMode(ACTION_MODE_PEACE);
    }
    const WORD wStepped = m_wState;
    StepState(dwElapsedMs);
    if (wStepped < NUM_ACTION_STATES && STATE_ENTRY[wStepped].bReportedByStep)
        m_wReportedState = static_cast<WORD>(STATE_ENTRY[wStepped].nVisibleState);
    m_dwMotionTime += dwElapsedMs;
    m_dwFootstepTime += dwElapsedMs;
}

[[gnu::always_inline]] inline void CCharacterAction::StepState(DWORD dwElapsedMs) {
    switch (m_wState) {
    case ACTION_STAND:
    case ACTION_WALK:
        m_dwBattleIdleTime += dwElapsedMs;
        ApplyNextState();
        break;
    case ACTION_MOVE:
        StepMove();
        break;
    case ACTION_TO_WALK:
        if (!IsMotionDone()) break;
        m_wState = ACTION_WALK;  // the next state stays
        EnterState();
        break;
    case ACTION_TO_MOVE:
        if (!IsMotionDone()) break;
        if (m_wMode == ACTION_MODE_PEACE) EnterBattleMode();
        m_wState = m_wNextState = ACTION_MOVE;
        EnterState();
        BindAndApply(m_wRow, PHASE_LOOP);
        break;
    case ACTION_ATTACK:
        StepAttack();
        break;
    case ACTION_DIE:
        // The death plays once: its last frame holds, and the character learns that it is over.
        if (IsMotionDone()) {
            HoldLastFrame();
            m_bFinished = 1;
        }
        break;
    case ACTION_STRIKE:
        if (IsMotionDone()) ApplyNextState();
        break;
    case ACTION_SKILL:
        // The next state is applied by the character.
        m_bFinished = StepSkill();
        break;
    case ACTION_PLAY:
        if (!IsMotionDone()) {
            m_bFirstStep = 0;
            break;
        }
        m_wNextState = ACTION_STAND;
        m_bFinished = 1;
        ApplyNextState();
        break;
    case ACTION_HOLD:
        ApplyNextState();
        break;
    default:
        break;
    }
}

[[gnu::always_inline]] inline void CCharacterAction::StepMove() {
    if (m_wPhase != PHASE_END && m_wNextState != m_wState) {
        // An order arrived while moving: stand, attack and state 4 play the stop phase first.
        m_dwMotionTime = 0;
        m_dwFrameTime = 0;
        if (m_wNextState != ACTION_STAND && m_wNextState != ACTION_TO_MOVE && m_wNextState != ACTION_ATTACK) {
            ApplyNextState();
            return;
        }
        BindAndApply(m_wRow, PHASE_END);
        if (m_wNextState == ACTION_STAND) m_wNextState = ACTION_MOVE;
        m_wState = ACTION_MOVE;
        m_bFinished = 0;
        SetVisibleState(CREATURE_STAND);
        return;
    }
    m_dwBattleIdleTime = 0;
    if (IsMotionDone()) {
        if (m_wPhase == PHASE_END) {
            if (m_wNextState == m_wState) m_wNextState = ACTION_STAND;
            SetVisibleState(CREATURE_STAND);
            m_bFinished = 1;
            ApplyNextState();
            return;
        }
        if (m_wPhase == PHASE_BEGIN) {
            m_dwMotionTime = 0;
            m_dwFrameTime = 0;
            BindAndApply(m_wRow, PHASE_LOOP);
            m_bFinished = 1;
        }
        PlayFootsteps();
    }
    m_bFirstStep = 0;
}

void CCharacterAction::PlayFootsteps() {
    if (!HasModel() || m_pVehicleAction || !m_pSound || !m_pMotion || !m_pAction) return;
    if (m_dwFootstepTime < MotionLength()) return;
    if (PlayFootstep(m_pSound, g_pCharacterState, m_pMotion->wSound, m_bWading)) m_dwFootstepTime = 0;
}

void CCharacterAction::StepAttack() {
    m_dwBattleIdleTime = 0;
    if (!IsMotionDone()) {
        m_bFirstStep = 0;
        return;
    }
    if (m_wPhase == PHASE_LOOP) {
        // The blow has played: its last frame holds until the character orders otherwise.
        HoldLastFrame();
        m_bFinished = 1;
        if (!m_bRanged) ClearTargets();
        ApplyNextState();
        if (m_wState == ACTION_ATTACK) m_bFirstStep = 0;
        return;
    }
    if (m_wPhase != PHASE_BEGIN) return;
    // The wind-up has played: the blow lands now, or flies as an effect that lands on its arrival.
    m_dwMotionTime = 0;
    m_dwFrameTime = 0;
    BindAndApply(m_wRow, PHASE_LOOP);
    if (!m_bRanged) {
        FireTargets();
        ClearTargets();
    } else if (m_pTarget && m_pWorld) {
        m_pWorld->PlayEffect(m_szEffect, m_pCreature, m_pTarget, 1);
    }
    m_bFirstStep = 0;
}

BOOL CCharacterAction::StepSkill() {
    if (!IsMotionDone()) return 0;
    switch (m_wPhase) {
    case PHASE_BEGIN:
        m_dwMotionTime = 0;
        BindAndApply(m_wRow, PHASE_LOOP);
        return 0;
    case PHASE_LOOP:
        // The loop repeats on the running motion time, one repetition per update once it has played.
        if (--m_nRepeat > 0) return 0;
        m_dwMotionTime = 0;
        BindAndApply(m_wRow, PHASE_END);
        return 0;
    default:
        m_wNextState = ACTION_STAND;
        return 1;
    }
}

// ---- targets

void CCharacterAction::AddTarget(ICreature* pTarget) {
    if (!pTarget) {
        LOG_ASSERT(pTarget);
        return;
    }
    m_pTarget = pTarget;
    const DamageInfo* pDamage = pTarget->GetDamageInfo();
    m_mapTarget.erase(pTarget->GetId());
    if (!pDamage) {
        LOG_ASSERT(pDamage);
        return;
    }
    m_mapTarget[pTarget->GetId()] = ActionTarget{pDamage->wDamage, pDamage->btCritical, pDamage->pCreature};
}

void CCharacterAction::RemoveTarget(ICreature* pTarget) {
    if (!pTarget) return;
    if (m_pTarget == pTarget) m_pTarget = nullptr;
    m_mapTarget.erase(pTarget->GetId());
}

void CCharacterAction::ClearTargets() { m_mapTarget.clear(); }

void CCharacterAction::FireTargets() {
    // ShowDamage's second argument is ignored by every creature.
    for (auto& [dwID, target] : m_mapTarget) {
        if (!target.pCreature) continue;
        target.pCreature->SetDamage(target.wDamage, target.btCritical);
        target.pCreature->ShowDamage(0, 0);
    }
}

void CCharacterAction::ShowDeadTargets() {
    for (auto& [dwID, target] : m_mapTarget)
        if (target.pCreature && target.pCreature->IsDead()) target.pCreature->ShowDamage(0, 0);
}

void CCharacterAction::SetEffect(const char* szEffect) {
    if (!szEffect) {
        LOG_ASSERT(szEffect);
        return;
    }
    std::snprintf(m_szEffect, sizeof m_szEffect, "%s", szEffect);
}

BOOL CCharacterAction::IsRangedWeapon() const {
    for (WORD wIndex : RANGED_WEAPON_INDEXES)
        if (m_wWeaponIndex == wIndex) return m_bRanged;
    return 0;
}
