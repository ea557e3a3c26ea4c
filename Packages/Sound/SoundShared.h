// What the sound package's components share: the audio device, the loaded effect sounds and the
// sound manager whose switches and volume govern the sound objects.
#pragma once
#include <string>
#include "Platform/Audio.h"

class CSoundMgr;

namespace SoundShared {

constexpr const char* EFFECT_FOLDER = "Sound/";

// The device is opened by its first user and closed when the last gives it back.
// True when the device is open.
bool AcquireAudio();
void ReleaseAudio();

// An effect sound by file name, loaded once; 0 when it cannot be loaded or no device is open.
Platform::SoundId GetEffect(const std::string& file);

// The sound manager in use (the latest made), or null.
CSoundMgr* GetManager();
void SetManager(CSoundMgr* manager);
// The volume an effect gets now: 0 when no initialised manager lets effects play.
float EffectVolume();

float ClampVolume(float volume);

// Before the package is unloaded.
void Unload();

}  // namespace SoundShared
