// CCharacter's update and movement: the view test, the action's clock, the step of the visible state,
// walking along the way points at the character's speed, turning to the way travelled and following the
// ground.
#include <cmath>

#include "Common/GlobalMemory.h"
#include "Common/Random.h"

#include "Common/Interface/Light.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/Shadow.h"
#include "Common/Interface/SoundObject3D.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "creatures/Character.h"
#include "creatures/CharacterAction.h"
#include "creatures/Helper.h"
#include "creatures/Vehicle.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/creatures/Character.cpp"

namespace {

constexpr float LEG_DONE = 0.1f;         // a leg ends this close to its destination
constexpr float MIN_STEP = 1e-6f;        // a shorter leg has no direction: the walk ends
constexpr float MIN_TURN = 0.00001f;     // horizontal distance that turns the character
constexpr DWORD MAGIC_REARM_MS = 3000;
constexpr DWORD LIGHT_REFRESH_MS = 20;
constexpr float FOLLOW_DISTANCE = 5.0f;  // a followed character further than this is walked to again
constexpr float GOAL_LIFT = 0.2f;        // a path's goal sits this far above the ground
constexpr float POINTER_LIFT = 0.3f;
constexpr char POINTER_EFFECT[] = "pointer.fxo";
constexpr char RIPPLE_EFFECT[] = "pamoon.fxo";
constexpr char DIE_EFFECT[] = "die.fxo";
constexpr float PI = 3.141592f;
constexpr float CULL_RADIUS = 1.0f;

}  // namespace

void CCharacter::SetTrace(int nMode) {
    switch (nMode) {
        case 1:
            m_bTrace = 0;
            if (!m_pWorld) break;
            if (TraceEffect* pTraceEffect = m_pWorld->GetTraceEffect())
                pTraceEffect->Stop(m_dwID);
            else
                LOG_ASSERT(pTraceEffect);
            break;
        case 2:
        case 6: m_bTrace = 0; break;
        case 3: m_bTrace = 1; break;
        default: break;
    }
}

void CCharacter::Stand() {
    if (m_pCharacterAction) m_pCharacterAction->RequestState(ACTION_STAND);
    RemovePointer();
    SetTrace(1);
}

// Only the own character has a destination marker.
void CCharacter::PlacePointer() {
    if (!m_bPlayer || !m_pWorld) return;
    if (g_hPointerEffect) m_pWorld->RemoveEffect(g_hPointerEffect);
    const Vector3 vAt(m_vGoal.x, m_vGoal.y, m_vGoal.z + POINTER_LIFT);
    g_hPointerEffect = m_pWorld->SpawnEffect(POINTER_EFFECT, vAt, Vector3(0.0f, 1.0f, 0.0f).GetQuaternion(), 1);
}

void CCharacter::RemovePointer() {
    if (!m_bPlayer || !g_hPointerEffect) return;
    if (m_pWorld) m_pWorld->RemoveEffect(g_hPointerEffect);
    g_hPointerEffect = 0;
}

// A blocked step walks round the block along the World's path; without one the marker goes.
void CCharacter::FindPath() {
    m_bFindPath = 0;
    m_vecPath.clear();
    Vector3* pPoints = nullptr;
    const int nPoints = m_pWorld->FindPath(m_vPosition, m_vGoal, &pPoints, m_bMounted ? 1 : 0);
    if (nPoints <= 0 || !pPoints) {
        if (pPoints) GlobalMemory.Free(pPoints);
        RemovePointer();
        return;
    }
    m_vecPath.assign(pPoints, pPoints + nPoints);
    GlobalMemory.Free(pPoints);
    m_vDestination = m_vPosition;
    m_vGoal = m_vecPath.back();
    m_vGoal.z = m_pWorld->GetHeight(&m_vGoal) + GOAL_LIFT;
    ApplyLayer();
    PlacePointer();
    m_bFindPath = 1;
}

// Rings on the water where a character wades: a few a step, each a little way off along x (the offset
// is turned about the vertical of the model, so only its x part stays once z is put on the water).
void CCharacter::SpawnRipples(float fWater) {
    int nBound = Common::RandBelow(10);
    if (nBound <= 2) return;
    nBound -= 2;
    for (int i = 0; i < nBound; ++i, nBound = Common::RandBelow(10) - 2) {
        const float fRadius = static_cast<float>(Common::RandBelow(100)) * 0.005f;
        const float fAngle = static_cast<float>(Common::RandBelow(360)) * PI / 180.0f;
        const Vector3 vPoint(m_vPosition.x + fRadius * std::cos(fAngle), m_vPosition.y, fWater);
        m_pWorld->SpawnEffect(RIPPLE_EFFECT, vPoint, m_qRotation, 0);
    }
}

void CCharacter::Walk() {
    if (m_pCharacterAction) m_pCharacterAction->RequestState(ACTION_MOVE);
    SetTrace(2);
}

BOOL CCharacter::WalkTo(const Vector3* pPos) {
    LOG_ASSERT(m_pWorld);
    m_vecPath.clear();
    ApplyLayer();
    MoveTo(pPos);
    m_bFindPath = 1;
    if (GetState() == CREATURE_ATTACK) {
        m_bMoveDuringAttack = 1;
        return 1;
    }
    m_bMoveDuringAttack = 0;
    if (m_pCharacterAction) m_pCharacterAction->RequestState(ACTION_MOVE);
    SetTrace(2);
    if (ICreature* pTarget = FindAttackTarget()) pTarget->SetTargetMark(1, 0);
    PlacePointer();
    return 1;
}

// Called by the update (inlined there), with a World and an action: its own members are called directly,
// past the creature's table.
[[gnu::always_inline]] inline BOOL CCharacter::StepMove(DWORD dwElapsedMs) {
    if (m_pCharacterAction->m_wReportedState == CREATURE_DEAD) return 0;  // IsDead with its action
    Vector3 vDelta = m_vDestination - m_vPosition;
    float fDistance = vDelta.Length();
    if (fDistance <= LEG_DONE) {
        m_pWorld->SetLayer(m_btLayer);
        m_vPosition = m_vDestination;
        bool bFollowing = false;
        if (m_dwTargetID) {
            ICreature* pFollowed = m_pWorld->FindCharacter(m_dwTargetID);
            if (pFollowed && (pFollowed->GetPosition() - m_vPosition).Length() > FOLLOW_DISTANCE) {
                const Vector3 vAt = pFollowed->GetPosition();
                WalkTo(&vAt);
                // The walk to the followed character goes on: it is no end of the move.
                bFollowing = true;
            }
        }
        // Way points on the spot are passed over: the walk goes on to the next one.
        while (!bFollowing && (m_vDestination - m_vPosition).Length() < MIN_STEP) {
            if (m_vecPath.empty()) {
                m_vPosition.z = UpdateGround();
                if (m_nState != CREATURE_STAND) Stand();
                m_vGoal = m_vPosition;
                return 1;
            }
            Vector3 vNext = m_vecPath.front();
            m_vecPath.erase(m_vecPath.begin());
            vNext.z = m_pWorld->GetHeight(&vNext);
            MoveTo(&vNext);
        }
        vDelta = m_vDestination - m_vPosition;
        fDistance = vDelta.Length();
        if (fDistance < MIN_STEP) {
            // No direction to step in (the followed character stands on the spot): the leg ends here.
            m_vDestination = m_vGoal = m_vPosition;
            Stand();
            return 1;
        }
    }
    // The step's height look-up sets the World's layer first: mid-leg nothing else asks for it.
    vDelta = vDelta * (1.0f / fDistance);
    float fStep = static_cast<float>(dwElapsedMs) * m_fSpeed * 0.001f;
    if (fStep > fDistance) fStep = fDistance;
    Vector3 vNew = m_vPosition + vDelta * fStep;
    BYTE btLayer = m_btLayer;
    vNew.z = m_pWorld->GetStepHeight(m_btLayer, &vNew, &btLayer, &m_stepCell);
    m_btLayer = btLayer;
    if (m_bPlayer) {
        if (!m_pWorld->IsWalkable(static_cast<int>(vNew.x), static_cast<int>(vNew.y), -1)) {
            if (m_bFindPath) {
                FindPath();
            } else {
                m_vDestination = m_vGoal = m_vPosition;
                Stand();
            }
            return 1;
        }
        if (g_bWarCastle && (m_pWorld->CheckCreatureCollision(this, vNew, m_vPosition) ||
                             m_pWorld->CheckCollision(vNew, m_vPosition))) {
            m_vDestination = m_vGoal = m_vPosition;
            return 1;
        }
    }
    const float fMovedX = vNew.x - m_vPosition.x;
    const float fMovedY = vNew.y - m_vPosition.y;
    m_vPosition = vNew;
    if (std::sqrt(fMovedX * fMovedX + fMovedY * fMovedY) > MIN_TURN) m_qRotation = m_heading.Of(vDelta);
    const float fWater = m_pWorld->GetWaterHeight();
    if (fWater > m_vPosition.z) SpawnRipples(fWater);
    if (m_pSound) m_pSound->SetPosition(m_vPosition);
    // SetTrace(2) leaves the action alone: one request stands for the two there were.
    m_pCharacterAction->RequestMove();
    m_bTrace = 0;
    return 1;
}

// Here, inlined into the update that runs it every frame.
[[gnu::always_inline]] inline void CCharacter::Cull() {
    if (m_pScene)
        if (const Frustum* pFrustum = m_pScene->GetFrustum())
            m_bInView = pFrustum->CheckSphere(Vector3(m_vPosition.x, m_vPosition.y, m_vPosition.z + 1.0f),
                                              CULL_RADIUS) ? 1 : 0;
    if (!m_bInView) return;
    m_vCulledAt = m_vPosition;
    m_qCulledAs = m_qRotation;
    m_bWorldStale = true;
    if (!m_pShadow || !m_pShadow->IsProjected()) return;
    const Matrix4& matWorld = CulledWorld();
    m_pShadow->BeginCasters(m_vPosition);
    for (int i = 0; i < NUM_PARTS; ++i) {
        if (!m_apModel[i]) continue;
        m_apModel[i]->SetAnimation(m_pAnimation);
        m_apModel[i]->SetWorldMatrix(matWorld);
        m_pShadow->AddCaster(m_apModel[i]);
    }
    if (m_bMounted && m_pVehicle && m_pVehicle->GetModel()) {
        m_pVehicle->m_vPosition = m_vPosition;
        m_pVehicle->m_qRotation = m_qRotation;
        Model* pMount = m_pVehicle->GetModel();
        pMount->SetTransform(m_vPosition, m_qRotation);
        if (CVehicleAction* pAction = m_pVehicle->GetActionMgr()) pMount->SetAnimation(pAction->GetAction());
        m_pShadow->AddCaster(pMount);
    }
    m_pShadow->EndCasters(m_vPosition);
    m_pShadow->Update(m_dwMotionTime);
}

CCharacter* CCharacter::s_pUpdatedLast = nullptr;

namespace {

// What a walker's frame reads of an action: its first 152 bytes, from any 16 bytes (so their last too).
inline void PrefetchActionHead(const void* pAction) {
    const char* p = static_cast<const char*>(pAction);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
    __builtin_prefetch(p + 151);
}

}  // namespace

BOOL CCharacter::Update(DWORD dwElapsedMs) {
    EndHover();
    if (!m_pWorld) {
        LOG_ASSERT(m_pWorld);
        return 0;
    }
    LOG_ASSERT(m_pShadow);
    if (!m_pCharacterAction) return 0;
    if (m_apNextHot[0]) PrefetchActionHead(m_apNextHot[0]);
    if (m_apNextHot[1]) __builtin_prefetch(m_apNextHot[1], 1);
    if (s_pUpdatedLast && s_pUpdatedLast != this) {
        s_pUpdatedLast->m_apNextHot[0] = m_pCharacterAction;
        s_pUpdatedLast->m_apNextHot[1] = m_pSound.Get();
    }
    s_pUpdatedLast = this;
    // The action, its records among what a frame reads of it, lies elsewhere on the heap: its first 152
    // bytes are fetched while the view test runs (from any 16 bytes, so their last byte too).
    PrefetchActionHead(m_pCharacterAction);
    __builtin_prefetch(m_pSound.Get(), 1);  // the move step writes its position
    Cull();
    m_pCharacterAction->m_bWading = m_vPosition.z < 0.0f;
    m_pCharacterAction->Update(dwElapsedMs);
    CVehicleAction* pMountAction = m_bMounted && m_pVehicle ? m_pVehicle->GetActionMgr() : nullptr;
    if (pMountAction)
        pMountAction->m_dwClock = m_pCharacterAction->GetFrame();

    BOOL bResult = 1;
    switch (m_nState) {
        case CREATURE_STAND:
            // Stood up from outside (the own character's click lock): the action leaves the death.
            if (m_pCharacterAction->m_wState == ACTION_DIE) m_pCharacterAction->Stop();
            if (m_vGoal.x != m_vPosition.x || m_vGoal.y != m_vPosition.y || m_vGoal.z != m_vPosition.z)
                m_pCharacterAction->RequestState(ACTION_MOVE);
            ApplyPendingWeapon();
            break;
        case CREATURE_ATTACK:
            m_bMotionEnded = m_pCharacterAction->m_bFinished;
            StepAttack(dwElapsedMs);
            break;
        case CREATURE_SKILL:
            m_bMotionEnded = m_pCharacterAction->m_bFinished;
            StepMagic(dwElapsedMs);
            break;
        case CREATURE_HOLD:
            break;
        case CREATURE_SKILL_ACTION:
            m_bMotionEnded = m_pCharacterAction->m_bFinished;
            if (m_pCharacterAction->m_wReportedState == CREATURE_SKILL && m_bMotionEnded) {
                m_pCharacterAction->RequestState(ACTION_STAND);
                Stand();
            }
            break;
        case CREATURE_DEAD: {
            LOG_ASSERT(m_apModel[UPPER_PART]);
            // The end of the death motion is shown once; the character lies still in the World after it.
            const BOOL bWasEnded = m_bMotionEnded;
            m_bMotionEnded = m_pCharacterAction->m_bFinished;
            if (m_bMotionEnded) {
                if (!bWasEnded) m_pWorld->SpawnEffect(DIE_EFFECT, m_vPosition, m_qRotation, 0);
                bResult = 0;
            }
            break;
        }
        default:
            m_bMotionEnded = m_pCharacterAction->m_bFinished;
            StepMove(dwElapsedMs);
            if (m_nWeaponItem >= 0) ApplyPendingWeapon();
            break;
    }
    if (m_bMounted && m_pVehicle) m_pVehicle->Update(dwElapsedMs);
    if (m_pHelper) m_pHelper->Update(dwElapsedMs);
    if (!m_bMagicReady) {
        m_dwMagicTime += dwElapsedMs;
        // Re-arms at once: the sum is checked for "not more than" the wait.
        if (m_dwMagicTime <= MAGIC_REARM_MS) {
            m_bMagicReady = 1;
            m_dwMagicTime = 0;
        }
    }
    if (m_pLight) {
        m_pLight->SetPosition(m_vPosition);
        if (m_dwLightTime >= LIGHT_REFRESH_MS) {
            m_dwLightTime = 0;
            m_pLight->Refresh();
        }
    }
    m_dwMotionTime = m_pCharacterAction->GetFrame();
    m_dwChatTime += dwElapsedMs;
    m_dwLightTime += dwElapsedMs;
    return bResult;
}
