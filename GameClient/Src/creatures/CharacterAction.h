// The action state machine of one player character: which motion of the character motion table its
// model plays, when a motion has ended and what follows, peace and battle mode, motion sounds and
// footsteps, when an attack's blow lands on its targets, and, while riding, the mount's own action.
// The character owns one, drives it each frame and reads and writes the fields below directly.
#pragma once
#include <map>

#include "Common/GlobalMemory.h"
#include "Common/Interface/AnimationMgr.h"
#include "data/CharacterState.h"
#include "Platform/WinTypes.h"

class ICreature;
class Model;
class SoundObject3D;
class World;
class CVehicleAction;

// Action states. States 3, 4 and 7 are never requested by the client: 3 leads into walking, 4 into
// moving, 7 strikes on entering.
constexpr WORD ACTION_STAND = 0;
constexpr WORD ACTION_WALK = 1;
constexpr WORD ACTION_MOVE = 2;
constexpr WORD ACTION_TO_WALK = 3;
constexpr WORD ACTION_TO_MOVE = 4;
constexpr WORD ACTION_ATTACK = 5;
constexpr WORD ACTION_DIE = 6;
constexpr WORD ACTION_STRIKE = 7;
constexpr WORD ACTION_SKILL = 8;
constexpr WORD ACTION_PLAY = 9;  // an animation outside the motion table
constexpr WORD ACTION_HOLD = 10;
constexpr WORD NUM_ACTION_STATES = 11;

// Action modes, the block of the motion set; a mounted mode is 2 + the mount's block.
constexpr WORD ACTION_MODE_PEACE = 0;
constexpr WORD ACTION_MODE_BATTLE = 1;
constexpr WORD ACTION_MODE_MOUNTED = 2;

// Phases of a motion row.
constexpr WORD PHASE_BEGIN = 0;
constexpr WORD PHASE_LOOP = 1;  // the loop, or the blow of an attack
constexpr WORD PHASE_END = 2;

// Idle time in battle mode after which the character returns to peace.
constexpr DWORD BATTLE_IDLE_MS = 5000;

// The weapon index of a held item's type, the motion set it plays; every type not in the table gives 0.
WORD WeaponIndexOf(WORD itemType);

// One target of the current attack and the hit it is to show.
struct ActionTarget {
    WORD wDamage = 0;
    BYTE btCritical = 0;
    ICreature* pCreature = nullptr;
};

class CCharacterAction : public CGlobalMemoryObject {
public:
    CCharacterAction();
    ~CCharacterAction();
    CCharacterAction(const CCharacterAction&) = delete;
    CCharacterAction& operator=(const CCharacterAction&) = delete;

    // ppModel is the character's model slot: it always reaches the character's current model.
    void Init(Model** ppModel, World* pWorld, ICreature* pCreature);
    void SetModelSlot(Model** ppModel);
    void SetKind(int kind);
    void SetMode(WORD mode);
    // The weapon index from the held item's type.
    void SetWeapon(WORD itemType);
    AnimRecord* GetAction();
    void Update(DWORD dwElapsedMs);

    // Orders.
    void ApplyNextState();
    // Move (2) and stand (0) orders; dropped while an attack or a played action is pending.
    void RequestState(WORD state);
    // RequestState(ACTION_MOVE), for the move step of every frame.
    void RequestMove() { TakeRequest(ACTION_MOVE); }
    void Stand();
    void Attack();
    void Die();
    void Hold();
    void Stop();
    void SetSkill(BYTE btKind, BYTE btKind2, int count);
    // Plays an animation that is not in the motion table over 2500 ms; 0 while one is playing.
    BOOL PlayAction(const AnimRecord* pAction);

    // The targets of the current attack.
    void AddTarget(ICreature* pTarget);
    void RemoveTarget(ICreature* pTarget);
    void ClearTargets();
    // Lands the pending hit of every listed target, in ascending id order.
    void FireTargets();

    // Not called by the client: another named effect for ranged blows, the pending hits of the dead
    // targets shown, and the ranged flag of the weapon indexes that may shoot.
    void SetEffect(const char* szEffect);
    void ShowDeadTargets();
    BOOL IsRangedWeapon() const;

    // The model frame to draw: motion time x speed, truncated. At the speed of 1 a time below 2^24 is
    // its own frame (its conversion is exact), without the conversions.
    DWORD GetFrame() const {
        if (m_fSpeed == 1.0f && m_dwMotionTime < (1u << 24)) return m_dwMotionTime;
        return static_cast<DWORD>(static_cast<float>(m_dwMotionTime) * m_fSpeed);
    }
    const std::map<DWORD, ActionTarget>& GetTargets() const { return m_mapTarget; }
    const char* GetEffect() const { return m_szEffect; }
    float GetSpeed() const { return m_fSpeed; }
    WORD GetMode() const { return m_wMode; }
    WORD GetRow() const { return m_wRow; }
    WORD GetPhase() const { return m_wPhase; }
    DWORD GetMotionTime() const { return m_dwMotionTime; }
    DWORD GetBattleIdleTime() const { return m_dwBattleIdleTime; }
    int GetRepeatCount() const { return m_nRepeat; }

    // What a walker's frame reads and writes, on as few lines as the object allows: the character's
    // update and the action's own step (a crowd's update is bound by memory). The character reads and
    // writes the public ones directly.
    BOOL m_bWading = 0;   // written before each Update: the character stands below height 0
    WORD m_wReportedState = ACTION_STAND;
    WORD m_wState = ACTION_STAND;
    WORD m_wNextState = ACTION_STAND;

private:
    WORD m_wMode = ACTION_MODE_PEACE;
    WORD m_wPhase = PHASE_BEGIN;
    WORD m_wRow = 0;
    DWORD m_dwFrameTime = 0;
    DWORD m_dwMotionTime = 0;
    DWORD m_dwBattleIdleTime = 0;
    DWORD m_dwFootstepTime = 0;
    float m_fSpeed = 1.0f;  // animation length units per millisecond of motion time
    DWORD m_dwMotionLength = 0;
    Model** m_ppModel = nullptr;
    Model* m_pLengthModel = nullptr;  // MotionLength's answer, for this model and record
    AnimRecord m_lengthRecord{};

public:
    // The records for Model::SetAnimation, of the body and of the weapon (the same frames with the
    // weapon's animation): m_record and m_weaponRecord once Init'd, none before.
    AnimRecord* m_pAction = nullptr;
    BOOL m_bFirstStep = 1;
    BOOL m_bFinished = 0;

private:
    AnimRecord m_record{};

public:
    // And what drawing reads, with what a step reads only when a motion has ended.
    Motion* m_pMotion = nullptr;
    AnimRecord* m_pWeaponAction = nullptr;

private:
    AnimRecord m_weaponRecord{};
    SoundObject3D* m_pSound = nullptr;  // the character's

public:
    CVehicleAction* m_pVehicleAction = nullptr;  // linked while riding
    MotionSet* m_pWeapon = nullptr;
    DWORD m_dwAttackTime = 0;  // how long an attack's three phases take (ms), 0 for their own length
    int m_nKind = 0;           // body kind
    WORD m_wWeaponIndex = 0;
    BOOL m_bRanged = 0;   // the weapon class shoots: the blow flies as an effect

private:
    // Takes the set of the kind and weapon index for a mode (the mounted rule); null when absent.
    MotionSet* MotionSetOfMode(WORD wMode) const;
    // m_pWeapon := the set; an absent set is logged and the bound one stays (false).
    bool TakeMotionSet(MotionSet* pSet);
    // Binds block mode, that row and phase of m_pWeapon; false (logged) when one is outside the set.
    bool Bind(WORD wRow, WORD wPhase);
    void ApplyMotion();
    bool BindAndApply(WORD wRow, WORD wPhase);
    void HoldLastFrame();
    // A valid order, dropped while an attack or a played action is pending.
    void TakeRequest(WORD state) {
        if (m_wNextState == ACTION_ATTACK || m_wNextState == ACTION_PLAY) return;
        m_wNextState = state;
    }
    bool HasModel() const { return m_ppModel && *m_ppModel; }
    bool IsMotionDone();
    // The model's length of m_pAction, asked again only when the slot's model or the record has
    // changed: the length a model gives is a function of the record, and asking costs two calls into
    // the model every frame.
    DWORD MotionLength() {
        const AnimRecord& record = *m_pAction;
        // Field by field, inline: a walker asks twice a frame, and a call would cost more than the test.
        if (*m_ppModel == m_pLengthModel && record.dwStartFrame == m_lengthRecord.dwStartFrame &&
            record.dwEndFrame == m_lengthRecord.dwEndFrame && record.dwFrameCount == m_lengthRecord.dwFrameCount &&
            record.dwHandle == m_lengthRecord.dwHandle)
            return m_dwMotionLength;
        return MeasureMotion();
    }
    // Asks the slot's model for the length of m_pAction and keeps the answer.
    DWORD MeasureMotion();
    // Sum of the lengths of the bound row's phases that have a body animation.
    float RowLength();
    // The mode change of an entry or of state 4: the set of mode 1 taken without playing.
    void EnterBattleMode();
    WORD RowOfState(WORD wState) const;
    void EnterState();
    void SetSpeedOfState();
    // Logs, once for each, a row whose length left the state no speed.
    void ReportStillRow() const;
    void SetVisibleState(int nState);

    void StepState(DWORD dwElapsedMs);
    void StepMove();
    void StepAttack();
    BOOL StepSkill();
    void PlayFootsteps();

    MotionBlock* m_pBlock = nullptr;
    MotionRow* m_pRow = nullptr;
    AnimRecord m_measuredRecord{};  // RowLength's last phase: the model keeps pointing at it
    World* m_pWorld = nullptr;
    BYTE m_btSkillKind = 0;
    BYTE m_btSkillKind2 = 0;
    int m_nRepeat = 0;
    ICreature* m_pTarget = nullptr;
    ICreature* m_pCreature = nullptr;
    // Rarely read: after what every frame reads.
    char m_szEffect[80] = {};
    std::map<DWORD, ActionTarget> m_mapTarget;
};
