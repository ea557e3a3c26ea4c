// The sound manager "SoundMgr": the audio device, the effect switches and volume that govern the sound
// objects, the 3D listener and the ambient sound. Every call is harmless after a failed Init.
#pragma once
#include "Common/Component.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class SoundMgr : public IComponent {
public:
    // Nonzero when the audio device opened.
    virtual int Init() = 0;
    // The effect-sound switch: off silences the sound objects.
    virtual void EnableSound(BOOL enable) = 0;
    // The second switch: off silences the ambient sound.
    virtual void EnableSound2(BOOL enable) = 0;
    // The effect volume, clamped to 0..1.
    virtual void SetVolume(float volume) = 0;
    virtual void SetListener(const Vector3& position, const Vector3& direction) = 0;
    // Loops the ambient sound of a value from MediaPlayer::GetAreaSound or GetMapSound ("Sound/Ambient/<value>.wav");
    // the value already playing goes on; 0 stops it.
    virtual void PlayAmbient(DWORD value) = 0;

    // For tests and the sound objects.
    virtual BOOL IsInitialised() = 0;
    virtual BOOL IsSoundEnabled() = 0;
    virtual BOOL IsSound2Enabled() = 0;
    virtual float GetVolume() = 0;
    virtual void GetListener(Vector3* position, Vector3* direction) = 0;
    // The ambient value playing (0 none) and how many times an ambient sound was started.
    virtual DWORD GetAmbient() = 0;
    virtual int GetAmbientStarts() = 0;
};
