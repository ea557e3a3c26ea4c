// A sound without a position, "SoundObject2D": plays effect files from the folder "Sound/".
#pragma once
#include "Common/Component.h"

class SoundObject2D : public IComponent {
public:
    // Plays "Sound/<file>" count times (1: once); silent while the sound manager is off or missing.
    virtual void Play(const char* file, int count) = 0;
    virtual void Stop() = 0;

    // For tests: the file last asked for and how many plays were asked for.
    virtual const char* GetLastPlayed() = 0;
    virtual int GetPlayCount() = 0;
};
