// A sound without a position: the selection scene's voices.
#include "Common/Interface/SoundObject2D.h"
#include <string>
#include "Packages/Sound/SoundObjects.h"
#include "Packages/Sound/SoundShared.h"

namespace {

class CSoundObject2D : public SoundObject2D {
public:
    CSoundObject2D() { _ComponentReference(this); }
    // A looping sound has no end of its own, and m_channel is the handle for stopping it.
    ~CSoundObject2D() override { Stop(); }

    // count 0 loops until Stop; any other count plays once.
    void Play(const char* file, int count) override {
        if (!file) return;
        m_strLast = file;
        // Name and count record the request, so they change even when the volume is zero or the
        // file gives no sound.
        ++m_nPlays;
        float volume = SoundShared::EffectVolume();
        if (volume <= 0.0f) return;
        Platform::SoundId sound = SoundShared::GetEffect(m_strLast);
        if (!sound) return;
        // Reached only once the new sound is available; a request that returned earlier leaves the
        // current one playing.
        Stop();
        m_channel = Platform::PlaySound(sound, volume, count == 0);
    }

    void Stop() override {
        if (m_channel) Platform::StopChannel(m_channel);
        m_channel = 0;
    }

    const char* GetLastPlayed() override { return m_strLast.c_str(); }
    int GetPlayCount() override { return m_nPlays; }

private:
    std::string m_strLast;
    int m_nPlays = 0;
    Platform::ChannelId m_channel = 0;
};

}  // namespace

IComponent* CreateSoundObject2D() { return new (std::nothrow) CSoundObject2D; }
