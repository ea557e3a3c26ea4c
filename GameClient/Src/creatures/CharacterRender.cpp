// CCharacter's drawing: the view test and the shadow's casters, the six body parts and a worn helmet, the
// mount and the held weapons on their bones, the weapon trace, and the overlay over the character
// (shadow, name tag, guild and shop titles, chat balloon). Labels are drawn as plain text, never as a format.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Common/Interface/Model.h"
#include "Common/Interface/Rectangle.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/Shadow.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "Platform/Text.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Character.h"
#include "creatures/CharacterAction.h"
#include "creatures/Helper.h"
#include "creatures/Vehicle.h"
#include "data/MotionTable.h"
#include "data/Sword.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/creatures/Character.cpp"

namespace {

// These four index m_apModel past the body parts, so the same array holds the body, the helmet and
// whatever is in the hands.
constexpr int CLOSE_WEAPON = 6;
constexpr int RANGE_WEAPON = 7;
constexpr int HELMET = 8;
constexpr int SHIELD = 9;
constexpr int STATE_ACTION = 6;  // a played action: weapons keep their place, no shield
constexpr char BONE_RIGHT_HAND[] = "Bip01 R Finger0";
constexpr char BONE_LEFT_HAND[] = "Bip01 L Finger0";
constexpr char BONE_BACK[] = "Bip01 Spine1";
// Two points in the weapon's own space between which the trace is drawn; DrawCloseWeapon takes
// them when m_pTrace is null.
const Vector3 TRACE_TIP(0.9f, -0.2f, 0.0f);
const Vector3 TRACE_BASE(0.3f, -0.1f, 0.0f);

constexpr float SHADOW_LIFT = 0.1f;
constexpr float LABEL_LIFT = 0.2f;
constexpr float LABEL_LIFT_MOUNTED = 1.0f;
constexpr float NAME_TAG_RANGE = 20.0f;
// The top byte is the alpha, in the order CCreature::PackColor uses: 0x96 is 150 of 255, so the
// scene shows through the label's back.
constexpr DWORD LABEL_BACK = 0x96000000;
constexpr DWORD SHOP_FRAME = 0xff969696;
constexpr DWORD SHOP_BACK = 0xff000000;
constexpr DWORD SHOP_TEXT = 0xff00ffff;
constexpr DWORD BALLOON_BACK = 0x78000000;
constexpr DWORD BALLOON_TEXT = 0xffffffff;
// SetChatText sets m_dwChatTime to 0 and Update adds the frame times to it; the balloon goes once
// the sum reaches this.
constexpr DWORD CHAT_SHOW_MS = 3000;
constexpr int CHAT_LINE_WIDTH = 200;
constexpr int CHAT_BOX_WIDTH = 210;
constexpr int CHAT_LINE_HEIGHT = 12;

bool IsLeadByte(const char* p) {
    if (g_pGUI) return g_pGUI->IsLeadByte(p) != 0;
    // The cast matters where char is signed: a lead byte lies above 0x7f and would otherwise
    // arrive as a negative number.
    return Platform::IsCp949LeadByte(static_cast<unsigned char>(*p));
}

}  // namespace

// Builds the matrix on the first call after Cull has set m_bWorldStale and hands out the kept one
// until the next view test. It uses the pose Cull stored, so the shadow's casters and HitTest
// agree even after the move step has changed m_vPosition.
const Matrix4& CCharacter::CulledWorld() {
    if (m_bWorldStale) {
        m_matWorld.SetWorld(m_vCulledAt, m_qCulledAs);
        m_bWorldStale = false;
    }
    return m_matWorld;
}

// Relies on Update having run Cull, which sets m_bInView. The body goes first, then the mount,
// then what the hands hold.
void CCharacter::Render() {
    if (!m_pWorld) {
        LOG_ASSERT(m_pWorld);
        return;
    }
    if (!m_bInView || !m_bVisible) return;
    __builtin_prefetch(m_pAnimation);  // read for the parts' pose, after the frame's look-ups
    const int nMode = (m_bTransparent || m_bDrawMode) ? 1 : 0;
    // Made from the present pose and not taken from CulledWorld: the move step runs after the view
    // test, so that matrix can be a step behind.
    const Matrix4 matWorld = Matrix4::World(m_vPosition, m_qRotation);  // the place of every part
    // A worn helmet sits on the head of the body's skeleton: it is drawn as a part of the body.
    Model* apBody[NUM_PARTS + 1];
    std::copy(m_apModel, m_apModel + NUM_PARTS, apBody);
    apBody[NUM_PARTS] = m_apModel[HELMET];
    // Without a helmet the last slot is null and is left out of the count.
    const int nBody = apBody[NUM_PARTS] ? NUM_PARTS + 1 : NUM_PARTS;
    // The first part present is handed the whole list and draws for the others too. Without the
    // break the body would be drawn once per part.
    for (Model* pPart : std::span(apBody, static_cast<size_t>(nBody)))
        if (pPart) {
            pPart->RenderParts(apBody, nBody, matWorld, m_pAnimation, m_dwMotionTime, m_dwColor, nMode);
            break;
        }
    if (m_bMounted && m_pVehicle) {
        m_pVehicle->m_vPosition = m_vPosition;
        // The previous position is set to the present one as well, so the mount sees no distance
        // left between the two.
        m_pVehicle->m_vPrevPosition = m_vPosition;
        m_pVehicle->m_qRotation = m_qRotation;
        m_pVehicle->Render();
    }
    // The classes come from WeaponClassOfKind in CCreature::SetWeapon. Class 1 hangs on the left
    // hand; classes 0, 2 and 3 go through DrawCloseWeapon, and class 0 may have a shield beside
    // it.
    switch (m_nWeaponClass) {
        case 0:
            DrawCloseWeapon(matWorld);
            // The shield hangs on the back while the action's m_bFirstStep is set and on the left
            // hand otherwise, also when there is no action. It keeps its animation, unlike the
            // class 1 weapon.
            if (m_btHands == 1 && m_nState != STATE_ACTION) DrawOnBone(m_apModel[SHIELD],
                m_pCharacterAction && m_pCharacterAction->m_bFirstStep ? BONE_BACK : BONE_LEFT_HAND, matWorld, true);
            break;
        case 1: DrawOnBone(m_apModel[RANGE_WEAPON], BONE_LEFT_HAND, matWorld, false); break;
        case 2:
        case 3: DrawCloseWeapon(matWorld); break;
        default: break;
    }
}

// Draws the weapon in one of two ways and, while m_bTrace is set, adds a piece to its trace.
// matWeapon must end up as the matrix the weapon was drawn with, since the trace points are
// transformed by it.
void CCharacter::DrawCloseWeapon(const Matrix4& matWorld) {
    Model* pWeapon = m_apModel[CLOSE_WEAPON];
    Model* pUpper = m_apModel[UPPER_PART];
    if (!pWeapon || !pUpper) return;
    Matrix4 matWeapon = matWorld;
    const Motion* pMotion = m_pCharacterAction ? m_pCharacterAction->m_pMotion : nullptr;
    if (pMotion && pMotion->dwWeaponAnimation && m_nState != STATE_ACTION) {
        // The weapon plays its own animation of the motion at the character's place.
        pWeapon->SetAnimation(m_pCharacterAction->m_pWeaponAction);
        pWeapon->SetWorldMatrix(matWeapon);
        pWeapon->SetColour(m_dwColor);
        pWeapon->Render(m_dwMotionTime, 1, 1);
    } else {
        // The model may still carry the animation set by the other branch during an earlier
        // motion, so it is cleared before the weapon is hung on the bone.
        pWeapon->SetAnimation(nullptr);
        // The matrix on the bone is asked for only while a trace is drawn; without it the trace
        // would start at the character's feet.
        pWeapon->RenderOnBone(pUpper, BONE_RIGHT_HAND, matWorld, m_dwMotionTime, m_dwColor, m_bTrace ? &matWeapon : nullptr);
    }
    if (!m_bTrace) return;
    TraceEffect* pTraceEffect = m_pWorld->GetTraceEffect();
    if (!pTraceEffect) {
        LOG_ASSERT(pTraceEffect);
        return;
    }
    const Vector3& vTip = m_pTrace ? m_pTrace->vPointA : TRACE_TIP;
    const Vector3& vBase = m_pTrace ? m_pTrace->vPointB : TRACE_BASE;
    // The trace is kept under the creature's ID, the same one SetTrace(1) passes to Stop.
    pTraceEffect->AddSegment(m_dwID, vTip * matWeapon, vBase * matWeapon);
}

void CCharacter::DrawOnBone(Model* pModel, const char* szBone, const Matrix4& matWorld, bool bKeepAnimation) {
    Model* pUpper = m_apModel[UPPER_PART];
    // The bone belongs to the upper body part, so without that part there is nothing to hang the
    // model on.
    if (!pModel || !pUpper) return;
    if (!bKeepAnimation) pModel->SetAnimation(nullptr);
    pModel->RenderOnBone(pUpper, szBone, matWorld, m_dwMotionTime, m_dwColor, nullptr);
}

BOOL CCharacter::HitTest(const Vector3* pOrigin, const Vector3* pDir) {
    LOG_ASSERT(m_pBoundBox);
    // Both flags are needed to rule a character out: SetVisible(0) leaves it transparent and not
    // visible, so it can't be hit, while SetTransparent(1) alone leaves it open to a hit.
    if (!m_bInView || !m_pBoundBox || (m_bTransparent && !m_bVisible) || !pOrigin || !pDir) return 0;
    m_pBoundBox->SetWorldMatrix(CulledWorld());
    return m_pBoundBox->IntersectRay(pOrigin, pDir, 0) ? 1 : 0;
}

void CCharacter::HoldMotion() {
    const Vector3 vHere = m_vPosition;
    // MoveTo ends any way still to go, but through Walk it also requests the move action. Hold
    // therefore has to come after it.
    MoveTo(&vHere);
    if (m_pCharacterAction) m_pCharacterAction->Hold();
}

void CCharacter::PlaceLabels() {
    if (!m_pScene) return;
    const Vector3 vExtent = m_pBoundBox ? m_pBoundBox->GetBoundBox() : Vector3();
    // The box's y is the model's height, while up in the World is z. A mounted character with a
    // box 1.8 high gets 1.8 + 0.2 + 1.0 = 3.0 above its position.
    const float fLift = vExtent.y + LABEL_LIFT + (m_bMounted ? LABEL_LIFT_MOUNTED : 0.0f);
    m_vScreen = m_pScene->WorldToScreen(Vector3(m_vPosition.x, m_vPosition.y, m_vPosition.z + fLift));
}

// A label's size, kept while its text and the scene's text serial (qwSerial) stay the same.
TextExtent CCharacter::LabelExtent(std::string_view text, uint64_t qwSerial, LabelLine* pLabel) {
    // A serial of 0 matches nothing, so the text is then measured afresh. The text is compared
    // too, because a name or title can change while the serial stays.
    if (qwSerial != 0 && qwSerial == pLabel->qwSerial && pLabel->strText == text) return pLabel->extent;
    // The length is not passed on, so the view must end at a terminating zero; a part cut from a
    // longer string would be measured too wide.
    pLabel->extent = m_pScene->GetKeptTextExtent(text.data(), &pLabel->line);
    pLabel->qwSerial = qwSerial;
    pLabel->strText = text;
    return pLabel->extent;
}

void CCharacter::DrawNameTag(std::optional<float> distance) {
    if (!m_pScene || !m_pRectangle || !g_pPlayer) return;
    // The distance is empty when ShowsLabels answered early for a shop title or a fresh chat text,
    // and is measured here then.
    if (!distance) distance = (g_pPlayer->GetPosition() - m_vPosition).Length();
    if (*distance > NAME_TAG_RANGE) return;
    const uint64_t qwSerial = m_pScene->TextSerial();  // the same for both lines
    const TextExtent name = LabelExtent(m_strName, qwSerial, &m_nameLabel);
    // With the screen point at x 400 and a name 61 wide, half is 30 in whole numbers: the text
    // starts at 370, its back at 368 with a width of 65.
    const int x = static_cast<int>(m_vScreen.x - static_cast<float>(name.cx / 2));
    const int y = static_cast<int>(m_vScreen.y + 1.0f);
    m_pScene->DrawKeptLabel(m_pRectangle.Get(), LabelBack{x - 2, y - 2, name.cx + 4, name.cy + 4, LABEL_BACK}, x, y,
                            m_dwNameColor, m_strName, &m_nameLabel.line);
    if (!m_szGuildTitle[0]) return;
    const std::string_view guild(m_szGuildTitle);
    const TextExtent title = LabelExtent(guild, qwSerial, &m_guildLabel);
    const int x2 = static_cast<int>(m_vScreen.x - static_cast<float>(title.cx / 2));
    // The title stands over the name. With the screen point at y 300 and a height of 12, y2 is
    // 288, the text starts at 284 and the back covers 282 to 298; the name's back starts at 299.
    const int y2 = static_cast<int>(m_vScreen.y - static_cast<float>(title.cy));
    m_pScene->DrawKeptLabel(m_pRectangle.Get(), LabelBack{x2 - 2, y2 - 6, title.cx + 4, title.cy + 4, LABEL_BACK}, x2,
                            y2 - 4, m_dwGuildColor, guild, &m_guildLabel.line);
}

void CCharacter::DrawShopTitle() {
    if (!m_szShopTitle[0] || !m_pScene || !m_pRectangle) return;
    const TextExtent title = m_pScene->GetTextExtent(m_szShopTitle);
    int y = static_cast<int>(m_vScreen.y) - 12;
    // Makes room for the guild title, which lies just above the same screen point.
    if (m_szGuildTitle[0]) y -= 15;
    const int x = static_cast<int>(m_vScreen.x) - title.cx / 2;
    // The frame is a filled box and must be drawn first. The back starts one pixel further in and
    // is two smaller each way, which leaves a border one pixel wide.
    m_pRectangle->Draw(x - 3, y - 10, title.cx + 6, title.cy + 6, SHOP_FRAME);
    m_pRectangle->Draw(x - 2, y - 9, title.cx + 4, title.cy + 4, SHOP_BACK);
    m_pScene->DrawTextBox(x, y - 7, title.cx, title.cy, SHOP_TEXT, m_szShopTitle);
}

void CCharacter::DrawChatBalloon() {
    if (m_dwChatTime >= CHAT_SHOW_MS || !m_pScene || !m_pRectangle) return;
    int y = static_cast<int>(m_vScreen.y);
    if (m_szGuildTitle[0]) y -= 12;
    if (m_szShopTitle[0]) y -= 18;
    // The balloon is lifted by its own height, so more lines make it grow upwards. From y 300 with
    // both titles and a height of 24: 300 - 12 - 18 - 27 = 243.
    y -= 3 + m_nChatHeight;
    const int x = static_cast<int>(m_vScreen.x) - m_nChatWidth / 2;
    m_pRectangle->Draw(x - 2, y - 8, m_nChatWidth + 4, m_nChatHeight + 4, BALLOON_BACK);
    m_pScene->DrawTextBox(x, y - 6, m_nChatWidth, m_nChatHeight, BALLOON_TEXT, m_strChat.c_str());
}

// Whether any label may be drawn this frame: the place of the labels is worked out only then.
bool CCharacter::ShowsLabels(std::optional<float>* pDistance) const {
    // These two are drawn at any distance, so the place is needed at once and *pDistance stays
    // empty.
    if (m_szShopTitle[0] || m_dwChatTime < CHAT_SHOW_MS) return true;
    if (!g_pPlayer || m_bTransparent || !m_bVisible) return false;
    *pDistance = (g_pPlayer->GetPosition() - m_vPosition).Length();
    // Exactly 20 still counts, as it does in DrawNameTag.
    return **pDistance <= NAME_TAG_RANGE;
}

void CCharacter::RenderOverlay() {
    // The name tag's back and line live elsewhere: fetched while the labels are placed.
    __builtin_prefetch(m_pRectangle.Get(), 1);
    __builtin_prefetch(m_nameLabel.line.line);
    std::optional<float> distance;
    if (ShowsLabels(&distance)) PlaceLabels();
    // Comes before the visibility test below, so a shop title is drawn for a transparent character
    // too. It reads m_vScreen, which PlaceLabels must have set first.
    DrawShopTitle();
    if (m_bTransparent || !m_bVisible) return;
    DrawNameTag(distance);
    // Off layer 0 no shadow is drawn, and the helper appears without its label.
    if (m_btLayer != 0) {
        DrawChatBalloon();
        if (m_pHelper) m_pHelper->Render();
        return;
    }
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(m_pShadow);
    if (!m_pScene || !m_pWorld || !m_bInView) return;
    // Another player's mounted character casts no shadow here; the own one does.
    if (!(m_bMounted && !m_bPlayer) && m_pShadow) {
        if (m_pShadow->IsProjected()) {
            if (Terrain* pTerrain = m_pWorld->GetTerrain()) pTerrain->ProjectShadow(m_pShadow, m_vPosition);
            m_pWorld->SetLayer(m_btLayer);
            const Frustum* pFrustum = m_pScene->GetFrustum();
            m_pShadow->Render(pFrustum ? pFrustum->m_matShadow : Matrix4());
        } else {
            // The flat shadow lies 0.1 above the character's position, clear of the ground it
            // would otherwise coincide with.
            m_pShadow->Render(Matrix4::World(Vector3(m_vPosition.x, m_vPosition.y, m_vPosition.z + SHADOW_LIFT),
                                             m_qRotation));
        }
    }
    DrawChatBalloon();
    if (m_pHelper) {
        m_pHelper->Render();
        if (!m_bDrawMode && !(m_bMounted && !m_bPlayer)) m_pHelper->DrawLabel(m_pRectangle);
    }
}

// The balloon's lines are at most 200 pixels wide and never split a double-byte character.
void CCharacter::SetChatText(const char* szText) {
    if (!szText) {
        LOG_ASSERT(szText);
        return;
    }
    m_strChat.clear();
    m_dwChatTime = 0;
    const std::string strText(szText);
    const size_t nLength = strText.size();
    size_t nStart = 0;
    int nLines = 0;
    // The piece from nStart is measured again after every character; one that grows past the width
    // is closed and the next begins behind it.
    for (size_t p = 0; p + 1 < nLength; ++p) {
        // Steps onto the second byte of a pair, so nEnd falls behind the whole character.
        if (IsLeadByte(strText.c_str() + p) && p + 1 < nLength) ++p;
        const size_t nEnd = p + 1;
        if (!m_pScene) continue;
        const TextExtent piece = m_pScene->GetTextExtent(strText.substr(nStart, nEnd - nStart).c_str());
        if (piece.cx > CHAT_LINE_WIDTH) {
            m_strChat += strText.substr(nStart, nEnd - nStart);
            m_strChat += '\n';
            nStart = nEnd;
            ++nLines;
        }
    }
    if (nLines > 0) {
        m_strChat += strText.substr(nStart);
        m_nChatWidth = CHAT_BOX_WIDTH;
        // The breaks are counted, not the lines: three breaks make four lines, 12 * 3 + 12 = 48
        // pixels.
        m_nChatHeight = CHAT_LINE_HEIGHT * nLines + CHAT_LINE_HEIGHT;
        return;
    }
    // One line: the size of the whole text.
    m_strChat = strText;
    // Without a scene nothing can be measured: the text is kept as one line with a size of 0.
    const TextExtent whole = m_pScene ? m_pScene->GetTextExtent(szText) : TextExtent{0, 0};
    m_nChatWidth = whole.cx;
    m_nChatHeight = whole.cy;
}
