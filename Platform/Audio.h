// Sound playback: WAV files mixed on the audio device (16-bit stereo, 44100 Hz, 32 channels).
// Without a device (none opened, or OpenAudio failed) every call is a harmless no-op: LoadSound still
// checks the file and gives an id, PlaySound records the name and returns 0.
#pragma once
#include <string>

namespace Platform {

using SoundId = int;      // 0: none
using ChannelId = int;    // 0: none

bool OpenAudio();         // false (and silent from then on) when no device opens
void CloseAudio();
bool HasAudioDevice();
SoundId LoadSound(const std::string& wavPath);  // through the resolver; 0 on failure
// Gives back what the sound library keeps for the calling thread (its error text, for one); a thread of
// ours that loaded sounds calls it as its last step, since nothing ends that state with the thread.
void EndSoundThread();
void FreeSound(SoundId id);
ChannelId PlaySound(SoundId id, float volume, bool loop);  // volume 0..1 (more amplifies); 0 when not playing
void StopChannel(ChannelId channel);
void StopAllChannels();
bool IsChannelPlaying(ChannelId channel);
void SetChannelVolume(ChannelId channel, float volume);
// The name (as given to LoadSound) of the sound last started, with or without a device, for tests.
std::string LastPlayedSound();

}  // namespace Platform
