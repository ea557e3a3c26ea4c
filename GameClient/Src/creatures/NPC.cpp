/*
 * Places an NPC, animates it and draws it with its shadow, name and ambient sound. Init takes the
 * model from a cache shared by NPCs of the same id, which is why the drawing and picking methods
 * set the model's transform again before using it. Update must run before them in a frame: its
 * CastShadow decides m_bInView, and Render, RenderOverlay and HitTest do nothing while that is 0.
 * Two timers, one for the animation and one for the sound, advance at the end of Update.
 */
#include "creatures/NPC.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

#include "Common/Interface/Model.h"
#include "Common/Interface/Rectangle.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/Shadow.h"
#include "Common/Interface/SoundObject3D.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/CachedModel.h"
#include "creatures/SelectCreature.h"

ModelCache<DWORD, LastHolderErases> gs_mapNpcModel;
int g_nNpcAniStart = 0;

namespace {

constexpr char MODEL_FOLDER[] = "NPC";
constexpr float DEGREES_TO_RADIANS = 3.141592f / 180.0f;
constexpr float SHADOW_LIFT = 0.1f;
constexpr float LABEL_LIFT = 0.2f;
constexpr DWORD LABEL_BACK = 0x96000000;
constexpr DWORD LABEL_TEXT = 0x9600ff00;

}  // namespace

IComponent* CNPC::Create() { return new (std::nothrow) CNPC; }

// Only the last two digits of the id count: 5 gives "cn_0005" and 1234 gives "cn_0034", so ids 100
// apart share their files.
std::string CNPC::GetModelName(DWORD dwID) {
    char szName[16];
    std::snprintf(szName, sizeof szName, "cn_00%02u", static_cast<unsigned>(dwID % 100));
    return szName;
}

CNPC::~CNPC() {
    if (m_pShadow) m_pShadow->Release();
    m_pShadow = nullptr;
    // Released under m_dwKind, which Init sets to the id the model was taken with; the two must
    // stay equal.
    gs_mapNpcModel.Release(m_dwKind, std::exchange(m_pModel, nullptr));
    m_pRectangle.Reset();
    if (g_pSelectCreature && g_pSelectCreature->IsTarget(CREATURE_NPC, m_dwID)) g_pSelectCreature->SetTarget(nullptr, 1);
    // The pick must not outlive the NPC under the mouse.
    if (g_pPickNPC == this) g_pPickNPC = nullptr;
}

// pData must point to an NpcCreateInfo; the cast cannot check it. A 0 may come after some parts
// were made: they stay in the members, and the destructor lets them go.
BOOL CNPC::Init(World* pWorld, DWORD dwID, const void* pData) {
    m_pWorld = pWorld;
    m_pScene = g_pScene;  // the shared scene, borrowed
    m_pRectangle.Reset(MakeComponentAs<Rectangle>("Rectangle"));
    LOG_ASSERT(pData);
    LOG_ASSERT(m_pWorld);
    AssertUnset(LOG_PLACE, !m_pSound, "NULL == m_pSound");
    AssertUnset(LOG_PLACE, !m_pModel, "NULL == m_pModel");
    AssertUnset(LOG_PLACE, !m_pShadow, "NULL == m_pShadow");
    if (!pData) return 0;
    const auto* pInfo = static_cast<const NpcCreateInfo*>(pData);

    m_dwID = dwID;
    m_strName.clear();
    m_vPosition = Vector3(pInfo->x, pInfo->y, pInfo->z);
    m_vDestination = m_vPosition;
    Quaternion qFacing;
    qFacing.SetRotationZ(pInfo->fFacing * DEGREES_TO_RADIANS);
    // The facing arrives in degrees: 90 becomes about 1.5708 radians.
    m_qRotation = Vector3(0.0f, 1.0f, 0.0f).GetQuaternion() * qFacing;
    // Makes DrawLabel show the name whether or not the mouse is over the NPC.
    m_bPartyMember = 1;
    m_dwKind = dwID;

    m_pModel = LoadModel(dwID);
    if (!m_pModel) return 0;
    m_pSound.Reset(MakeComponentAs<SoundObject3D>("SoundObject3D"));
    if (!m_pSound) return 0;
    m_pShadow = MakeOwnShadow(LOG_PLACE, 0, 0);
    if (!m_pShadow) return 0;
    // The first NPC starts at 0, the second at 1333, the third at 2666. The step is taken only
    // when Init succeeds.
    m_dwMotionTime = static_cast<DWORD>(g_nNpcAniStart);
    g_nNpcAniStart += ANI_START_STEP;
    return 1;
}

// A newly loaded model reads its sound script; a second NPC of the id stays silent.
Model* CNPC::LoadModel(DWORD dwID) {
    const std::string strStem = GetModelName(dwID);
    return gs_mapNpcModel.Take(LOG_PLACE, dwID, MODEL_NO_MEMORY, [&](Model& model) {
        if (!CachedModelFiles{LOG_PLACE, MODEL_FOLDER, strStem, true, nullptr}(model)) return false;
        // The result is ignored on purpose of the return below: an NPC without a sound script
        // still loads and is merely silent.
        LoadSound((std::string(MODEL_FOLDER) + "/" + strStem + ".snd").c_str());
        return true;
    });
}

// A script's period also fills the timer, so that the first update plays the sound.
BOOL CNPC::LoadSound(const char* szPath) {
    const BOOL bRead = ReadNpcSoundScript(szPath, &m_Sound);
    m_dwSoundTime = m_Sound.dwPeriod;
    return bRead;
}

BOOL CNPC::Update(DWORD dwElapsedMs) {
    m_nDrawMode = 1;  // the hover look lasts while the pick renews it, one frame at a time
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(m_pShadow);
    LOG_ASSERT(m_pSound);
    // Must come before the timers advance, because it adds dwElapsedMs to the motion time itself.
    CastShadow(dwElapsedMs);
    PlayAmbientSound();
    m_dwMotionTime += dwElapsedMs;
    m_dwSoundTime += dwElapsedMs;
    return 1;
}

// Casters are posed only for an NPC the camera sees.
void CNPC::CastShadow(DWORD dwElapsedMs) {
    // Cleared first, so a missing or unseen model leaves the NPC out of this frame's drawing and
    // picking.
    m_bInView = 0;
    if (!m_pModel) return;
    // The visibility test needs the model at this NPC's place; another NPC of the id may have
    // moved it.
    m_pModel->SetTransform(m_vPosition, m_qRotation);
    if (!m_pModel->IsVisible()) return;
    m_bInView = 1;
    if (!m_pShadow || !m_pShadow->IsProjected()) return;
    m_pModel->SetTransform(m_vPosition, m_qRotation);
    m_pShadow->BeginCasters(m_vPosition);
    m_pShadow->AddCaster(m_pModel);
    m_pShadow->EndCasters(m_vPosition);
    // The time Update is about to reach, so the shadow shows the same pose that Render draws
    // afterwards.
    m_pShadow->Update(m_dwMotionTime + dwElapsedMs);
}

// A period of 0 (or no "[LIMIT]" line) starts the sound again on every update.
void CNPC::PlayAmbientSound() {
    // Does not ask whether the NPC is in view: the sound also plays off screen.
    if (!m_Sound.szWave[0] || m_dwSoundTime < m_Sound.dwPeriod || !m_pSound) return;
    m_pSound->SetPosition(m_vPosition);
    m_pSound->Play(m_Sound.szWave, 1, m_Sound.nDistance);
    // Time past the period is dropped: with a period of 1000, a timer at 1016 restarts from 0, not
    // 16.
    m_dwSoundTime = 0;
}

void CNPC::Render() {
    if (!m_bInView || !m_pModel) return;
    m_pModel->SetTransform(m_vPosition, m_qRotation);
    m_pModel->Render(m_dwMotionTime, m_nDrawMode, 1);
}

void CNPC::RenderOverlay() {
    if (!m_bInView) return;
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(m_pShadow);
    DrawShadow();
    DrawLabel();
}

// The projected kind goes through the terrain and the frustum's shadow matrix; the other is drawn
// at the NPC's feet, raised by SHADOW_LIFT.
void CNPC::DrawShadow() {
    if (!m_pWorld || !m_pShadow) return;
    if (m_pShadow->IsProjected()) {
        if (m_pModel) m_pModel->SetTransform(m_vPosition, m_qRotation);
        if (Terrain* pTerrain = m_pWorld->GetTerrain()) pTerrain->ProjectShadow(m_pShadow, m_vPosition);
        const Frustum* pFrustum = m_pScene ? m_pScene->GetFrustum() : nullptr;
        m_pShadow->Render(pFrustum ? pFrustum->m_matShadow : Matrix4());
        return;
    }
    m_pShadow->Render(
        Matrix4::World(Vector3(m_vPosition.x, m_vPosition.y, m_vPosition.z + SHADOW_LIFT), m_qRotation));
}

void CNPC::DrawLabel() {
    LOG_ASSERT(m_pRectangle);
    LOG_ASSERT(m_pScene);
    if (!m_pRectangle || !m_pScene || !m_pModel) return;
    if (!m_bPartyMember && m_nDrawMode != 0) return;
    const Vector3 vAnchor(m_vPosition.x, m_vPosition.y, m_vPosition.z + m_pModel->GetBoundBox().y + LABEL_LIFT);
    m_vScreen = m_pScene->WorldToScreen(vAnchor);
    const int x = static_cast<int>(m_vScreen.x);
    const int y = static_cast<int>(m_vScreen.y);
    // Asked for on each draw, so a name the GUI gets later still appears; until there is one, no
    // label is drawn.
    const char* szName = g_pGUI ? g_pGUI->GetNpcName(m_dwID) : nullptr;
    if (!szName) return;
    m_strName = szName;
    const TextExtent extent = m_pScene->GetTextExtent(m_strName.c_str());
    // Rounds down: a width of 51 gives 25. Centred on x 200, the text starts at 175 and its box
    // runs from 173 to 228.
    const int nHalf = static_cast<int>(std::floor(extent.cx / 2.0));
    m_pRectangle->Draw(x - nHalf - 2, y - 2, extent.cx + 4, extent.cy + 4, LABEL_BACK);
    m_pScene->DrawText(x - nHalf, y, LABEL_TEXT, m_strName.c_str());
}

BOOL CNPC::HitTest(const Vector3* pOrigin, const Vector3* pDir) {
    if (!m_bInView || !m_pModel || !pOrigin || !pDir) return 0;
    // A transparent NPC can be picked only while it is marked visible.
    if (m_bTransparent && !m_bVisible) return 0;
    m_pModel->SetTransform(m_vPosition, m_qRotation);
    return m_pModel->IntersectRay(pOrigin, pDir, 0) ? 1 : 0;
}

// The first two links arrive as WORDs and keep their low byte only.
void CNPC::SetNpcLink(WORD wLink0, WORD wLink1, BYTE btLink2, BYTE btLink3) {
    // 0x0123 is stored as 0x23.
    m_abtLink[0] = static_cast<BYTE>(wLink0);
    m_abtLink[1] = static_cast<BYTE>(wLink1);
    m_abtLink[2] = btLink2;
    m_abtLink[3] = btLink3;
}

// A null pointer skips its link. The first two come back widened to WORD, with a high byte of 0
// whatever was set.
void CNPC::GetNpcLink(WORD* pLink0, WORD* pLink1, BYTE* pLink2, BYTE* pLink3) {
    if (pLink0) *pLink0 = m_abtLink[0];
    if (pLink1) *pLink1 = m_abtLink[1];
    if (pLink2) *pLink2 = m_abtLink[2];
    if (pLink3) *pLink3 = m_abtLink[3];
}

// A time equal to the length already counts as over; without a model the answer is 0.
BOOL CNPC::IsAnimationOver(DWORD dwTime) { return m_pModel && dwTime >= m_pModel->GetAnimationLength(); }
