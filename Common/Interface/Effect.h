// The marker effect: a World object made with World::CreateEffect ("mob_tageting.fxo") and given back
// with World::ReleaseEffect. Its holder draws it itself, EFFECT_FRAMES_PER_SECOND frames a second, and
// loops it by drawing frame 0 again once Render reports the end.
#pragma once
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

constexpr DWORD EFFECT_FRAMES_PER_SECOND = 30;

class Effect {
public:
    // Draws the frame under the world matrix (the creature's position and facing). 0, and nothing drawn,
    // once the frame is past the effect's last frame.
    virtual int Render(DWORD frame, const Matrix4& world, int flag) = 0;
    // The modulation colour 0xAARRGGBB of the following draws.
    virtual void SetColour(DWORD colour) = 0;

    // For tests.
    virtual const char* GetName() = 0;
    virtual DWORD GetColour() = 0;
    // Frames 0 to GetFrameCount() - 1 draw.
    virtual DWORD GetFrameCount() = 0;
    // Successful draws, and the frame and matrix of the last one.
    virtual int GetRenderCount() = 0;
    virtual DWORD GetLastFrame() = 0;
    virtual Matrix4 GetLastMatrix() = 0;

protected:
    // The World frees its effects.
    virtual ~Effect() = default;
};
