/*
 * Keeps one looping ambient sound matched to a chosen value, and holds the volume, the switches
 * and the listener. PlayAmbient chooses the value, StartAmbient loads and loops its file if audio
 * and the second switch allow, and StopAmbient lets go of both. The constructor registers the
 * instance with SoundShared, where positioned emitters find it to read the listener. Init belongs
 * before PlayAmbient, because Init itself starts no sound.
 */
#include "Packages/Sound/SoundMgrImpl.h"
#include <cstdio>
#include "Packages/Sound/SoundShared.h"

namespace {
// "Sound/Ambient/<value>.wav"
constexpr const char* AMBIENT_FORMAT = "Sound/Ambient/%u.wav";
}  // namespace

CSoundMgr::CSoundMgr() {
    _ComponentReference(this);
    SoundShared::SetManager(this);
}

CSoundMgr::~CSoundMgr() {
    StopAmbient();
    // Another manager may have registered since; its entry must survive this one's end.
    if (SoundShared::GetManager() == this) SoundShared::SetManager(nullptr);
    if (m_bAudioHeld) SoundShared::ReleaseAudio();
}

int CSoundMgr::Init() {
    // The flag is set even when acquiring fails, so a repeated Init returns the first result and
    // the destructor releases once.
    if (!m_bAudioHeld) {
        m_bAudioHeld = true;
        m_bInit = SoundShared::AcquireAudio() ? 1 : 0;
    }
    return m_bInit;
}

void CSoundMgr::EnableSound(BOOL enable) { m_bSound = enable ? 1 : 0; }

void CSoundMgr::EnableSound2(BOOL enable) {
    BOOL on = enable ? 1 : 0;
    if (on == m_bSound2) return;
    m_bSound2 = on;
    // The ambient value stays chosen while it is switched off, and sounds again when switched on.
    if (on)
        StartAmbient();
    else if (m_ambientChannel) {
        // Only the channel ends; the loaded sound is kept, so switching on again needs no reload.
        Platform::StopChannel(m_ambientChannel);
        m_ambientChannel = 0;
    }
}

void CSoundMgr::SetVolume(float volume) {
    m_fVolume = SoundShared::ClampVolume(volume);
    if (m_ambientChannel) Platform::SetChannelVolume(m_ambientChannel, m_fVolume);
}

void CSoundMgr::SetListener(const Vector3& position, const Vector3& direction) {
    m_vListener = position;
    m_vListenerDir = direction;
}

void CSoundMgr::GetListener(Vector3* position, Vector3* direction) {
    if (position) *position = m_vListener;
    if (direction) *direction = m_vListenerDir;
}

// Called every frame with the value of the player's area: the same value goes on playing.
void CSoundMgr::PlayAmbient(DWORD value) {
    // This also keeps a value whose file did not load from being tried again every frame.
    if (value == m_dwAmbient) return;
    // Has to precede the assignment, since it resets m_dwAmbient to 0.
    StopAmbient();
    m_dwAmbient = value;
    if (value == 0) return;
    ++m_nAmbientStarts;
    StartAmbient();
}

void CSoundMgr::StartAmbient() {
    if (!m_bInit || !m_bSound2 || m_dwAmbient == 0 || m_ambientChannel) return;
    if (!m_ambientSound) {
        char path[64];
        std::snprintf(path, sizeof path, AMBIENT_FORMAT, static_cast<unsigned>(m_dwAmbient));
        m_ambientSound = Platform::LoadSound(path);
    }
    if (m_ambientSound) m_ambientChannel = Platform::PlaySound(m_ambientSound, m_fVolume, true);
}

void CSoundMgr::StopAmbient() {
    if (m_ambientChannel) Platform::StopChannel(m_ambientChannel);
    if (m_ambientSound) Platform::FreeSound(m_ambientSound);
    m_ambientChannel = 0;
    m_ambientSound = 0;
    m_dwAmbient = 0;
}
