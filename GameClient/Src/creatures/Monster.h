// CMonster, the creature of every monster the server announces: its name, model stem and attack effect
// from the monster table, one model per monster type shared by all monsters of that type, one shadow for
// all monsters, straight moves toward the destination the server gives, its own action state machine,
// damage numbers and hit sparks, the targeting marker, and its own removal once its death motion is over.
#pragma once
#include <map>

#include "Common/Interface/AnimationMgr.h"
#include "Common/Interface/Creature.h"
#include "creatures/Creature.h"
#include "creatures/ModelCache.h"
#include "data/MobInfo.h"

class Model;
class Shadow;
class CMonsterAction;

// One model per monster type; monsters borrow it.
extern ModelCache<WORD, SceneReleases> gs_mapMonsterModel;
// The shadow every monster shares, one reference per monster.
extern Shadow* g_pMonsterShadow;

// Releases every cached monster model; called once the World holds no monster any more.
void ReleaseMonsterModels();

constexpr char MONSTER_MODEL_FOLDER[] = "Monster";
constexpr char MONSTER_DIE_EFFECT[] = "die.fxo";

class CMonster : public CCreature {
public:
    // The component factory of "Monster"; null when memory runs out.
    static IComponent* Create();

    CMonster();
    ~CMonster() override;

    BOOL Init(World* pWorld, DWORD dwID, const void* pData) override;
    BOOL ChangeEquipment(WORD wItemID, BOOL bOn) override { return 1; }
    BOOL Update(DWORD dwElapsedMs) override;
    void Render() override;
    void RenderOverlay() override;
    BOOL HitTest(const Vector3* pOrigin, const Vector3* pDir) override;
    int GetType() override { return CREATURE_MONSTER; }
    BOOL WalkTo(const Vector3* pPos) override { return 0; }
    void Attack(ICreature* pTarget) override;
    void CastMagic(WORD wSkill, int nArg, ICreature* pTarget, BOOL bFlag) override;
    void SetDamage(WORD wDamage, BYTE btCritical) override;
    void ShowDamage(BOOL bDeferred, int nArg) override;
    const DamageInfo* GetDamageInfo() override { return &m_DamageInfo; }
    BOOL IsDead() override { return m_bDead; }
    void Die() override;
    void SetMercenary(ICreature* pCreature) override {}
    int GetBodyType() override { return 0; }
    void AddAttacker(ICreature* pAttacker) override;
    void RemoveAttacker(ICreature* pAttacker) override;
    void AddTarget(ICreature* pTarget) override;
    void RemoveTarget(ICreature* pTarget) override;
    void SetMotionGroup(BOOL bGroup0) override;
    Model* GetPartModel(UINT nPart) override;
    void FlushHits() override;
    int HitTestModel(int nArg) override;
    void SetAttackTime(DWORD dwMs) override;

    // The monster table, read once from "Monster/MobInfo.dat" while it is empty; 1 when it was read now.
    static int LoadMobInfo();
    // The record of a type, null (logged) when the table has none.
    static const MobInfo* GetMobInfo(WORD wType);
    // The cached model of a type, loaded on its first use; null (logged) when it cannot be loaded.
    static Model* GetModel(WORD wType, const MobInfo* pInfo);
    // The table, for tests.
    static MobInfoTable& GetMobInfoTable();
    // The Chinese state names of states 0, 1, 2 and 5, null for the others.
    static const char* GetStateName(int nState);
    // A second copy of CastMagic.
    void PlayMagicEffect(WORD wSkill, ICreature* pTarget);

    // For tests.
    Model* GetMonsterModel() const { return m_pMonsterModel; }
    Shadow* GetShadow() const { return m_pShadow; }
    CMonsterAction* GetAction() const { return m_pMonsterAction; }
    const char* GetEffect() const { return m_szEffect; }
    DWORD GetEffectTime() const { return m_dwEffectTime; }
    float GetBattleSpeed() const { return m_fBattleSpeed; }
    float GetSpeed() const { return m_fSpeed; }
    BOOL IsDisplayed() const { return m_bDisplay; }
    BOOL IsHitDeferred() const { return m_bDeferredHit; }
    BOOL IsHitBlending() const { return m_bHitMotion; }
    DWORD GetDeathTime() const { return m_dwDeathTime; }
    DWORD GetAttackTarget() const { return m_dwAttackTarget; }
    const AnimRecord& GetHitMotion() const { return m_HitMotion; }
    const std::map<DWORD, ICreature*>& GetAttackers() const { return m_mapAttacker; }
    const std::map<DWORD, ICreature*>& GetTargets() const { return m_mapTarget; }

private:
    BOOL MakeShadow();
    void ReleaseShadow();
    BOOL MoveStep(DWORD dwElapsedMs);
    BOOL DeathStep(DWORD dwElapsedMs);
    void StepAttack(DWORD dwElapsedMs);
    void DrawLabel();
    void RemoveFromTargets();
    void RemoveFromAttackers();
    void SetNextState(WORD wState);

    Model* m_pMonsterModel = nullptr;  // the cache's
    Shadow* m_pShadow = nullptr;       // one reference to g_pMonsterShadow
    AnimRecord* m_pAnimation = nullptr;  // the action's record
    AnimRecord m_HitMotion{};
    const char* m_szEffect = "";  // the table's
    DWORD m_dwEffectTime = 0;
    BOOL m_bDeferredHit = 0;
    WORD m_wHitDamage = 0;
    BYTE m_btHitCritical = 0;
    float m_fBattleSpeed = 0.0f;
    BOOL m_bDead = 0;
    BOOL m_bDisplay = 0;
    DWORD m_dwAttackTarget = 0;
    CMonsterAction* m_pMonsterAction = nullptr;
    DWORD m_dwDeathTime = 0;
    BOOL m_bHitMotion = 0;
    DWORD m_dwHitMotionTime = 0;
    std::map<DWORD, ICreature*> m_mapAttacker;
    std::map<DWORD, ICreature*> m_mapTarget;
    DamageInfo m_DamageInfo;
};
