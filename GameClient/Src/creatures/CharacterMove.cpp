// CCharacter's update and movement: the action's clock, the step of the visible state, walking along
// the way points at the character's speed, turning to the way travelled and following the ground.
#include <cmath>

#include "Common/Interface/Light.h"
#include "Common/Interface/SoundObject3D.h"
#include "Common/Interface/World.h"
#include "app/ErrLog.h"
#include "creatures/Character.h"
#include "creatures/CharacterAction.h"
#include "creatures/Helper.h"

namespace {

constexpr float LEG_DONE = 0.1f;         // a leg ends this close to its destination
constexpr float MIN_STEP = 1e-6f;        // a shorter leg has no direction: the walk ends
constexpr float MIN_TURN = 0.00001f;     // horizontal distance that turns the character
constexpr DWORD MAGIC_REARM_MS = 3000;
constexpr DWORD LIGHT_REFRESH_MS = 20;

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
    // Only the own character has a destination marker.
    if (m_bPlayer && g_hPointerEffect) {
        if (m_pWorld) m_pWorld->RemoveEffect(g_hPointerEffect);
        g_hPointerEffect = 0;
    }
    SetTrace(1);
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
    return 1;
}

BOOL CCharacter::StepMove(DWORD dwElapsedMs) {
    if (IsDead()) return 0;
    ApplyLayer();
    Vector3 vDelta = m_vDestination - m_vPosition;
    if (vDelta.Length() <= LEG_DONE) {
        m_vPosition = m_vDestination;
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
    const float fDistance = vDelta.Length();
    if (fDistance < MIN_STEP) {
        m_vDestination = m_vGoal = m_vPosition;
        Stand();
        return 1;
    }
    vDelta = vDelta * (1.0f / fDistance);
    float fStep = static_cast<float>(dwElapsedMs) * m_fSpeed * 0.001f;
    if (fStep > fDistance) fStep = fDistance;
    Vector3 vNew = m_vPosition + vDelta * fStep;
    vNew.z = m_pWorld->GetHeight(&vNew);
    Terrain* pTerrain = m_pWorld->GetTerrain();
    const BYTE btLayer = pTerrain ? pTerrain->GetLayer() : m_btLayer;
    if (m_bPlayer) {
        SetLayer(btLayer);
        m_pWorld->SetLayer(btLayer);
        if (!m_pWorld->IsWalkable(static_cast<int>(vNew.x), static_cast<int>(vNew.y), -1)) {
            m_vDestination = m_vGoal = m_vPosition;
            Stand();
            return 1;
        }
        if (g_bWarCastle && (m_pWorld->CheckCreatureCollision(this, vNew, m_vPosition) ||
                             m_pWorld->CheckCollision(vNew, m_vPosition))) {
            m_vDestination = m_vGoal = m_vPosition;
            return 1;
        }
    } else {
        SetLayer(btLayer);
        ApplyLayer();
    }
    const float fMovedX = vNew.x - m_vPosition.x;
    const float fMovedY = vNew.y - m_vPosition.y;
    m_vPosition = vNew;
    if (std::sqrt(fMovedX * fMovedX + fMovedY * fMovedY) > MIN_TURN) m_qRotation = vDelta.GetQuaternion();
    if (m_pSound) m_pSound->SetPosition(m_vPosition);
    m_pCharacterAction->RequestState(ACTION_MOVE);
    SetTrace(2);
    m_pCharacterAction->RequestState(ACTION_MOVE);
    return 1;
}

BOOL CCharacter::Update(DWORD dwElapsedMs) {
    if (!m_pWorld) {
        LOG_ASSERT(m_pWorld);
        return 0;
    }
    LOG_ASSERT(m_pShadow);
    if (!m_pCharacterAction) return 0;
    m_pCharacterAction->m_bWading = m_vPosition.z < 0.0f;
    m_pCharacterAction->Update(dwElapsedMs);

    BOOL bResult = 1;
    switch (m_nState) {
        case CREATURE_STAND:
            if (m_vGoal.x != m_vPosition.x || m_vGoal.y != m_vPosition.y || m_vGoal.z != m_vPosition.z)
                m_pCharacterAction->RequestState(ACTION_MOVE);
            break;
        case CREATURE_HOLD:
        case CREATURE_ATTACK:
        case CREATURE_SKILL:
        case CREATURE_SKILL_ACTION:
            m_bMotionEnded = m_pCharacterAction->m_bFinished;
            break;
        case CREATURE_DEAD:
            m_bMotionEnded = m_pCharacterAction->m_bFinished;
            if (m_bMotionEnded) {
                m_pWorld->SpawnEffect("die.fxo", m_vPosition, m_qRotation, 0);
                bResult = 0;
            }
            break;
        default:
            m_bMotionEnded = m_pCharacterAction->m_bFinished;
            StepMove(dwElapsedMs);
            break;
    }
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
    m_dwMotionTime = static_cast<DWORD>(static_cast<float>(m_pCharacterAction->GetMotionTime()) *
                                        m_pCharacterAction->GetSpeed());
    m_dwChatTime += dwElapsedMs;
    m_dwLightTime += dwElapsedMs;
    return bResult;
}
