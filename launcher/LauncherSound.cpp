/*
 * Loads a sound, polls its channel on the calling thread with a pause of 10 ms between looks, and
 * frees the sound again whichever way the loop ends.
 */
#include "launcher/LauncherSound.h"
#include "Platform/Audio.h"
#include "Platform/System.h"

namespace {
constexpr DWORD kLongestSoundMs = 10000;
}

void PlaySoundFile(const std::string& path, const std::function<bool()>& stop) {
    Platform::SoundId sound = Platform::LoadSound(path);
    if (!sound) return;
    Platform::ChannelId channel = Platform::PlaySound(sound, 1.0f, false);
    DWORD start = Platform::GetTickCount();
    while (channel && Platform::IsChannelPlaying(channel) && Platform::GetTickCount() - start < kLongestSoundMs) {
        if (stop && stop()) {
            Platform::StopChannel(channel);
            break;
        }
        Platform::Sleep(10);
    }
    Platform::FreeSound(sound);
}
