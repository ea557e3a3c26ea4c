/*
 * Loads, poses and plays the body models of one character slot. LoadModels copies an intro record
 * from the animation manager into the slot, and the models are given the address of that copy, so
 * a range set by SetRange applies to the whole body. Render draws with the slot's clock, then
 * advances it, and moves a finished greeting on to its loop. LoadModels has to succeed first:
 * without a record SetRange does nothing, and without model 3 Render does nothing.
 */
#include "scenes/CharacterSlot.h"

#include "Common/Interface/Model.h"
#include "base/ErrLog.h"

namespace {
// Frame ranges: intro as first loaded, intro after a reset, greeting, loop; female then male.
constexpr DWORD INTRO_LOADED[2][2] = {{1, 81}, {2, 75}};
constexpr DWORD INTRO_RESET[2][2] = {{1, 81}, {1, 76}};
constexpr DWORD GREETING[2][2] = {{81, 231}, {76, 120}};
constexpr DWORD LOOPING[2][2] = {{181, 231}, {120, 180}};
constexpr int SLOT_MODEL_OCCUPIED = 3;
// "모델 로드 실패"
constexpr char MODEL_LOAD_FAILED[] = "\xb8\xf0\xb5\xa8 \xb7\xce\xb5\xe5 \xbd\xc7\xc6\xd0";
}  // namespace

Quaternion SlotBaseRotation() { return Vector3(0.0f, 1.0f, 0.0f).GetQuaternion(); }

CharacterSlot::CharacterSlot()
    : m_btKind(0), m_Animation{}, m_bHasAnimation(0), m_qRotation(SlotBaseRotation()), m_dwTime(0), m_bLoop(0) {}

// The models go before the manager whose animation they play.
CharacterSlot::~CharacterSlot() { ReleaseModels(); }

// LoadModels fills index 3 from name 5 - 3 = 2. If that one part fails to load, the slot counts as
// empty and Render skips the other parts too.
BOOL CharacterSlot::IsOccupied() const {
    return m_apModel[SLOT_MODEL_OCCUPIED] != nullptr;
}

void CharacterSlot::LoadModels(BYTE btKind, const char aszNames[NUM_SLOT_MODEL][64]) {
    ReleaseModels();
    std::string paths[NUM_SLOT_MODEL];
    for (int i = 0; i < NUM_SLOT_MODEL; ++i) paths[i] = std::string(Slot::MODEL_PREFIX) + aszNames[i];
    // The manager of the previous build is given back before a new one is made.
    m_pAnimationMgr.Reset();
    m_pAnimationMgr.Reset(MakeComponentAs<AnimationMgr>("AnimationMgr"));
    m_btKind = btKind;
    const int k = IsFemale() ? 0 : 1;
    const char* szIntro = IsFemale() ? Slot::INTRO_FEMALE : Slot::INTRO_MALE;
    const AnimRecord* intro = m_pAnimationMgr ? m_pAnimationMgr->Load(Slot::ANIMATION_FOLDER, szIntro) : nullptr;
    // Without its record the slot cannot be animated, so it stays without models.
    if (!intro) {
        LOG_ASSERT(intro);
        m_bHasAnimation = 0;
        return;
    }
    // A copy, because SetFrames rewrites the start and end frames; the manager's record keeps the
    // range it was loaded with.
    m_Animation = *intro;
    SetFrames(INTRO_LOADED[k][0], INTRO_LOADED[k][1]);
    m_bHasAnimation = 1;
    for (int i = 0; i < NUM_SLOT_MODEL; ++i) {
        const std::string& path = paths[NUM_SLOT_MODEL - 1 - i];
        ComponentRef<Model> model(MakeComponentAs<Model>("Model"));
        if (!model) continue;
        if (!model->Load(Slot::BODY_FOLDER, path.c_str())) {
            LOG_ASSERT_MSG(MODEL_LOAD_FAILED);
            continue;
        }
        model->SetAnimation(&m_Animation);
        m_apModel[i] = std::move(model);
        m_astrModel[i] = path;
    }
}

void CharacterSlot::ReleaseModels() {
    for (int i = 0; i < NUM_SLOT_MODEL; ++i) {
        m_apModel[i].Reset();
        m_astrModel[i].clear();
    }
}

void CharacterSlot::Rotate(char axis, float fAngle) {
    Quaternion r;
    if (axis == 'x') r = Quaternion::RotationX(fAngle);
    else if (axis == 'y') r = Quaternion::RotationY(fAngle);
    else r = Quaternion::RotationZ(fAngle);
    // Built from the base each time, so turns replace one another instead of adding up: two calls
    // with 'y' and 0.5 leave a turn of 0.5, not 1.0.
    m_qRotation = SlotBaseRotation() * r;
}

DWORD CharacterSlot::RangeLength() const { return m_Animation.dwFrameCount * 1000 / MODEL_FRAMES_PER_SECOND; }

void CharacterSlot::SetFrames(DWORD dwStart, DWORD dwEnd) {
    m_Animation.dwStartFrame = dwStart;
    m_Animation.dwEndFrame = dwEnd;
}

void CharacterSlot::Render(DWORD dwElapsed) {
    if (!IsOccupied()) return;
    m_mWorld = Matrix4::World(m_vPosition, m_qRotation);
    if (m_bLoop && m_bHasAnimation) {
        DWORD length = RangeLength();
        if (m_apModel[0]) {
            // The length is asked for only after the slot's record is set, so that it belongs to
            // this animation.
            m_apModel[0]->SetAnimation(&m_Animation);
            length = m_apModel[0]->GetAnimationLength();
        }
        // For a female slot the greeting 81 to 231 gives way to 181 to 231 here; later passes set
        // the same range again and restart the clock.
        if (m_dwTime >= length) {
            const int k = IsFemale() ? 0 : 1;
            SetFrames(LOOPING[k][0], LOOPING[k][1]);
            m_dwTime = 0;
        }
    }
    bool first = true;
    for (Model* model : m_apModel) {
        if (!model) continue;
        model->SetDrawn(0);
        model->SetAnimation(m_bHasAnimation ? &m_Animation : nullptr);
        model->SetWorldMatrix(m_mWorld);
        if (first) model->SetFrame(m_dwTime);
        first = false;
        model->Render(m_dwTime, 1, 1);
        model->SetDrawn(1);
    }
    // Added after drawing, so a new range is first shown at time 0.
    m_dwTime += dwElapsed;
}

void CharacterSlot::SetRange(DWORD dwStart, DWORD dwEnd, int bLoop) {
    if (!m_bHasAnimation) return;
    SetFrames(dwStart, dwEnd);
    m_bLoop = bLoop;
    m_dwTime = 0;
}

void CharacterSlot::ResetIntro() {
    const int k = IsFemale() ? 0 : 1;
    SetRange(INTRO_RESET[k][0], INTRO_RESET[k][1], 0);
}

void CharacterSlot::SetGreeting() {
    const int k = IsFemale() ? 0 : 1;
    SetRange(GREETING[k][0], GREETING[k][1], 1);
}
