// The launcher's sounds: WAV files under "./sound/", played to their end before the call returns.
#pragma once
#include <functional>
#include <string>

inline constexpr char kSoundButton[] = "./sound/button.wav";
inline constexpr char kSoundNotify[] = "./sound/notify.wav";

// Plays the file (a name relative to the installation folder, or a path) and waits until it has played,
// at most 10 s, or until stop() says so. The program opens the audio device (Platform::OpenAudio);
// without one, or without the file, it returns at once.
void PlaySoundFile(const std::string& path, const std::function<bool()>& stop = {});
