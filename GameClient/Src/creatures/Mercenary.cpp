/*
 * Runs a mercenary that walks after its owner, and draws it with its shadow. An update first tests
 * the view at the old position, then may order a walk to the owner, then runs the step of the
 * current state, and last advances the motion time. Cull leaves its result in m_bInView for
 * Render, while m_bDisplay switches only the shadow. Init has to succeed first, since it fills in
 * the world, model and shadow that the steps use. Models are shared by type through a cache.
 */
#include "creatures/Mercenary.h"

#include <new>
#include <string>
#include <utility>

#include "Common/Interface/Model.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/Shadow.h"
#include "Common/Interface/SoundObject3D.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/CachedModel.h"

// 사오정 / 저팔계 / 손오공
const char g_aszMercenaryName[MERCENARY_TYPE_COUNT][MERCENARY_TEXT_SIZE] = {
    "\xbb\xe7\xbf\xc0\xc1\xa4", "\xc0\xfa\xc6\xc8\xb0\xe8", "\xbc\xd5\xbf\xc0\xb0\xf8"};
const char g_aszMercenaryModel[MERCENARY_TYPE_COUNT][MERCENARY_TEXT_SIZE] = {"globefish", "oger", "orc_archer"};
// Keyed by the mercenary type. LoadModel takes a model from here and the destructor gives it back
// under the same key, so m_dwKind must not change in between.
ModelCache<DWORD, LastHolderErases> gs_mapMercenaryModel;

namespace {

// 주인이 없다 / 모델 읽기 실패
constexpr char NO_OWNER[] = "\xc1\xd6\xc0\xce\xc0\xcc \xbe\xf8\xb4\xd9";
constexpr char MODEL_READ_FAILED[] = "\xb8\xf0\xb5\xa8 \xc0\xd0\xb1\xe2 \xbd\xc7\xc6\xd0";
// 정지 / 이동 / 공격 / 사망
constexpr char STATE_STAND[] = "\xc1\xa4\xc1\xf6";
constexpr char STATE_MOVE[] = "\xc0\xcc\xb5\xbf";
constexpr char STATE_ATTACK[] = "\xb0\xf8\xb0\xdd";
constexpr char STATE_DEAD[] = "\xbb\xe7\xb8\xc1";

constexpr char MODEL_FOLDER[] = "Mercenary";
constexpr char DEATH_EFFECT[] = "die.fxo";
constexpr DWORD DEATH_EFFECT_MS = 500;
constexpr float CULL_LIFT = 1.0f;
constexpr float CULL_RADIUS = 1.0f;
constexpr float SHADOW_LIFT = 0.1f;

}  // namespace

IComponent* CMercenary::Create() { return new (std::nothrow) CMercenary; }

// Returns null for a state outside these four, so a caller has to test the result before printing
// it.
const char* CMercenary::GetStateName(int nState) {
    switch (nState) {
        case CREATURE_STAND: return STATE_STAND;
        case CREATURE_MOVE: return STATE_MOVE;
        case CREATURE_ATTACK: return STATE_ATTACK;
        case CREATURE_DEAD: return STATE_DEAD;
        default: return nullptr;
    }
}

CMercenary::~CMercenary() {
    if (m_pShadow) m_pShadow->Release();
    m_pShadow = nullptr;
    // The exchange clears m_pModel before Release runs, so no pointer to a model already given
    // back stays in the object.
    gs_mapMercenaryModel.Release(m_dwKind, std::exchange(m_pModel, nullptr));
}

BOOL CMercenary::Init(World* pWorld, DWORD dwID, const void* pData) {
    m_pWorld = pWorld;
    m_fSpeed = BASE_SPEED;
    LOG_ASSERT(pData);
    LOG_ASSERT(m_pWorld);
    AssertUnset(LOG_PLACE, !m_pSound, "NULL == m_pSound");
    AssertUnset(LOG_PLACE, !m_pModel, "NULL == m_pModel");
    AssertUnset(LOG_PLACE, !m_pShadow, "NULL == m_pShadow");
    if (!pData || !m_pWorld) return 0;
    const auto* pInfo = static_cast<const MercenaryCreateInfo*>(pData);
    // The id is that of the owning character, not one of its own: FindOwner looks the owner up by
    // it. It has to be stored before that call.
    m_dwID = dwID;
    m_dwKind = pInfo->wType;

    ICreature* pOwner = FindOwner();
    if (!pOwner) {
        LOG_ASSERT_MSG(NO_OWNER);
        return 0;
    }
    // The remainder keeps the index inside the table: a type equal to MERCENARY_TYPE_COUNT gets
    // the name of type 0.
    m_strName = g_aszMercenaryName[pInfo->wType % MERCENARY_TYPE_COUNT];
    // Puts it in the middle of the cell: x = 10 becomes 10.5. The ground height is asked for
    // afterwards, because it depends on the finished x and y.
    m_vPosition = Vector3(static_cast<float>(pInfo->x) + 0.5f, static_cast<float>(pInfo->y) + 0.5f, 0.0f);
    m_vPosition.z = m_pWorld->GetHeight(&m_vPosition);
    // With the destination equal to the position, the first MoveStep finds nothing to walk.
    m_vDestination = m_vPosition;
    m_qRotation = Vector3(0.0f, 1.0f, 0.0f).GetQuaternion();

    m_pSound.Reset(MakeComponentAs<SoundObject3D>("SoundObject3D"));
    if (!m_pSound) return 0;
    m_pModel = LoadModel(m_dwKind);
    if (!m_pModel) {
        LOG_ASSERT_MSG(MODEL_READ_FAILED);
        return 0;
    }
    m_pShadow = MakeOwnShadow(LOG_PLACE, Shadow::TYPE_MONSTER, 1);
    if (!m_pShadow) return 0;
    m_bDisplay = 1;
    // Comes last, after each step that can fail, so the owner is not handed a half-built
    // mercenary.
    pOwner->SetMercenary(this);
    return 1;
}

Model* CMercenary::LoadModel(DWORD dwType) {
    // The cache key is the full type while the file name uses the remainder, so two types that
    // share files still have separate entries.
    return gs_mapMercenaryModel.Take(LOG_PLACE, dwType, MODEL_NO_MEMORY,
                                     CachedModelFiles{LOG_PLACE, MODEL_FOLDER,
                                                      g_aszMercenaryModel[dwType % MERCENARY_TYPE_COUNT], false,
                                                      MODEL_READ_FAILED});
}

// The owner is looked up by its id every frame, so a removed owner is never followed.
ICreature* CMercenary::FindOwner() { return m_pWorld ? m_pWorld->FindCharacter(m_dwID) : nullptr; }

// Tests a sphere from the ground to 2 above it. Without a scene or frustum nothing counts as seen,
// so BorrowScene has to run first.
bool CMercenary::SeenByCamera() const {
    const Frustum* pFrustum = m_pScene ? m_pScene->GetFrustum() : nullptr;
    return pFrustum &&
           pFrustum->CheckSphere(Vector3(m_vPosition.x, m_vPosition.y, m_vPosition.z + CULL_LIFT), CULL_RADIUS);
}

// The shared scene, borrowed afresh for each step.
void CMercenary::BorrowScene() {
    Scene* pScene = g_pScene;
    LOG_ASSERT(pScene);
    m_pScene = pScene;
}

BOOL CMercenary::Update(DWORD dwElapsedMs) {
    BorrowScene();
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(m_pShadow);
    Cull(dwElapsedMs);
    // A dead mercenary stays where it fell.
    if (m_nState != CREATURE_DEAD) Follow();
    BOOL bResult = 1;
    // Read after Follow, so a walk ordered there is stepped in this same update and can cut an
    // attack short.
    switch (GetState()) {
        case CREATURE_ATTACK: AttackStep(dwElapsedMs); break;
        case CREATURE_DEAD: bResult = DeathStep(dwElapsedMs); break;
        default:
            m_bDisplay = 1;
            MoveStep(dwElapsedMs);
            break;
    }
    // Added after the steps, which is why they use m_dwMotionTime + dwElapsedMs as the time at the
    // end of this update.
    m_dwMotionTime += dwElapsedMs;
    return bResult;
}

void CMercenary::Cull(DWORD dwElapsedMs) {
    m_bInView = 0;
    if (!SeenByCamera()) return;
    m_bInView = 1;
    if (!m_bDisplay || !m_pShadow || !m_pModel || !m_pShadow->IsProjected()) return;
    // Others of the same type use this model too, so its animation and place are set again right
    // before it casts the shadow.
    m_pModel->SetAnimation(m_pAnimation);
    m_pModel->SetTransform(m_vPosition, m_qRotation);
    m_pShadow->BeginCasters(m_vPosition);
    m_pShadow->AddCaster(m_pModel);
    m_pShadow->EndCasters(m_vPosition);
    m_pShadow->Update(dwElapsedMs + m_dwMotionTime);
}

void CMercenary::Follow() {
    ICreature* pOwner = FindOwner();
    if (!pOwner) {
        WriteAssertLog(LOG_SOURCE, __LINE__, "%s", "m_pOwnerChar");
        return;
    }
    const Vector3 vOwner = pOwner->GetPosition();
    // Inside the limit no new destination is given, but a walk already begun goes on to the last
    // one.
    if ((vOwner - m_vPosition).Length() > FOLLOW_DISTANCE) WalkTo(&vOwner);
}

void CMercenary::AttackStep(DWORD dwElapsedMs) {
    m_bDisplay = 1;
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(m_pModel);
    if (!m_pWorld || !IsAnimationOver(m_dwMotionTime + dwElapsedMs)) return;
    m_vPosition.z = m_pWorld->GetHeight(&m_vPosition);
    // Drops whatever destination was left from before the attack, so that MoveStep does not resume
    // an old walk.
    m_vDestination = m_vPosition;
    Stand();
}

BOOL CMercenary::MoveStep(DWORD dwElapsedMs) {
    LOG_ASSERT(m_pWorld);
    if (!m_pWorld) return 1;
    m_vDestination.z = m_pWorld->GetHeight(&m_vDestination);
    const Vector3 vToGo = m_vDestination - m_vPosition;
    const float fDistance = vToGo.Length();
    // Points too close for a direction count as reached.
    if (m_vDestination == m_vPosition || !(fDistance > 0.0f)) {
        m_vPosition.z = m_pWorld->GetHeight(&m_vPosition);
        Stand();
        return 1;
    }
    // The test above guarantees a distance greater than zero for this division.
    const Vector3 vDirection = vToGo / fDistance;
    // Speed is in units per second and time in milliseconds: 50 ms at speed 4 gives 0.2. The cap
    // below prevents overshooting; arrival is noticed by a later update, which then calls Stand.
    float fStep = static_cast<float>(dwElapsedMs) * m_fSpeed * 0.001f;
    if (fDistance < fStep) fStep = fDistance;
    m_vPosition += vDirection * fStep;
    m_qRotation = vDirection.GetQuaternion();
    m_vPosition.z = m_pWorld->GetHeight(&m_vPosition);
    // When one update covers more than JUMP_STEP, as after a long frame, the mercenary is put
    // straight on its destination.
    if (fStep > JUMP_STEP) {
        m_vPosition = m_vDestination;
        m_qRotation = vDirection.GetQuaternion();
    }
    Walk();
    return 1;
}

BOOL CMercenary::DeathStep(DWORD dwElapsedMs) {
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(m_pModel);
    const DWORD dwTime = m_dwMotionTime + dwElapsedMs;
    m_bDisplay = 0;
    // m_bMotionEffect counts through three values here: 0 before the first step, 1 while waiting,
    // 2 once the effect has been spawned. This way the effect appears once, in the first update
    // past 500 ms.
    if (m_bMotionEffect == 0) {
        if (dwTime > 0) m_bMotionEffect = 1;
    } else if (m_bMotionEffect == 1 && dwTime > DEATH_EFFECT_MS) {
        if (m_pWorld) m_pWorld->SpawnEffect(DEATH_EFFECT, m_vPosition, m_qRotation, 0);
        m_bMotionEffect = 2;
    }
    // The 0 becomes the result of Update when the death animation has run out.
    return IsAnimationOver(dwTime) ? 0 : 1;
}

// A missing model counts as finished, so an attack or a death cannot wait forever for an
// animation.
BOOL CMercenary::IsAnimationOver(DWORD dwTime) { return !m_pModel || dwTime >= m_pModel->GetAnimationLength(); }

void CMercenary::Render() {
    BorrowScene();
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(m_pModel);
    if (!m_pModel) return;
    m_pModel->SetTransform(m_vPosition, m_qRotation);
    if (!m_bInView) return;
    m_pModel->SetAnimation(m_pAnimation);
    m_pModel->Render(m_dwMotionTime, m_nDrawMode, 1);
}

void CMercenary::RenderOverlay() {
    BorrowScene();
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(m_pShadow);
    // Tests the view anew instead of using m_bInView, because the mercenary may have moved since
    // Cull. Passing it also means that m_pScene is set for the frustum access below.
    if (!m_pWorld || !m_pShadow || !m_bDisplay || !SeenByCamera()) return;
    if (m_pShadow->IsProjected()) {
        if (Terrain* pTerrain = m_pWorld->GetTerrain()) pTerrain->ProjectShadow(m_pShadow, m_vPosition);
        m_pShadow->Render(m_pScene->GetFrustum()->m_matShadow);
        return;
    }
    // A shadow that is not projected is drawn flat, lifted by 0.1 so that it does not flicker
    // against the ground.
    m_pShadow->Render(
        Matrix4::World(Vector3(m_vPosition.x, m_vPosition.y, m_vPosition.z + SHADOW_LIFT), m_qRotation));
}

BOOL CMercenary::WalkTo(const Vector3* pPos) {
    SetState(CREATURE_MOVE);
    MoveTo(pPos);
    return 1;
}
