// One character slot of the selection stage: the body models of a listed character (or of the one
// being created), where it stands, how it is turned and which range of its animation it plays.
// The models themselves come with the stage; until then a slot keeps the part names the GUI gave it
// and counts as occupied from then until its models are released.
#pragma once
#include <string>

#include "Common/Interface/AnimationMgr.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

constexpr int NUM_SLOT_MODEL = 6;

struct CharacterSlot {
    CharacterSlot();

    // Drawn and selectable.
    BOOL IsOccupied() const { return m_bOccupied; }
    // Takes the part names (model i from name 5 - i) and the kind; the intro range as first loaded.
    void LoadModels(BYTE btKind, const char aszNames[NUM_SLOT_MODEL][64]);
    void ReleaseModels();

    // The slot's rotation := Q x the turn about the axis ('x', 'y' or 'z').
    void Rotate(char axis, float fAngle);
    void Render(DWORD dwElapsed);

    // Animation ranges by kind (0 male, other female).
    void SetRange(DWORD dwStart, DWORD dwEnd, int bLoop);
    void ResetIntro();
    void SetGreeting();

    BOOL IsFemale() const { return m_btKind != 0; }

    std::string m_astrModel[NUM_SLOT_MODEL];  // the part files of models 0 to 5; empty when not loaded
    BYTE m_btKind;
    AnimRecord m_Animation;
    BOOL m_bHasAnimation;
    Quaternion m_qRotation;
    Vector3 m_vPosition;
    DWORD m_dwTime;
    int m_bLoop;

private:
    BOOL m_bOccupied;
};

// Q, the rotation every slot rotation is combined with: GetQuaternion of (0, 1, 0).
Quaternion SlotBaseRotation();
