// The pet CPet: a small animated model a character summons (types 0 to 4). It follows its owner like
// every companion, shows its name above it, and on the server's word jumps at a target with an attack
// animation and two effects.
#pragma once
#include "creatures/Helper.h"

class AnimationMgr;
struct AnimRecord;

constexpr int PET_TYPE_COUNT = 5;
constexpr WORD PET_ID_BASE = 10000;  // a pet's id is this plus its type
constexpr size_t PET_NAME_SIZE = 20;
constexpr size_t PET_NAME_MAX = 16;  // bytes of a name

// The animation manager of every pet, made by the first pet that loads and kept for the run.
extern AnimationMgr* g_pAniMgr;

class CPet : public CHelper {
public:
    CPet();
    ~CPet() override;

    void DrawLabel(Rectangle* pRectangle) override;
    void Render() override;
    BOOL IsActionDone() override;
    BOOL Load(BYTE btType) override;
    void Attack(ICreature* pTarget) override;
    void ActionStep() override;

    void SetName(const char* szName);
    const char* GetName() const { return m_szName; }
    // The creature attacked, while it is in the world.
    ICreature* GetTarget() const { return FindTarget(); }

    // Gives g_pAniMgr back; for the end of the run, once no pet is left.
    static void ReleaseAnimationMgr();

protected:
    void FreeAnimations();

    AnimRecord* m_pStopAni = nullptr;    // of g_pAniMgr
    AnimRecord* m_pAttackAni = nullptr;
    char m_szName[PET_NAME_SIZE] = {};
};
