// The sound manager component.
#pragma once
#include "Common/Interface/SoundMgr.h"
#include "Platform/Audio.h"

class CSoundMgr : public SoundMgr {
public:
    CSoundMgr();
    ~CSoundMgr() override;

    int Init() override;
    void EnableSound(BOOL enable) override;
    void EnableSound2(BOOL enable) override;
    void SetVolume(float volume) override;
    void SetListener(const Vector3& position, const Vector3& direction) override;
    void PlayAmbient(DWORD value) override;

    BOOL IsInitialised() override { return m_bInit; }
    BOOL IsSoundEnabled() override { return m_bSound; }
    BOOL IsSound2Enabled() override { return m_bSound2; }
    float GetVolume() override { return m_fVolume; }
    void GetListener(Vector3* position, Vector3* direction) override;
    DWORD GetAmbient() override { return m_dwAmbient; }
    int GetAmbientStarts() override { return m_nAmbientStarts; }

private:
    void StartAmbient();
    void StopAmbient();

    // Result of the one attempt to acquire audio; while 0, StartAmbient does nothing.
    BOOL m_bInit = 0;
    // Records that Init made its acquire call, whatever came of it, and so that a release is owed.
    bool m_bAudioHeld = false;
    BOOL m_bSound = 1;
    BOOL m_bSound2 = 1;
    float m_fVolume = 1.0f;
    Vector3 m_vListener{0.0f, 0.0f, 0.0f};
    Vector3 m_vListenerDir{0.0f, 1.0f, 0.0f};
    // 0 means no ambient sound. A nonzero value stays here even while nothing is audible.
    DWORD m_dwAmbient = 0;
    int m_nAmbientStarts = 0;
    // May be loaded while m_ambientChannel is 0, as after EnableSound2(0); a running channel
    // always has its sound loaded.
    Platform::SoundId m_ambientSound = 0;
    Platform::ChannelId m_ambientChannel = 0;
};
