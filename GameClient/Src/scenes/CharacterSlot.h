// One character slot of the selection stage: the six body models of a listed character (or of the one
// being created), where it stands, how it is turned and which range of its animation it plays.
#pragma once
#include <string>

#include "Common/ComponentRef.h"
#include "Common/Interface/AnimationMgr.h"
#include "Common/Interface/Model.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

constexpr int NUM_SLOT_MODEL = 6;

namespace Slot {
constexpr char ANIMATION_FOLDER[] = "Body/Animation";
constexpr char INTRO_FEMALE[] = "intro_w.ani";
constexpr char INTRO_MALE[] = "intro_m.ani";
constexpr char BODY_FOLDER[] = "Body";
constexpr char MODEL_PREFIX[] = "High/";
}  // namespace Slot

struct CharacterSlot {
    CharacterSlot();
    ~CharacterSlot();
    CharacterSlot(const CharacterSlot&) = delete;
    CharacterSlot& operator=(const CharacterSlot&) = delete;

    // Drawn and selectable: model 3 exists.
    BOOL IsOccupied() const;
    // Model i from name 5 - i, each playing the intro of the kind as first loaded.
    void LoadModels(BYTE btKind, const char aszNames[NUM_SLOT_MODEL][64]);
    void ReleaseModels();

    // The slot's rotation := Q x the turn about the axis ('x', 'y' or 'z').
    void Rotate(char axis, float fAngle);
    void Render(DWORD dwElapsed);

    // A new range of the record: only its start and end frames change, its frame count stays as loaded.
    void SetRange(DWORD dwStart, DWORD dwEnd, int bLoop);
    void ResetIntro();
    void SetGreeting();

    BOOL IsFemale() const { return m_btKind != 0; }
    Model* GetModel(int i) const { return (i >= 0 && i < NUM_SLOT_MODEL) ? m_apModel[i].Get() : nullptr; }
    // Length of the current record as a model plays it, for a slot without model 0.
    DWORD RangeLength() const;

    ComponentRef<Model> m_apModel[NUM_SLOT_MODEL];
    ComponentRef<AnimationMgr> m_pAnimationMgr;
    std::string m_astrModel[NUM_SLOT_MODEL];  // "High/" + the part names; empty when not loaded
    BYTE m_btKind;
    AnimRecord m_Animation;  // the slot's own copy of the intro record
    BOOL m_bHasAnimation;
    Quaternion m_qRotation;
    Vector3 m_vPosition;
    DWORD m_dwTime;
    int m_bLoop;
    Matrix4 m_mWorld;  // the world matrix of the last Render

private:
    void SetFrames(DWORD dwStart, DWORD dwEnd);
};

// Q, the rotation every slot rotation is combined with: GetQuaternion of (0, 1, 0).
Quaternion SlotBaseRotation();
