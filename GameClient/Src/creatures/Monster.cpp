/*
 * Runs one monster from creation to removal. Init gathers what it needs: a reference to the common
 * shadow, the table record of its type, a borrowed model and its own CMonsterAction. Calls such as
 * Attack, Die and SetDamage only store state and queue the action's next state; Update, once a
 * frame, advances the action first and then runs the step for the current creature state.
 * Attackers and targets are kept as plain pointers on both sides, so the destructor unlinks them.
 * The model, the shadow, the monster table and the player's picked target are state shared by all
 * monsters.
 */
#include "creatures/Monster.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "Common/Interface/Effect.h"
#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Rectangle.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/Shadow.h"
#include "Common/Interface/SoundObject3D.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "Common/Random.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/MonsterAction.h"
#include "creatures/SelectCreature.h"

ModelCache<WORD, SceneReleases> gs_mapMonsterModel;
Shadow* g_pMonsterShadow = nullptr;

namespace {

// 파일열기실패 / 파일오류 / 몹 정보가 없다
constexpr char NO_MOB_INFO_FILE[] = "\xc6\xc4\xc0\xcf\xbf\xad\xb1\xe2\xbd\xc7\xc6\xd0";
constexpr char BAD_MOB_INFO_FILE[] = "\xc6\xc4\xc0\xcf\xbf\xc0\xb7\xf9";
constexpr char NO_MOB_INFO[] = "\xb8\xf7 \xc1\xa4\xba\xb8\xb0\xa1 \xbe\xf8\xb4\xd9";
// 모델 읽기 실패 / 그림자 초기화 실패
constexpr char MODEL_LOAD_FAILED[] = "\xb8\xf0\xb5\xa8 \xc0\xd0\xb1\xe2 \xbd\xc7\xc6\xd0";
constexpr char SHADOW_INIT_FAILED[] = "\xb1\xd7\xb8\xb2\xc0\xda \xc3\xca\xb1\xe2\xc8\xad \xbd\xc7\xc6\xd0";
// 타격%d (1 to 3) / 크리티컬: the hit sparks on the player's target
constexpr char HIT_EFFECT_FORMAT[] = "\xc5\xb8\xb0\xdd%d";
constexpr char CRITICAL_EFFECT[] = "\xc5\xa9\xb8\xae\xc6\xbc\xc4\xc3";
// 없는 마법
constexpr char NO_MAGIC[] = "\xbe\xf8\xb4\xc2 \xb8\xb6\xb9\xfd";
// The state names 静止, 移动, 战斗, 死亡 (GBK).
constexpr char STATE_STAND[] = "\xbe\xb2\xd6\xb9";
constexpr char STATE_MOVE[] = "\xd2\xc6\xb6\xaf";
constexpr char STATE_FIGHT[] = "\xd5\xbd\xb6\xb7";
constexpr char STATE_DEAD[] = "\xcb\xc0\xcd\xf6";

constexpr int SHADOW_TYPE = 1;
constexpr BYTE TARGET_TYPE_MONSTER = 2;
constexpr float CULL_RADIUS = 1.0f;
constexpr DWORD DAMAGE_COLOUR = 0xffffffff;
constexpr float MAX_STEP = 5.0f;            // a longer step in one frame lands on the destination
constexpr DWORD DEATH_HOLD_MS = 12000;      // a deferred hit holds the death at most this long
constexpr DWORD DIE_EFFECT_MS = 500;

// Monsters keep m_szEffect pointing into these records, so a record must stay in place while a
// monster of its type lives.
MobInfoTable gs_mapMobInfo;

}  // namespace

void ReleaseMonsterModels() { gs_mapMonsterModel.ReleaseAll(); }

IComponent* CMonster::Create() { return new (std::nothrow) CMonster; }

// Points the damage record at this monster from the start, so GetDamageInfo names its creature
// even before the first hit.
CMonster::CMonster() { m_DamageInfo.pCreature = this; }

CMonster::~CMonster() {
    if (g_pPickMonster == this) g_pPickMonster = nullptr;
    if (g_btTargetType == TARGET_TYPE_MONSTER && g_dwTargetID == m_dwID) {
        g_btTargetType = 0;
        g_dwTargetID = 0;
    }
    if (g_pSelectCreature && g_pSelectCreature->IsTarget(CREATURE_MONSTER, m_dwID))
        g_pSelectCreature->SetTarget(nullptr, 1);
    // Both unlinking calls come before the action is deleted: the other side may call back into
    // RemoveTarget, which still uses m_pMonsterAction, and may ask this monster for its id.
    RemoveFromTargets();
    RemoveFromAttackers();
    ReleaseShadow();
    delete std::exchange(m_pMonsterAction, nullptr);
    // The record belonged to the action just deleted.
    m_pAnimation = nullptr;
}

void CMonster::RemoveFromTargets() {
    // Taken out first: the other side may call back into this map.
    const std::map<DWORD, ICreature*> mapTarget = std::move(m_mapTarget);
    // A moved-from map is valid but its content is unspecified; clearing makes it surely empty
    // before the callbacks start.
    m_mapTarget.clear();
    for (const auto& [dwID, pTarget] : mapTarget)
        if (pTarget) pTarget->RemoveAttacker(this);
}

void CMonster::RemoveFromAttackers() {
    const std::map<DWORD, ICreature*> mapAttacker = std::move(m_mapAttacker);
    m_mapAttacker.clear();
    for (const auto& [dwID, pAttacker] : mapAttacker)
        if (pAttacker) pAttacker->RemoveTarget(this);
}

// Only a monster that holds a reference gives one back: one whose Init stopped before the shadow must not
// take the others' shadow away.
void CMonster::ReleaseShadow() {
    if (!m_pShadow) return;
    // A count of 1 means this monster is the last holder, so the global pointer is cleared too and
    // the next MakeShadow builds a new shadow. With three monsters the count goes 3, 2, 1, and
    // only the third to leave takes this branch.
    if (g_pMonsterShadow == m_pShadow && g_pMonsterShadow->GetRefCount() <= 1) {
        g_pMonsterShadow->Release();
        g_pMonsterShadow = nullptr;
    } else {
        m_pShadow->Release();
    }
    m_pShadow = nullptr;
}

// The first monster keeps the reference that came with creating the shadow; later ones add their
// own. The global is set only after the shadow's Init succeeds, so a failed shadow is never shared
// and the next monster tries again.
BOOL CMonster::MakeShadow() {
    if (!g_pMonsterShadow) {
        Shadow* pShadow = MakeComponentAs<Shadow>("Shadow");
        if (!pShadow) return 0;
        pShadow->SetType(SHADOW_TYPE);
        if (!pShadow->Init(0)) {
            LOG_ASSERT_MSG(SHADOW_INIT_FAILED);
            pShadow->Release();
            g_pMonsterShadow = nullptr;
            return 0;
        }
        g_pMonsterShadow = pShadow;
    } else {
        _ComponentReference(g_pMonsterShadow);
    }
    m_pShadow = g_pMonsterShadow;
    return 1;
}

MobInfoTable& CMonster::GetMobInfoTable() { return gs_mapMobInfo; }

// Returns 0 both when the table is already filled and when reading fails, so 0 alone is no error;
// Init ignores the result and relies on GetMobInfo. While the table stays empty, each call tries
// the file again.
int CMonster::LoadMobInfo() {
    if (!gs_mapMobInfo.empty()) return 0;
    switch (ReadMobInfoFile(MOB_INFO_FILE, gs_mapMobInfo)) {
    case MOB_INFO_NO_FILE: LOG_ASSERT_MSG(NO_MOB_INFO_FILE); return 0;
    case MOB_INFO_BAD_HEADER: LOG_ASSERT_MSG(BAD_MOB_INFO_FILE); return 0;
    default: return 1;
    }
}

const MobInfo* CMonster::GetMobInfo(WORD wType) {
    auto it = gs_mapMobInfo.find(wType);
    if (it == gs_mapMobInfo.end()) {
        LOG_ASSERT_MSG(NO_MOB_INFO);
        return nullptr;
    }
    return &it->second;
}

Model* CMonster::GetModel(WORD wType, const MobInfo* pInfo) {
    // Without a record only an already cached model can be returned, because the loader below
    // reads pInfo on a miss.
    if (!pInfo && !gs_mapMonsterModel.count(wType)) return nullptr;
    return gs_mapMonsterModel.Take(LOG_PLACE, wType, MODEL_NO_MEMORY, [pInfo](Model& model) {
        char szFile[MOB_INFO_FIELD_SIZE + 8];
        std::snprintf(szFile, sizeof szFile, "%s.mod", pInfo->szModel);
        // On false the cache releases the model and enters nothing, so the next monster of this
        // type tries to load it again.
        if (model.Load(MONSTER_MODEL_FOLDER, szFile)) return true;
        LOG_ASSERT_MSG(MODEL_LOAD_FAILED);
        return false;
    });
}

const char* CMonster::GetStateName(int nState) {
    switch (nState) {
    case CREATURE_STAND: return STATE_STAND;
    case CREATURE_MOVE: return STATE_MOVE;
    case CREATURE_ATTACK: return STATE_FIGHT;
    case CREATURE_DEAD: return STATE_DEAD;
    default: return nullptr;
    }
}

BOOL CMonster::Init(World* pWorld, DWORD dwID, const void* pData) {
    CCreature::Init(pWorld, dwID, pData);
    const auto* pInfo = static_cast<const MonsterCreateInfo*>(pData);
    LOG_ASSERT(pData);
    LOG_ASSERT(m_pWorld);
    if (m_pSound) WriteAssertLog(LOG_SOURCE, __LINE__, "%s", "NULL == m_pSound");
    if (m_pMonsterModel) WriteAssertLog(LOG_SOURCE, __LINE__, "%s", "NULL == m_pModel");
    if (!pInfo || !m_pWorld) return 0;
    // Taken before the table and model are looked up; if a later step fails, the reference stays
    // with this monster until its destructor gives it back.
    if (!MakeShadow()) return 0;

    LoadMobInfo();
    const MobInfo* pMobInfo = GetMobInfo(pInfo->wType);
    if (!pMobInfo) return 0;

    m_dwID = dwID;
    m_dwKind = pInfo->wType;
    // The name may fill its whole field without a closing NUL, hence the bounded length.
    m_strName.assign(pMobInfo->szName, strnlen(pMobInfo->szName, sizeof pMobInfo->szName));
    m_szEffect = pMobInfo->szEffect;
    m_dwEffectTime = pMobInfo->dwEffectTime;
    // Speeds arrive in tenths of a unit a second: a byte of 42 becomes 4.2.
    m_fSpeed = static_cast<float>(pInfo->btSpeed) * 0.1f;
    m_fBattleSpeed = static_cast<float>(pInfo->btBattleSpeed) * 0.1f;
    m_vPosition = Vector3(static_cast<float>(pInfo->x), static_cast<float>(pInfo->y), 0.0f);
    // The ground height is asked for once x and y are in place. Destination and goal are copied
    // afterwards, so the monster starts out already arrived and MoveStep leaves it standing.
    m_vPosition.z = UpdateGround();
    m_vDestination = m_vPosition;
    m_vGoal = m_vPosition;
    m_qRotation = Vector3(0.0f, 1.0f, 0.0f).GetQuaternion();

    m_pSound.Reset(MakeComponentAs<SoundObject3D>("SoundObject3D"));
    if (!m_pSound) return 0;
    // Borrowed from the cache without a reference, so the destructor doesn't release it.
    m_pMonsterModel = GetModel(pInfo->wType, pMobInfo);
    if (!m_pMonsterModel) {
        LOG_ASSERT_MSG(MODEL_LOAD_FAILED);
        return 0;
    }
    m_bDisplay = 1;

    delete m_pMonsterAction;
    m_pMonsterAction = new CMonsterAction;
    m_pMonsterAction->Init(m_pMonsterModel, this);
    if (!m_pMonsterAction->SetMonster(pInfo->wType)) {
        // Without an action Update returns 0 at once, and the setters that queue states do
        // nothing.
        delete std::exchange(m_pMonsterAction, nullptr);
        return 0;
    }
    // Borrowed: the record lives only as long as the action that owns it.
    m_pAnimation = m_pMonsterAction->m_pAction.get();
    if (!m_pAnimation) WriteAssertLog(__FILE__, __LINE__, "%s", "m_pAction");
    m_pMonsterAction->SetGroup(pInfo->btBattle == 0 ? 1 : 0);
    // ShowDamage starts the hit motion only if this record has a nonzero handle.
    m_pMonsterAction->GetMotionRecord(&m_HitMotion, 0, MONSTER_HIT_MOTION);
    m_pMonsterAction->m_pSound = m_pSound.Get();
    if (!m_pMonsterAction->m_pSound) WriteAssertLog(__FILE__, __LINE__, "%s", "pSound");
    return 1;
}

void CMonster::SetNextState(WORD wState) {
    if (m_pMonsterAction) m_pMonsterAction->m_wNextState = wState;
}

BOOL CMonster::Update(DWORD dwElapsedMs) {
    EndHover();
    LOG_ASSERT(m_pScene);
    LOG_ASSERT(m_pWorld);
    if (!m_pScene || !m_pWorld || !m_pMonsterModel || !m_pMonsterAction) return 0;

    // The model is shared by all monsters of the type, so each one must put its own animation in
    // before using it.
    m_pMonsterModel->SetAnimation(m_pAnimation);
    m_bInView = 0;
    m_matWorld.SetWorld(m_vPosition, m_qRotation);
    if (const Frustum* pFrustum = m_pScene->GetFrustum())
        if (pFrustum->CheckSphere(Vector3(m_vPosition.x, m_vPosition.y, m_vPosition.z + 1.0f), CULL_RADIUS))
            m_bInView = 1;
    if (m_pSound) m_pSound->SetPosition(m_vPosition);

    // Goes before the state steps, since StepAttack and DeathStep read the action's m_bFinished.
    m_pMonsterAction->Update(dwElapsedMs);

    BOOL bResult = 1;
    switch (GetState()) {
    case CREATURE_MOVE:
        m_bDisplay = 1;
        // Arrival is tested on the whole vector, height included. Taking the destination's z from
        // the same ground lookup that MoveStep uses for the position lets the two become equal.
        m_vDestination.z = m_pWorld->GetHeight(&m_vDestination);
        MoveStep(dwElapsedMs);
        break;
    case CREATURE_ATTACK:
        m_bDisplay = 1;
        StepAttack(dwElapsedMs);
        break;
    case CREATURE_DEAD:
        bResult = DeathStep(dwElapsedMs);
        // The World takes the monster away once this update has returned; the rest of it still runs.
        if (!bResult) m_pWorld->DeleteCreature(CREATURE_MONSTER, m_dwID);
        break;
    default:
        m_bDisplay = 1;
        // A standing monster runs the move step too; this is how a new destination sets it
        // walking.
        MoveStep(dwElapsedMs);
        break;
    }

    if (m_bDead) {
        m_dwDeathTime += dwElapsedMs;
        // Death is set again every frame, overriding a state set since, such as by Attack. It is
        // held back only while a hit is deferred, an attacker remains and the time is below the
        // limit: at 11990 ms, a 16 ms frame gives 12006 and ends the hold.
        if (!(m_bDeferredHit && m_dwDeathTime < DEATH_HOLD_MS && !m_mapAttacker.empty())) {
            SetState(CREATURE_DEAD);
            SetNextState(MONSTER_ACTION_DIE);
        }
    }
    // Stored after the steps, so StepAttack and DeathStep work with the frame time of the previous
    // Update.
    m_dwMotionTime = m_pMonsterAction->GetFrame();
    m_dwMarkTime += dwElapsedMs;
    m_dwHitMotionTime += dwElapsedMs;
    return bResult;
}

void CMonster::StepAttack(DWORD dwElapsedMs) {
    const DWORD t = m_dwMotionTime;
    // The window includes its start but not its end, so the effect plays once as long as the
    // motion advances with the elapsed time. For effect time 300 and 16 ms frames, t = 288 plays
    // it (288 <= 300 < 304) and t = 304 no longer does.
    if (t <= m_dwEffectTime && m_dwEffectTime < t + dwElapsedMs) {
        ICreature* pTarget = m_pWorld->FindCharacter(m_dwAttackTarget);
        if (pTarget && m_szEffect && m_szEffect[0]) m_pWorld->PlayEffect(m_szEffect, this, pTarget, 1);
    }
    if (!m_pMonsterAction->m_bFinished) return;
    // Attack made the destination equal to the position, so a difference here means a new
    // destination came during the swing; the monster walks there only once the swing is over.
    if (!(m_vDestination == m_vPosition)) {
        SetNextState(MONSTER_ACTION_MOVE);
        Walk();
        return;
    }
    m_vPosition.z = UpdateGround();
    m_vDestination = m_vPosition;
    Stand();
}

BOOL CMonster::MoveStep(DWORD dwElapsedMs) {
    // Also keeps a zero distance out of the division below.
    if (m_vDestination == m_vPosition) {
        m_vPosition.z = UpdateGround();
        SetNextState(MONSTER_ACTION_STAND);
        Stand();
        return 1;
    }
    const Vector3 vToGo = m_vDestination - m_vPosition;
    const float fDistance = vToGo.Length();
    const Vector3 vDirection = vToGo * (1.0f / fDistance);
    const float fSpeed = m_pMonsterAction->m_bGroup0 ? m_fSpeed : m_fBattleSpeed;
    // Milliseconds times units a second: 16 ms at 4.2 gives 0.0672 units.
    float fStep = static_cast<float>(dwElapsedMs) * fSpeed * 0.001f;
    if (fDistance <= fStep) {
        // The last step lands on the destination itself: rounding would leave the monster a hair short,
        // walking on the spot for ever.
        fStep = fDistance;
        m_vPosition = m_vDestination;
    } else {
        m_vPosition += vDirection * fStep;
    }
    m_qRotation = vDirection.GetQuaternion();
    m_vPosition.z = m_pWorld->GetHeight(&m_vPosition);
    // After a very long frame the monster jumps the whole way, however far it is: 2000 ms at 4.2
    // gives a step of 8.4, above 5. On arrival fStep was already cut to the remaining distance.
    if (fStep > MAX_STEP) {
        m_vPosition = m_vDestination;
        m_qRotation = vDirection.GetQuaternion();
    }
    // Queued even on the frame of arrival; the next MoveStep finds both positions equal and
    // switches to standing.
    SetNextState(MONSTER_ACTION_MOVE);
    Walk();
    return 1;
}

BOOL CMonster::DeathStep(DWORD dwElapsedMs) {
    LOG_ASSERT(m_pWorld);
    if (!m_pMonsterModel) WriteAssertLog(__FILE__, __LINE__, "%s", "m_pModel");
    const DWORD t = m_dwMotionTime + dwElapsedMs;
    m_bDisplay = 0;
    // The stage moves at most one step per call, 0 to 1 to 2, and stage 2 keeps the effect from
    // being spawned again. With 16 ms frames, a motion time of 496 gives t = 512, past 500, and
    // spawns it.
    if (m_bMotionEffect == 0) {
        if (t > 0) m_bMotionEffect = 1;
    } else if (m_bMotionEffect == 1) {
        if (t > DIE_EFFECT_MS) {
            if (m_pWorld) m_pWorld->SpawnEffect(MONSTER_DIE_EFFECT, m_vPosition, m_qRotation, 0);
            m_bMotionEffect = 2;
        }
    }
    // 0 means the death motion is over; Update then asks the World to delete the monster.
    return m_pMonsterAction->m_bFinished ? 0 : 1;
}

void CMonster::Attack(ICreature* pTarget) {
    if (!pTarget) {
        LOG_ASSERT(pTarget);
        return;
    }
    // Stops the walk: the old destination is dropped, and StepAttack takes any later difference
    // for a new order.
    m_vDestination = m_vPosition;
    if (m_pMonsterAction) {
        m_pMonsterAction->m_bArmed = 1;
        m_pMonsterAction->SetGroup(0);
        m_pMonsterAction->m_wNextState = MONSTER_ACTION_ATTACK;
    }
    SetState(CREATURE_ATTACK);
    // Kept as an id, not a pointer, because the target may be gone when StepAttack looks it up.
    m_dwAttackTarget = pTarget->GetId();
}

// Only stores the hit. ShowDamage displays it, so this must be called first or the previous
// numbers appear again.
void CMonster::SetDamage(WORD wDamage, BYTE btCritical) {
    m_wHitDamage = wDamage;
    m_btHitCritical = btCritical;
    m_DamageInfo = DamageInfo{wDamage, btCritical, this};
}

void CMonster::ShowDamage(BOOL bDeferred, int nArg) {
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(m_pSound);
    m_bDeferredHit = bDeferred;
    // A deferred hit leaves only its flag, which can hold back death in Update. A later call with
    // bDeferred 0 clears the flag and shows the stored damage.
    if (bDeferred || !m_pWorld) return;
    if (g_btTargetType == TARGET_TYPE_MONSTER && g_dwTargetID == m_dwID) {
        char szEffect[16];
        std::snprintf(szEffect, sizeof szEffect, HIT_EFFECT_FORMAT, Common::rand() % 3 + 1);
        m_pWorld->PlayEffect(szEffect, this, this, 0);
        if (m_btHitCritical) m_pWorld->PlayEffect(CRITICAL_EFFECT, this, this, 0);
    }
    m_pWorld->ShowDamage(m_wHitDamage, m_vPosition, DAMAGE_COLOUR, m_btHitCritical);
    // Only a monster that has arrived shows the hit motion; a walking one keeps its walk. Each new
    // hit restarts the timer.
    if (m_HitMotion.dwHandle && m_vDestination == m_vPosition) {
        m_bHitMotion = 1;
        m_dwHitMotionTime = 0;
    }
}

void CMonster::Die() {
    m_bDead = 1;
    m_dwDeathTime = 0;
    SetState(CREATURE_DEAD);
    SetNextState(MONSTER_ACTION_DIE);
}

void CMonster::CastMagic(WORD wSkill, int nArg, ICreature* pTarget, BOOL bFlag) { PlayMagicEffect(wSkill, pTarget); }

void CMonster::PlayMagicEffect(WORD wSkill, ICreature* pTarget) {
    ItemInfoMgr* pItemInfoMgr = m_pWorld ? m_pWorld->GetItemInfoMgr() : nullptr;
    if (!pItemInfoMgr) {
        LOG_ASSERT(pItemInfoMgr);
        return;
    }
    if (!pTarget) return;
    // The skill number is looked up in the item table, and the record's m_szSkillName serves as
    // the name of the effect to play.
    const ItemInfo* pInfo = pItemInfoMgr->GetItemInfo(wSkill);
    if (!pInfo) {
        LOG_ASSERT_MSG(NO_MAGIC);
        return;
    }
    // The record's field need not end in a NUL.
    const std::string strEffect(pInfo->m_szSkillName, strnlen(pInfo->m_szSkillName, sizeof pInfo->m_szSkillName));
    m_pWorld->PlayEffect(strEffect.c_str(), this, pTarget, 1);
}

void CMonster::SetMotionGroup(BOOL bGroup0) {
    if (m_pMonsterAction) m_pMonsterAction->SetGroup(static_cast<BYTE>(bGroup0));
}

void CMonster::SetAttackTime(DWORD dwMs) {
    if (m_pMonsterAction) m_pMonsterAction->m_dwAttackTime = dwMs;
}

void CMonster::AddAttacker(ICreature* pAttacker) {
    if (!pAttacker) {
        LOG_ASSERT(pAttacker);
        return;
    }
    // An id already present keeps its first pointer. The pointer isn't owned, so an attacker must
    // be removed before it is destroyed, as CMonster's destructor does through RemoveFromTargets.
    m_mapAttacker.emplace(pAttacker->GetId(), pAttacker);
}

void CMonster::RemoveAttacker(ICreature* pAttacker) {
    if (pAttacker) m_mapAttacker.erase(pAttacker->GetId());
}

// A target is recorded twice: in the map, used to unlink at destruction, and in the action, whose
// targets FlushHits fires. RemoveTarget takes it out of both.
void CMonster::AddTarget(ICreature* pTarget) {
    if (pTarget)
        m_mapTarget.emplace(pTarget->GetId(), pTarget);
    else
        LOG_ASSERT(pTarget);
    if (m_pMonsterAction) m_pMonsterAction->AddTarget(pTarget);
}

void CMonster::RemoveTarget(ICreature* pTarget) {
    if (!pTarget) return;
    m_mapTarget.erase(pTarget->GetId());
    if (m_pMonsterAction) m_pMonsterAction->RemoveTarget(pTarget);
}

void CMonster::FlushHits() {
    if (!m_pMonsterAction) return;
    m_pMonsterAction->FireTargets();
    // Clears only the action's targets, after they have fired; m_mapTarget keeps its links.
    m_pMonsterAction->ClearTargets();
}

Model* CMonster::GetPartModel(UINT nPart) {
    if (!m_pMonsterModel) return nullptr;
    // The part number is ignored, as a monster has a single model. The animation set here lasts
    // only until another monster of the type sets its own, so the caller should use the model
    // right away.
    m_pMonsterModel->SetAnimation(m_pAnimation);
    return m_pMonsterModel;
}

int CMonster::HitTestModel(int nArg) {
    if (!m_pMonsterModel) return 0;
    // The shared model may still carry another monster's matrix. The one set here was built in the
    // last Update, before that frame's move.
    m_pMonsterModel->SetWorldMatrix(m_matWorld);
    return m_pMonsterModel->HitTest(nArg);
}
