// The action state machine of one monster: which motion of the monster motion table its model plays, a
// peace and a battle group of nine motions, when an attack's blow lands on its targets (half-way through
// the attack motion), and the held last frames of attacks and of the death. The monster owns one, drives
// it each frame and reads and writes the fields below directly.
#pragma once
#include <map>
#include <memory>

#include "Common/GlobalMemory.h"
#include "Common/Interface/AnimationMgr.h"
#include "creatures/CharacterAction.h"
#include "data/MonsterState.h"
#include "Platform/WinTypes.h"

class ICreature;
class Model;
class SoundObject3D;

// Monster action states, the item of the current group.
constexpr WORD MONSTER_ACTION_STAND = 0;
constexpr WORD MONSTER_ACTION_MOVE = 1;
constexpr WORD MONSTER_ACTION_ATTACK = 2;  // 2 to 7 are attacks; the monster asks only for 2
constexpr WORD MONSTER_ACTION_LAST_ATTACK = 7;
constexpr WORD MONSTER_ACTION_DIE = 8;
constexpr BYTE MONSTER_HIT_MOTION = 4;  // the battle group's item the monster blends over a hit

class CMonsterAction : public CGlobalMemoryObject {
public:
    CMonsterAction();
    ~CMonsterAction();
    CMonsterAction(const CMonsterAction&) = delete;
    CMonsterAction& operator=(const CMonsterAction&) = delete;

    void Init(Model* pModel, ICreature* pCreature);
    // Takes the kind's record of the motion table, selects the peace group and applies the current state's
    // motion; 0 when the table has no such kind.
    BOOL SetMonster(DWORD dwKind);
    // Nonzero: the peace group (0); zero: the battle group (1). The bound motion changes at the next entry.
    void SetGroup(BOOL bGroup0);
    // {start, end, end - start + 1, handle} of an item of either group; 0 without a record or past item 8.
    BOOL GetMotionRecord(AnimRecord* pOut, BOOL bGroup0, BYTE index) const;
    void Update(DWORD dwElapsedMs);

    // The targets of the current attack and the hits they are to show.
    void AddTarget(ICreature* pTarget);
    void RemoveTarget(ICreature* pTarget);
    void ClearTargets();
    // Lands the pending hit of every listed target, in ascending id order.
    void FireTargets();

    // The model frame to draw: motion time x speed, truncated.
    DWORD GetFrame() const { return static_cast<DWORD>(static_cast<float>(m_dwMotionTime) * m_fSpeed); }
    WORD GetState() const { return m_wState; }
    DWORD GetKind() const { return m_dwKind; }
    DWORD GetMotionTime() const { return m_dwMotionTime; }
    float GetSpeed() const { return m_fSpeed; }
    const MonsterMotionItem* GetMotion() const { return m_pMotion; }
    const std::map<DWORD, ActionTarget>& GetTargets() const { return m_mapTarget; }

    // Read and written by the monster.
    std::unique_ptr<AnimRecord> m_pAction;  // the record for Model::SetAnimation
    AnimRecord m_measuredRecord{};          // the attack's, measured in EnterState: the model keeps pointing at it
    BOOL m_bFinished = 0;
    BOOL m_bGroup0 = 0;  // nonzero: the peace group is current
    BOOL m_bArmed = 0;   // an attack may land its blow
    WORD m_wNextState = MONSTER_ACTION_STAND;
    DWORD m_dwAttackTime = 0;  // how long an attack takes (ms), 0 for its own length
    SoundObject3D* m_pSound = nullptr;  // the monster's

private:
    bool IsAttack() const { return m_wState >= MONSTER_ACTION_ATTACK && m_wState <= MONSTER_ACTION_LAST_ATTACK; }
    void Bind();
    void ApplyMotion();
    void HoldLastFrame();
    // The length of the current record's animation (0 without a model).
    DWORD CurrentLength();
    bool IsMotionDone();
    void EnterState();

    DWORD m_dwKind = 0;
    Model* m_pModel = nullptr;  // the monster's, borrowed
    MonsterMotion* m_pMonster = nullptr;
    MonsterMotionGroup* m_pMode = nullptr;
    MonsterMotionItem* m_pMotion = nullptr;
    WORD m_wState = MONSTER_ACTION_STAND;
    DWORD m_dwMotionTime = 0;
    DWORD m_dwFrameTime = 0;
    float m_fSpeed = 1.0f;
    std::map<DWORD, ActionTarget> m_mapTarget;
    ICreature* m_pCreature = nullptr;
};
