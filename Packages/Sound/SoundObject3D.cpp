// A positioned emitter: one per creature or mount.
#include "Common/Interface/SoundObject3D.h"
#include <cmath>
#include <string>
#include "Packages/Sound/SoundMgrImpl.h"
#include "Packages/Sound/SoundObjects.h"
#include "Packages/Sound/SoundShared.h"

namespace {

class CSoundObject3D : public SoundObject3D {
public:
    CSoundObject3D() { _ComponentReference(this); }
    ~CSoundObject3D() override { Stop(); }

    // Footsteps start again while the last step still sounds: the newest replaces it. count 0 loops.
    void Play(const char* wave, int count, int distance) override {
        if (!wave) return;
        m_strLast = wave;
        ++m_nPlays;
        // The gain is worked out once, here: a later SetPosition or listener move does not change
        // a sound already playing, only the next Play.
        m_fLastVolume = SoundShared::EffectVolume() * Attenuation(distance);
        if (m_fLastVolume <= 0.0f) return;
        Platform::SoundId sound = SoundShared::GetEffect(m_strLast);
        if (!sound) return;
        // Comes after the volume and load checks, so an inaudible or unavailable wave does not cut
        // off what this emitter is playing.
        Stop();
        m_channel = Platform::PlaySound(sound, m_fLastVolume, count == 0);
    }

    void SetPosition(const Vector3& position) override { m_vPosition = position; }

    void Stop() override {
        if (m_channel) Platform::StopChannel(m_channel);
        m_channel = 0;
    }

    Vector3 GetPosition() override { return m_vPosition; }
    const char* GetLastPlayed() override { return m_strLast.c_str(); }
    int GetPlayCount() override { return m_nPlays; }
    float GetLastVolume() override { return m_fLastVolume; }

private:
    // Full at the listener, fading linearly to nothing at the distance.
    float Attenuation(int distance) const {
        // Zero or less means no fading: full gain wherever the emitter is, and no manager is
        // needed.
        if (distance <= 0) return 1.0f;
        CSoundMgr* manager = SoundShared::GetManager();
        // Without a manager there is no listener to measure from, so a sound with a distance stays
        // silent.
        if (!manager) return 0.0f;
        Vector3 listener, direction;
        manager->GetListener(&listener, &direction);
        float dx = m_vPosition.x - listener.x, dy = m_vPosition.y - listener.y, dz = m_vPosition.z - listener.z;
        float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // With distance 20, an emitter 5 away gets 1 - 5/20 = 0.75; one 25 away gets -0.25, which
        // the next line raises to 0.
        float gain = 1.0f - d / static_cast<float>(distance);
        return gain > 0.0f ? gain : 0.0f;
    }

    Vector3 m_vPosition{0.0f, 0.0f, 0.0f};
    std::string m_strLast;
    int m_nPlays = 0;
    float m_fLastVolume = 0.0f;
    Platform::ChannelId m_channel = 0;
};

}  // namespace

IComponent* CreateSoundObject3D() { return new (std::nothrow) CSoundObject3D; }
