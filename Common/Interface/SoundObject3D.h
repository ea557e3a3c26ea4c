// A positioned sound emitter "SoundObject3D", one per creature or mount: plays effect files from "Sound/",
// fainter with the distance to the sound manager's listener.
#pragma once
#include "Common/Component.h"
#include "Common/Math3D.h"

class SoundObject3D : public IComponent {
public:
    // Plays "Sound/<wave>" count times (1: once), heard up to distance from the emitter (0: everywhere).
    // May be started again while still playing.
    virtual void Play(const char* wave, int count, int distance) = 0;
    virtual void SetPosition(const Vector3& position) = 0;
    virtual void Stop() = 0;

    // For tests.
    virtual Vector3 GetPosition() = 0;
    virtual const char* GetLastPlayed() = 0;
    virtual int GetPlayCount() = 0;
    // The volume the last play was given (0 when out of reach or silenced).
    virtual float GetLastVolume() = 0;
};
