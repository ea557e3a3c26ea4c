/*
 * Plays WAV sounds through SDL by mixing up to 32 channels in software. LoadSound converts a file
 * once to the mixer's format, PlaySound puts those shared samples on a channel, and Mix adds the
 * channels up on SDL's audio thread and frees those that have ended. The state is shared: its
 * mutex orders the callers, and the device lock, taken after the mutex, keeps Mix away while
 * channels change. A sound gets samples only if OpenAudio has succeeded before it is loaded.
 */
#include "Platform/Audio.h"

#include <SDL.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Files.h"
#include "Platform/Log.h"

namespace Platform {
namespace {

constexpr int MIX_RATE = 44100;
constexpr int MIX_CHANNELS = 2;  // interleaved stereo, signed 16-bit
constexpr int CHANNEL_COUNT = 32;

struct Sound {
    std::string name;
    std::shared_ptr<const std::vector<int16_t>> samples;  // device format; empty without a device
};

struct Channel {
    ChannelId id = 0;  // 0: free
    SoundId sound = 0;
    std::shared_ptr<const std::vector<int16_t>> samples;
    size_t position = 0;
    float volume = 1.0f;
    bool loop = false;
};

struct Audio {
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    std::map<SoundId, Sound> sounds;
    SoundId nextSound = 1;
    Channel channels[CHANNEL_COUNT];  // read by the mixer under the device lock
    ChannelId nextChannel = 1;
    std::string lastPlayed;
    std::mutex mutex;  // the calls may come from several threads
};

Audio& A() {
    // Never deleted, so Mix can still read it on the audio thread while the process shuts down.
    static Audio* audio = new Audio;
    return *audio;
}

// Runs on SDL's audio thread with the device locked.
void Mix(void*, Uint8* stream, int length) {
    // The mutex must not be taken here: a caller holding it may be waiting for the device lock
    // that this thread holds, and neither would go on.
    Audio& a = A();
    auto* out = reinterpret_cast<int16_t*>(stream);
    size_t count = static_cast<size_t>(length) / sizeof(int16_t);
    thread_local std::vector<int32_t> sum;
    // Summed in 32 bits, because two samples of 30000 would overflow 16 bits; the last loop cuts
    // their 60000 to 32767.
    sum.assign(count, 0);
    for (Channel& c : a.channels) {
        if (!c.id) continue;
        const std::vector<int16_t>& s = *c.samples;
        for (size_t i = 0; i < count; ++i) {
            if (c.position >= s.size()) {
                if (!c.loop || s.empty()) {
                    // This may drop the last owner of the samples s refers to, so the loop has to
                    // end here.
                    c = Channel{};
                    break;
                }
                c.position = 0;
            }
            sum[i] += static_cast<int32_t>(s[c.position++] * c.volume);
        }
    }
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(sum[i] > 32767 ? 32767 : sum[i] < -32768 ? -32768 : sum[i]);
}

// Keeps Mix out for the length of a scope. Without a device there is no mixer running, so 0 locks
// nothing.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : m_device(device) {
        if (m_device) SDL_LockAudioDevice(m_device);
    }
    ~DeviceLock() {
        if (m_device) SDL_UnlockAudioDevice(m_device);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID m_device;
};

Channel* FindChannel(Audio& a, ChannelId id) {
    // Free channels have id 0, so a search for 0 would return one of them.
    if (!id) return nullptr;
    for (Channel& c : a.channels)
        if (c.id == id) return &c;
    return nullptr;
}

// The WAV's samples in the device format (16-bit stereo at MIX_RATE).
std::shared_ptr<const std::vector<int16_t>> Converted(const SDL_AudioSpec& spec, Uint8* data, Uint32 length) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, MIX_CHANNELS, MIX_RATE) < 0)
        return nullptr;
    // SDL converts in place and may need len_mult times the input for it; the size of the result
    // is then in len_cvt. Input already in the mixer's format is copied as it is.
    std::vector<Uint8> buffer(static_cast<size_t>(length) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(buffer.data(), data, length);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    auto samples = std::make_shared<std::vector<int16_t>>(bytes / sizeof(int16_t));
    std::memcpy(samples->data(), buffer.data(), samples->size() * sizeof(int16_t));
    return samples;
}

void RefuseSound(const std::string& path, const std::string& onDisk, const char* reason) {
    WriteLogOnce("sound " + onDisk, "Platform: cannot load sound %s: %s", path.c_str(),
                 reason && *reason ? reason : "not a sound");
}

// Without a device the game goes on silent; the reason is said once.
void RefuseDevice() {
    const char* reason = SDL_GetError();
    WriteLogOnce("audio device", "Platform: no sound device: %s", reason && *reason ? reason : "none opens");
}

}  // namespace

bool OpenAudio() {
    Audio& a = A();
    std::lock_guard<std::mutex> guard(a.mutex);
    if (a.device) return true;
    if (!a.subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            RefuseDevice();
            return false;
        }
        a.subsystem = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = MIX_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = MIX_CHANNELS;
    want.samples = 1024;
    want.callback = Mix;
    // The final 0 permits no change of format, so SDL converts where the hardware differs and Mix
    // gets the 16-bit stereo it assumes.
    a.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!a.device) {
        RefuseDevice();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        a.subsystem = false;
        return false;
    }
    SDL_PauseAudioDevice(a.device, 0);
    return true;
}

void CloseAudio() {
    Audio& a = A();
    std::lock_guard<std::mutex> guard(a.mutex);
    // Closing ends the callback, so the channels below can be cleared without the device lock.
    if (a.device) {
        SDL_CloseAudioDevice(a.device);
        a.device = 0;
    }
    for (Channel& c : a.channels) c = Channel{};
    a.sounds.clear();
    if (a.subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        a.subsystem = false;
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
}

bool HasAudioDevice() {
    Audio& a = A();
    std::lock_guard<std::mutex> guard(a.mutex);
    return a.device != 0;
}

void EndSoundThread() { SDL_TLSCleanup(); }

SoundId LoadSound(const std::string& wavPath) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    const std::string onDisk = ResolvePath(wavPath);
    // Drops older error text, so that a reason logged below belongs to this load.
    SDL_ClearError();
    if (!SDL_LoadWAV(onDisk.c_str(), &spec, &data, &length)) {
        // A missing sound is for the caller to report; one that is there is named with the reason.
        if (FileSize(onDisk) >= 0) RefuseSound(wavPath, onDisk, SDL_GetError());
        return 0;
    }
    Audio& a = A();
    std::lock_guard<std::mutex> guard(a.mutex);
    Sound sound{wavPath, nullptr};
    // Without a device the samples stay null. The sound still gets an id, but PlaySound only notes
    // its name and returns 0.
    if (a.device) sound.samples = Converted(spec, data, length);
    SDL_FreeWAV(data);
    if (a.device && !sound.samples) {
        RefuseSound(wavPath, onDisk, SDL_GetError());
        return 0;
    }
    SoundId id = a.nextSound++;
    a.sounds[id] = std::move(sound);
    return id;
}

void FreeSound(SoundId id) {
    Audio& a = A();
    std::lock_guard<std::mutex> guard(a.mutex);
    DeviceLock lock(a.device);
    // A channel shares ownership of its samples and would play on after the erase, a looping one
    // without end.
    for (Channel& c : a.channels)
        if (c.id && c.sound == id) c = Channel{};
    a.sounds.erase(id);
}

ChannelId PlaySound(SoundId id, float volume, bool loop) {
    Audio& a = A();
    std::lock_guard<std::mutex> guard(a.mutex);
    auto sound = a.sounds.find(id);
    if (sound == a.sounds.end()) return 0;
    a.lastPlayed = sound->second.name;
    if (!a.device || !sound->second.samples) return 0;
    DeviceLock lock(a.device);
    // A free channel, else the oldest one that does not loop.
    Channel* slot = nullptr;
    for (Channel& c : a.channels) {
        if (!c.id) {
            slot = &c;
            break;
        }
        // Ids count up, so the smallest is the oldest: with a loop on 7 and others on 8 and 9, 8
        // gives way. If all channels loop, none is taken and the call returns 0.
        if (!c.loop && (!slot || c.id < slot->id)) slot = &c;
    }
    if (!slot) return 0;
    *slot = Channel{a.nextChannel++, id, sound->second.samples, 0, volume < 0 ? 0 : volume, loop};
    // Read while the lock is still held; afterwards Mix could already have freed the channel.
    return slot->id;
}

void StopChannel(ChannelId channel) {
    Audio& a = A();
    std::lock_guard<std::mutex> guard(a.mutex);
    DeviceLock lock(a.device);
    if (Channel* c = FindChannel(a, channel)) *c = Channel{};
}

void StopAllChannels() {
    Audio& a = A();
    std::lock_guard<std::mutex> guard(a.mutex);
    DeviceLock lock(a.device);
    for (Channel& c : a.channels) c = Channel{};
}

bool IsChannelPlaying(ChannelId channel) {
    Audio& a = A();
    std::lock_guard<std::mutex> guard(a.mutex);
    DeviceLock lock(a.device);
    // Mix frees a channel only when it next needs a sample past the end, so this can stay true
    // briefly after the last sample was mixed.
    return FindChannel(a, channel) != nullptr;
}

void SetChannelVolume(ChannelId channel, float volume) {
    Audio& a = A();
    std::lock_guard<std::mutex> guard(a.mutex);
    DeviceLock lock(a.device);
    if (Channel* c = FindChannel(a, channel)) c->volume = volume < 0 ? 0 : volume;
}

std::string LastPlayedSound() {
    Audio& a = A();
    std::lock_guard<std::mutex> guard(a.mutex);
    return a.lastPlayed;
}

}  // namespace Platform
