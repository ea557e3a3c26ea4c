/*
 * Counts the users of one audio device and keeps what they share: the loaded sounds by file name
 * and a pointer to the current manager. The first AcquireAudio opens the device, after which
 * GetEffect can load sounds; the last ReleaseAudio frees them and then closes it. EffectVolume
 * asks the manager anew on each call.
 */
#include "Packages/Sound/SoundShared.h"
#include <cmath>
#include <map>
#include "Packages/Sound/SoundMgrImpl.h"

namespace SoundShared {
namespace {

int s_nAudioUsers = 0;
bool s_bAudioOpen = false;
std::map<std::string, Platform::SoundId> s_mapEffect;
CSoundMgr* s_pManager = nullptr;

void FreeEffects() {
    for (auto& [name, id] : s_mapEffect)
        if (id) Platform::FreeSound(id);
    s_mapEffect.clear();
}

}  // namespace

bool AcquireAudio() {
    // The user is counted even when opening fails, so a failed call needs its ReleaseAudio too;
    // opening is tried again once the count is back at 0.
    if (s_nAudioUsers++ == 0) s_bAudioOpen = Platform::OpenAudio();
    return s_bAudioOpen;
}

void ReleaseAudio() {
    if (s_nAudioUsers == 0 || --s_nAudioUsers > 0) return;
    FreeEffects();
    if (s_bAudioOpen) Platform::CloseAudio();
    s_bAudioOpen = false;
}

Platform::SoundId GetEffect(const std::string& file) {
    if (!s_bAudioOpen || file.empty()) return 0;
    auto it = s_mapEffect.find(file);
    if (it != s_mapEffect.end()) return it->second;
    // A file that cannot be loaded is remembered as 0, so that it is not read again every frame.
    Platform::SoundId id = Platform::LoadSound(EFFECT_FOLDER + file);
    s_mapEffect.emplace(file, id);
    return id;
}

CSoundMgr* GetManager() { return s_pManager; }
void SetManager(CSoundMgr* manager) { s_pManager = manager; }

float EffectVolume() {
    if (!s_pManager || !s_pManager->IsInitialised() || !s_pManager->IsSoundEnabled()) return 0.0f;
    return s_pManager->GetVolume();
}

float ClampVolume(float volume) {
    if (!(volume > 0.0f)) return 0.0f;  // also NaN
    return volume > 1.0f ? 1.0f : volume;
}

void Unload() {
    FreeEffects();
    if (s_bAudioOpen) Platform::CloseAudio();
    s_bAudioOpen = false;
    s_nAudioUsers = 0;
    s_pManager = nullptr;
}

}  // namespace SoundShared
