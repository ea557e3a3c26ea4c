/*
 * Loads a pet's model and its two animations by type, switches between standing and attacking, and
 * draws the name label. Load ends with the standing animation set; Attack sets the attack
 * animation and the action state, and ActionStep leads back to idle. The animation manager is
 * shared through g_pAniMgr, while the two records belong to one pet and return to that manager on
 * a reload or in the destructor.
 */
#include "creatures/Pet.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Common/Interface/AnimationMgr.h"
#include "Common/Interface/Creature.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Rectangle.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"

AnimationMgr* g_pAniMgr = nullptr;

namespace {

constexpr char MODEL_FOLDER[] = "Pet";
constexpr char MODEL_FORMAT[] = "pet_00%d.mod";
constexpr char ANIMATION_FOLDER[] = "Pet/Ani";
constexpr char STOP_FORMAT[] = "pet_pst_00%d.ani";
constexpr char ATTACK_FORMAT[] = "pet_at_00%d.ani";
// "펫 모델이 없습니다!"
constexpr char NO_PET_MODEL[] = "\xc6\xea \xb8\xf0\xb5\xa8\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9!";
constexpr char JUMP_EFFECT[] = "iceknight";
// The attack effect of every pet, "펫01공격".
constexpr char ATTACK_EFFECT[] = "\xc6\xea" "01\xb0\xf8\xb0\xdd";

constexpr float ATTACK_LEASH = 3.5f;  // farther from the owner, the pet flies back
constexpr int LABEL_RAISE = 75;       // pixels above the pet's screen point
constexpr DWORD LABEL_BACKGROUND = 0x4b000000;
constexpr DWORD LABEL_TEXT_COLOR = 0xffd1d1d1;

// Screen pixels rounded toward zero; a point far off the screen stays far off.
int ScreenPixel(float f) {
    // The negated comparison also catches NaN, which fails every comparison and has no defined
    // conversion to int.
    if (!(f > -1.0e6f)) return -1000000;
    return f < 1.0e6f ? static_cast<int>(f) : 1000000;
}

std::string FileOfType(const char* szFormat, int nType) {
    char szFile[64];
    // Type 3 with the model format gives "pet_003.mod".
    std::snprintf(szFile, sizeof szFile, szFormat, nType);
    return szFile;
}

}  // namespace

CPet::CPet() { m_btKind = HELPER_PET; }

CPet::~CPet() {
    // The model may point at the records: it goes first.
    m_pModel.Reset();
    FreeAnimations();
}

void CPet::ReleaseAnimationMgr() {
    if (g_pAniMgr) g_pAniMgr->Release();
    g_pAniMgr = nullptr;
}

void CPet::FreeAnimations() {
    // A record can go back only while the manager exists, so ReleaseAnimationMgr must run after
    // the last pet is gone. Without a manager the pointers are merely dropped.
    if (g_pAniMgr && m_pStopAni) g_pAniMgr->FreeRecord(m_pStopAni);
    if (g_pAniMgr && m_pAttackAni) g_pAniMgr->FreeRecord(m_pAttackAni);
    m_pStopAni = nullptr;
    m_pAttackAni = nullptr;
}

BOOL CPet::Load(BYTE btType) {
    const int wType = btType;
    LOG_ASSERT(wType >= 0 && wType <= 4);
    m_wID = static_cast<WORD>(PET_ID_BASE + wType);
    if (!g_pAniMgr) {
        g_pAniMgr = MakeComponentAs<AnimationMgr>("AnimationMgr");
        LOG_ASSERT(g_pAniMgr);
    }

    m_pModel.Reset(MakeComponentAs<Model>("Model"));
    if (!m_pModel) {
        LOG_ASSERT(!"Failed Allocate Model");
        return 0;
    }
    if (!m_pModel->Load(MODEL_FOLDER, FileOfType(MODEL_FORMAT, wType).c_str())) {
        LOG_ASSERT_MSG(NO_PET_MODEL);
        m_pModel.Reset();  // drawn as no model
        return 0;
    }

    // The old model was replaced above, so it no longer holds the old records when they are freed.
    // A failed model load returns earlier and leaves them for the next load or the destructor.
    FreeAnimations();
    if (g_pAniMgr) {
        m_pStopAni = g_pAniMgr->Load(ANIMATION_FOLDER, FileOfType(STOP_FORMAT, wType).c_str());
        m_pAttackAni = g_pAniMgr->Load(ANIMATION_FOLDER, FileOfType(ATTACK_FORMAT, wType).c_str());
    }
    // The records are this pet's own, so it may move their start.
    if (m_pStopAni) m_pStopAni->dwStartFrame = 1;
    if (m_pAttackAni) m_pAttackAni->dwStartFrame = 1;
    LOG_ASSERT(m_pStopAni && m_pAttackAni);
    m_pModel->SetAnimation(m_pStopAni);
    return 1;
}

void CPet::SetName(const char* szName) {
    LOG_ASSERT(szName);
    if (!szName) return;
    const size_t nLength = std::strlen(szName);
    // A name of exactly 16 bytes still fits and takes 17 with its NUL. A longer one is refused
    // whole, and the previous name stays.
    if (nLength > PET_NAME_MAX) {
        LOG_ASSERT(!"Over String Length");
        return;
    }
    std::memcpy(m_szName, szName, nLength + 1);
}

void CPet::Attack(ICreature* pTarget) {
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(pTarget);
    SetTarget(pTarget);
    m_nState = HELPER_ACTION;
    // IsActionDone compares this time with the animation's length, so a new attack has to start
    // from zero.
    m_dwAnimTime = 0;
    if (m_pModel) m_pModel->SetAnimation(m_pAttackAni);
    if (!m_pWorld) return;
    m_pWorld->PlayEffectAt(JUMP_EFFECT, m_vPosition);
    if (pTarget) m_pWorld->PlayEffect(ATTACK_EFFECT, pTarget, pTarget, 1);
}

void CPet::ActionStep() {
    if ((m_vPosition - m_vOwnerPosition).Length() > ATTACK_LEASH) FlyCurve();
    ICreature* pTarget = FindTarget();
    if (pTarget) {
        const Vector3 vToTarget = pTarget->GetPosition() - m_vPosition;
        // A target at the pet's own position leaves the facing as it was.
        if (vToTarget.LengthSq() > 0.0f) m_qRotation = vToTarget.Normalized().GetQuaternion();
    }
    // The attack goes on only while the animation is unfinished, the owner exists and is itself
    // attacking, and the target can still be found. As soon as one of these fails, the pet drops
    // the target and stands again.
    if (!IsActionDone() && m_pOwner && m_pOwner->GetState() == CREATURE_ATTACK && pTarget) return;
    ClearTarget();
    m_nState = HELPER_IDLE;
    if (m_pModel) m_pModel->SetAnimation(m_pStopAni);
}

// A pet without a model counts as done, so ActionStep cannot keep it in the attack state.
BOOL CPet::IsActionDone() { return !m_pModel || m_dwAnimTime >= m_pModel->GetAnimationLength(); }

void CPet::Render() {
    if (m_bHidden) return;
    CHelper::Render();
}

void CPet::DrawLabel(Rectangle* pRectangle) {
    LOG_ASSERT(pRectangle);
    LOG_ASSERT(m_pScene);
    if (!pRectangle || !m_pScene) return;
    const Vector3 vScreen = m_pScene->WorldToScreen(m_vPosition);
    const int x = ScreenPixel(vScreen.x);
    const int y = ScreenPixel(vScreen.y - static_cast<float>(LABEL_RAISE));
    const TextExtent extent = m_pScene->GetTextExtent(m_szName);
    // Half the text width is taken off to centre the label: at x 400 a text 51 pixels wide starts
    // at 375.
    const int nLeft = x - static_cast<int>(std::floor(extent.cx / 2.0));
    pRectangle->Draw(nLeft, y, extent.cx, extent.cy, LABEL_BACKGROUND);
    m_pScene->DrawText(nLeft, y, LABEL_TEXT_COLOR, m_szName);
}
