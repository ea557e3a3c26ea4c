/*
 * Keeps a companion beside its owner and draws it. Each update reads the owner's position, lets
 * Follow hold the height or close the gap, then runs the step of the current state: idling, a
 * curve flight, following, or an action that a derived class supplies. Follow and FlyCurve both
 * read and change m_nState, so either can end what the other began. Init comes before Update,
 * because it sets the height, speed and owner these steps use.
 */
#include "creatures/Helper.h"

#include "Common/Interface/Creature.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/World.h"
#include "Common/Random.h"
#include "base/ErrLog.h"
#include "base/Global.h"

namespace {

constexpr float START_HEIGHT = 1.2f;
constexpr float START_MOVE_SPEED = 1.5f;
constexpr DWORD IDLE_FLIGHT_CHECK_MS = 1000;
constexpr float FOLLOW_START_DISTANCE = 4.0f;  // horizontal
constexpr float FOLLOW_STOP_DISTANCE = 1.5f;
constexpr float FOLLOW_OVERSHOOT = 0.2f;
// Progress per FlyCurve call, not per millisecond, so the length of a flight depends on the number
// of updates.
constexpr float CURVE_STEP = 0.01f;
constexpr float CURVE_END = 0.99f;

float HorizontalDistance(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, 0.0f).Length(); }

// -1 or +1, then 0.3 to 1.2 in steps of 0.1: two draws.
float RandomOffset() {
    const float fSign = Common::RandBelow(2) >= 1 ? -1.0f : 1.0f;
    const int nSteps = Common::RandBelow(10);
    return fSign * (0.3f + 0.1f * static_cast<float>(nSteps));
}

// Cubic curve whose weights sum to 1: at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
Vector3 Bezier(const Vector3 (&p)[4], float t) {
    const float u = 1.0f - t;
    return p[0] * (u * u * u) + p[1] * (3.0f * t * u * u) + p[2] * (3.0f * t * t * u) + p[3] * (t * t * t);
}

}  // namespace

CHelper::CHelper() = default;

CHelper::~CHelper() { m_pModel.Reset(); }

BOOL CHelper::Init(World* pWorld, ICreature* pCreature) {
    LOG_ASSERT(pWorld);
    LOG_ASSERT(pCreature);
    m_fHeight = START_HEIGHT;
    m_fMoveSpeed = START_MOVE_SPEED;
    m_pWorld = pWorld;
    // SetOwner adds m_fHeight to the start position, so the height has to be set by now.
    SetOwner(pCreature);
    m_nState = HELPER_IDLE;
    // The shared instance start-up made; borrowed, so no reference is left behind per companion.
    m_pScene = g_pScene;
    if (!m_pScene) {
        LOG_ASSERT(!"Not Found Scene");
        return 0;
    }
    for (Vector3& point : m_vCurve) point = Vector3();
    m_fCurveT = 0.0f;
    return 1;
}

void CHelper::SetOwner(ICreature* pCreature) {
    LOG_ASSERT(pCreature);
    m_pOwner = pCreature;
    if (!pCreature) return;
    const Vector3 p = pCreature->GetPosition();
    m_vPosition = Vector3(p.x + 1.0f, p.y, p.z + m_fHeight);
    m_vRestPoint = m_vPosition;
    m_qRotation = Vector3(0.0f, 0.0f, 1.0f).GetQuaternion();
}

BOOL CHelper::Update(DWORD dwElapsed) {
    if (m_bHidden || !m_pOwner) return 1;
    m_dwLastElapsed = dwElapsed;
    m_vOwnerPosition = m_pOwner->GetPosition();
    Follow(dwElapsed);
    // The idle time also runs during a flight or while following, so the check can fall due as
    // soon as the companion is idle again. Draws 7, 8 and 9 start a flight, three in ten.
    if (m_dwIdleTime >= IDLE_FLIGHT_CHECK_MS && m_nState == HELPER_IDLE) {
        m_vRestPoint = m_vOwnerPosition;
        m_dwIdleTime = 0;
        if (Common::RandBelow(10) >= 7) FlyCurve();
    }
    switch (m_nState) {
    case HELPER_IDLE: Idle(); break;
    case HELPER_FLY: FlyCurve(); break;
    case HELPER_FOLLOW: Follow(dwElapsed); break;
    case HELPER_ACTION: ActionStep(); break;
    default: break;
    }
    m_dwAnimTime += dwElapsed;
    m_dwIdleTime += dwElapsed;
    m_dwEffectTime += dwElapsed;
    m_dwTalkTime += dwElapsed;
    return 0;
}

void CHelper::Follow(DWORD dwElapsed) {
    const float fTargetZ = m_vOwnerPosition.z + m_fHeight;
    const float fDistance = HorizontalDistance(m_vOwnerPosition, m_vPosition);
    // Two limits prevent constant switching: at distance 3 an idle companion stays put, while one
    // already following goes on until 1.5.
    const float fLimit = m_nState == HELPER_FOLLOW ? FOLLOW_STOP_DISTANCE : FOLLOW_START_DISTANCE;
    if (fDistance <= fLimit) {
        if (m_nState == HELPER_FOLLOW) m_nState = HELPER_IDLE;
        m_vPosition.z = fTargetZ;
        return;
    }
    // This also breaks off a flight once the owner is more than 4 away. The distance exceeds 1.5
    // here, so the division below is never by zero.
    m_nState = HELPER_FOLLOW;
    float fStep = static_cast<float>(dwElapsed) * m_fMoveSpeed * 0.001f;
    const Vector3 vDirection(
        (m_vOwnerPosition.x - m_vPosition.x) / fDistance, (m_vOwnerPosition.y - m_vPosition.y) / fDistance, 0.0f);
    // A step longer than the gap ends 0.2 beyond the owner instead of on the same spot: gap 2 and
    // step 3 give a move of 2.2.
    if (fDistance < fStep) fStep = fDistance + FOLLOW_OVERSHOOT;
    m_vPosition.x += vDirection.x * fStep;
    m_vPosition.y += vDirection.y * fStep;
    m_vPosition.z = fTargetZ;
    m_qRotation = (m_vOwnerPosition - m_vPosition).GetQuaternion();
}

void CHelper::FlyCurve() {
    // Only the first call lays out the curve, from the present position to a random point near the
    // owner. The points then stay fixed, even if the owner moves.
    if (m_nState != HELPER_FLY) {
        m_nState = HELPER_FLY;
        m_vRestPoint = GetRandomPointNear(m_vOwnerPosition);
        m_vRestPoint.z += m_fHeight;
        m_vCurve[0] = m_vPosition;
        m_vCurve[1] = GetRandomPointNear(m_vOwnerPosition);
        m_vCurve[2] = GetRandomPointNear(m_vOwnerPosition);
        m_vCurve[1].z += m_fHeight;
        m_vCurve[2].z += m_fHeight;
        m_vCurve[3] = m_vRestPoint;
        m_fCurveT = 0.0f;
    }
    const float t = m_fCurveT + CURVE_STEP;
    if (t >= CURVE_END) {
        m_nState = HELPER_IDLE;
        m_vPosition.z = m_vOwnerPosition.z + m_fHeight;
        return;
    }
    m_fCurveT = t;
    Vector3 vPrevious(m_vPosition.x, m_vPosition.y, 0.0f);
    if (vPrevious == Vector3()) vPrevious = Vector3(0.0f, 1.0f, 0.0f);
    const Vector3 vNext = Bezier(m_vCurve, t);
    m_qRotation = (vNext - vPrevious).GetQuaternion();
    m_vPosition = vNext;
}

Vector3 CHelper::GetRandomPointNear(const Vector3& vPoint) {
    // Separate statements fix the order of the draws, x before y. With 0.3 to 1.2 on each axis the
    // point lies about 0.42 to 1.7 away.
    const float fX = RandomOffset();
    const float fY = RandomOffset();
    return Vector3(vPoint.x + fX, vPoint.y + fY, vPoint.z);
}

void CHelper::Render() {
    if (!m_pModel) {
        LOG_ASSERT(!"Model Is Null");
        return;
    }
    Matrix4 matWorld;
    matWorld.SetWorld(m_vPosition, m_qRotation);
    m_pModel->SetWorldMatrix(matWorld);
    m_pModel->Render(m_dwAnimTime, 1, 1);
}

void CHelper::SetTarget(ICreature* pTarget) {
    if (!pTarget) {
        ClearTarget();
        return;
    }
    m_nTargetKind = pTarget->GetType();
    m_dwTargetID = pTarget->GetId();
}

ICreature* CHelper::FindTarget() const {
    if (!m_nTargetKind || !m_pWorld) return nullptr;
    // Any kind other than a character is looked up as a monster, by the low 16 bits of the id.
    if (m_nTargetKind == CREATURE_CHARACTER) return m_pWorld->FindCharacter(m_dwTargetID);
    return m_pWorld->FindMonster(static_cast<WORD>(m_dwTargetID));
}
