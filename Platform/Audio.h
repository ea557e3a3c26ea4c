// Sound playback: WAV files mixed on the audio device. Without a device every call is a harmless no-op.
#pragma once
#include <string>

namespace Platform {

using SoundId = int;      // 0: none
using ChannelId = int;    // 0: none

bool OpenAudio();         // false (and silent from then on) when no device opens
void CloseAudio();
bool HasAudioDevice();
SoundId LoadSound(const std::string& wavPath);  // through the resolver; 0 on failure
void FreeSound(SoundId id);
ChannelId PlaySound(SoundId id, float volume, bool loop);
void StopChannel(ChannelId channel);
void StopAllChannels();
bool IsChannelPlaying(ChannelId channel);
void SetChannelVolume(ChannelId channel, float volume);
// Names of the sounds started so far (newest last), so tests can see what was played.
std::string LastPlayedSound();

}  // namespace Platform
