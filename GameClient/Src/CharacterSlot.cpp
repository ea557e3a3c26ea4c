/*
 * Keeps one slot's part names, rotation, frame range and play time. LoadModels fills the slot and
 * marks it occupied; Render then adds the elapsed time and, once a looping range has played out,
 * switches to the LOOPING frames of the slot's kind. Later range changes go through SetRange,
 * which needs the animation record that LoadModels supplies.
 */
#include "CharacterSlot.h"

#include "Common/Interface/Model.h"

namespace {
// Frame ranges: intro as first loaded, intro after a reset, greeting, loop; female then male.
constexpr DWORD INTRO_LOADED[2][2] = {{1, 81}, {2, 75}};
constexpr DWORD INTRO_RESET[2][2] = {{1, 81}, {1, 76}};
constexpr DWORD GREETING[2][2] = {{81, 231}, {76, 120}};
constexpr DWORD LOOPING[2][2] = {{181, 231}, {120, 180}};
}  // namespace

Quaternion SlotBaseRotation() { return Vector3(0.0f, 1.0f, 0.0f).GetQuaternion(); }

CharacterSlot::CharacterSlot()
    : m_btKind(0), m_Animation{}, m_bHasAnimation(0), m_qRotation(SlotBaseRotation()), m_dwTime(0), m_bLoop(0),
      m_bOccupied(0) {}

void CharacterSlot::LoadModels(BYTE btKind, const char aszNames[NUM_SLOT_MODEL][64]) {
    ReleaseModels();
    m_btKind = btKind;
    for (int i = 0; i < NUM_SLOT_MODEL; ++i) m_astrModel[i] = std::string("High/") + aszNames[NUM_SLOT_MODEL - 1 - i];
    const int k = IsFemale() ? 0 : 1;
    // Both end frames count, so the female range 1 to 81 holds 81 frames.
    m_Animation = AnimRecord{INTRO_LOADED[k][0], INTRO_LOADED[k][1], INTRO_LOADED[k][1] - INTRO_LOADED[k][0] + 1, 0};
    m_bHasAnimation = 1;
    m_bOccupied = 1;
}

void CharacterSlot::ReleaseModels() {
    for (std::string& name : m_astrModel) name.clear();
    m_bOccupied = 0;
}

void CharacterSlot::Rotate(char axis, float fAngle) {
    Quaternion r;
    if (axis == 'x') r = Quaternion::RotationX(fAngle);
    else if (axis == 'y') r = Quaternion::RotationY(fAngle);
    else r = Quaternion::RotationZ(fAngle);
    // Built from the base rotation on each call, so fAngle is absolute and repeated calls do not
    // add up.
    m_qRotation = SlotBaseRotation() * r;
}

void CharacterSlot::Render(DWORD dwElapsed) {
    if (!m_bOccupied) return;
    if (m_bLoop && m_bHasAnimation && m_Animation.dwEndFrame > m_Animation.dwStartFrame) {
        // The range's length as a model plays it.
        const DWORD length = (m_Animation.dwEndFrame - m_Animation.dwStartFrame) * 1000 / MODEL_FRAMES_PER_SECOND;
        // A greeting therefore plays once: LOOPING replaces it here, and then restarts itself
        // whenever its own length has passed.
        if (m_dwTime >= length) {
            const int k = IsFemale() ? 0 : 1;
            SetRange(LOOPING[k][0], LOOPING[k][1], m_bLoop);
        }
    }
    m_dwTime += dwElapsed;
}

void CharacterSlot::SetRange(DWORD dwStart, DWORD dwEnd, int bLoop) {
    // Before the first LoadModels there is no range to change, so the loop flag and the time stay
    // as they are too.
    if (!m_bHasAnimation) return;
    m_Animation.dwStartFrame = dwStart;
    m_Animation.dwEndFrame = dwEnd;
    m_Animation.dwFrameCount = dwEnd - dwStart + 1;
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
