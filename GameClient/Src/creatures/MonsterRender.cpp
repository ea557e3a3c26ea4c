// CMonster's drawing: the model with the hit motion blended over it, the targeting marker, the shadow and
// the name label. Labels are drawn as plain text, never as a format.
#include "Common/Interface/Effect.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Rectangle.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/Shadow.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Monster.h"
#include "creatures/SelectCreature.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/creatures/Monster.cpp"

namespace {

constexpr float SHADOW_LIFT = 0.1f;
constexpr float LABEL_LIFT = 0.2f;
constexpr DWORD LABEL_BACK = 0x96000000;
// Turns the marker's milliseconds into effect frames.
constexpr DWORD MARK_FRAMES_PER_SECOND = 30;

}  // namespace

// A monster out of view returns before the marker part, so neither its marker nor its target info
// is refreshed.
void CMonster::Render() {
    LOG_ASSERT(m_pWorld);
    if (!m_pMonsterModel) WriteAssertLog(LOG_SOURCE, __LINE__, "%s", "m_pModel");
    if (!m_pWorld || !m_pMonsterModel || !m_bInView) return;
    Model* pModel = m_pMonsterModel;
    pModel->SetWorldMatrix(m_matWorld);
    pModel->SetAnimation(m_pAnimation);
    pModel->SetColour(m_dwColor);
    pModel->SetDrawn(0);
    if (m_bHitMotion) {
        // A blend that returns 0 ends the hit motion; the plain frame is set at once, so the model
        // is still posed for this draw.
        if (!pModel->BlendAnimation(&m_HitMotion, m_dwMotionTime, m_dwHitMotionTime)) {
            m_bHitMotion = 0;
            pModel->SetFrame(m_dwMotionTime);
        }
    } else {
        pModel->SetFrame(m_dwMotionTime);
    }
    pModel->Render(m_dwMotionTime, m_bDrawMode, 1);
    pModel->SetDrawn(1);

    if (!m_bTargetMark || !m_pMarkEffect) return;
    // Sent again on each drawn frame, which keeps the GUI's hit points current while the player's
    // mark is on the monster.
    if (m_dwMarkColor == MARK_COLOR_PLAYER && g_pGUI) g_pGUI->SetTargetInfo(m_dwID, m_nMaxHP, m_nHP, m_strName.c_str());
    const Matrix4 matMark = Matrix4::World(m_vPosition, m_qRotation);
    m_pMarkEffect->SetColour(m_dwMarkColor);
    // Multiplying before dividing keeps the fraction of a second: 500 ms gives frame 15, where
    // dividing first would give 0.
    if (!m_pMarkEffect->Render(m_dwMarkTime * MARK_FRAMES_PER_SECOND / 1000, matMark, 0)) {
        // The marker has run out: it starts over and draws frame 0 right away, so no frame goes
        // without it.
        m_dwMarkTime = 0;
        m_pMarkEffect->Render(0, matMark, 0);
    }
}

void CMonster::RenderOverlay() {
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(g_pMonsterShadow);
    if (!m_bDisplay || !m_bInView || !m_pWorld) return;
    if (m_pShadow) {
        // A projected shadow is laid on the terrain and drawn with the frustum's shadow matrix;
        // the other kind is drawn at the monster's own place, slightly raised.
        if (m_pShadow->IsProjected()) {
            if (Terrain* pTerrain = m_pWorld->GetTerrain()) pTerrain->ProjectShadow(m_pShadow, m_vPosition);
            const Frustum* pFrustum = m_pScene ? m_pScene->GetFrustum() : nullptr;
            m_pShadow->Render(pFrustum ? pFrustum->m_matShadow : Matrix4());
        } else {
            m_pShadow->Render(
                Matrix4::World(Vector3(m_vPosition.x, m_vPosition.y, m_vPosition.z + SHADOW_LIFT), m_qRotation));
        }
    }
    DrawLabel();
}

// Only over a party member or the monster under the cursor (draw mode 0).
void CMonster::DrawLabel() {
    if (!m_bPartyMember && m_bDrawMode) return;
    if (!m_pScene || !m_pRectangle || !m_pMonsterModel) return;
    const Vector3 vExtent = m_pMonsterModel->GetBoundBox();
    // The box's y extent is added to the world's z, which puts the anchor just above the model.
    m_vScreen = m_pScene->WorldToScreen(Vector3(m_vPosition.x, m_vPosition.y, m_vPosition.z + vExtent.y + LABEL_LIFT));
    const int x = static_cast<int>(m_vScreen.x);
    const int y = static_cast<int>(m_vScreen.y);
    const TextExtent name = m_pScene->GetTextExtent(m_strName.c_str());
    // A width of 7 gives 3, and -7 gives -4.
    const int nHalf = name.cx >= 0 ? name.cx / 2 : -((-name.cx + 1) / 2);  // rounded toward minus infinity
    // Leaves a margin of 2 around the text: a name 50 wide centred on x 100 starts at 75, and its
    // box runs from 73 to 127.
    m_pRectangle->Draw(x - nHalf - 2, y - 2, name.cx + 4, name.cy + 4, LABEL_BACK);
    m_pScene->DrawText(x - nHalf, y, m_dwNameColor, m_strName.c_str());
}

BOOL CMonster::HitTest(const Vector3* pOrigin, const Vector3* pDir) {
    if (!m_bInView || !m_pMonsterModel || !pOrigin || !pDir) return 0;
    if (m_bTransparent && !m_bVisible) return 0;
    // Placed again here, so the test does not depend on an earlier draw having set the matrix.
    m_pMonsterModel->SetWorldMatrix(m_matWorld);
    return m_pMonsterModel->IntersectRay(pOrigin, pDir, 0) ? 1 : 0;
}
