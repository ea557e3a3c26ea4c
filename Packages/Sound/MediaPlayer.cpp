// The music player: tracks and zone music on two looping layers, and the ambient values of areas and maps.
#include "Common/Interface/MediaPlayer.h"
#include "Common/PackageLog.h"
#include <cstdio>
#include <map>
#include "Packages/Sound/SoundObjects.h"
#include "Packages/Sound/SoundShared.h"
#include "Platform/Files.h"
#include "Platform/System.h"

namespace {

constexpr const char* TRACK_FORMAT = "Music/%u.wav";
constexpr const char* ZONE_FORMAT = "Music/Map%04u.wav";
constexpr const char* ZONE_SECOND_FORMAT = "Music/Map%04u_2.wav";
constexpr const char* MAP_SOUND_FILE = "Music/MapSound.txt";
// A Play of the track stopped within this time (one frame is at most 200 ms) lets it go on: the intro
// and the creation walk call Stop and Play of the same track every frame.
constexpr DWORD RESUME_WINDOW_MS = 250;

struct Layer {
    int kind = -1;
    WORD track = 0;
    Platform::SoundId sound = 0;
    Platform::ChannelId channel = 0;
    bool stopping = false;  // stopped, muted and waiting for a Play of the same track
    DWORD stopTick = 0;
};

class CMediaPlayer : public MediaPlayer {
public:
    CMediaPlayer() { _ComponentReference(this); }
    ~CMediaPlayer() override {
        for (Layer& layer : m_aLayer) Halt(layer);
        if (m_bAudioHeld) SoundShared::ReleaseAudio();
    }

    int Init(HWND window) override {
        if (!m_bAudioHeld) {
            m_bAudioHeld = true;
            SoundShared::AcquireAudio();  // without a device the player keeps its state silently
        }
        LoadMapSounds();
        return 1;
    }

    void Play(int kind, WORD track) override {
        int index = LayerOf(kind);
        if (index < 0) return;
        DWORD now = Platform::GetTickCount();
        Layer& layer = m_aLayer[index];
        bool same = layer.kind == kind && layer.track == track;
        if (same && (!layer.stopping || now - layer.stopTick <= RESUME_WINDOW_MS)) {
            if (layer.stopping) {
                layer.stopping = false;
                if (layer.channel) Platform::SetChannelVolume(layer.channel, m_fVolume);
            }
        } else {
            Halt(layer);
            Start(layer, kind, track);
        }
        // A track is the whole music: the zone's second layer stops with it.
        if (kind == KIND_TRACK) Halt(m_aLayer[LAYER_SECOND]);
        FinishStops(now);
    }

    void Stop() override {
        DWORD now = Platform::GetTickCount();
        FinishStops(now);
        for (Layer& layer : m_aLayer) {
            if (layer.kind < 0 || layer.stopping) continue;
            layer.stopping = true;
            layer.stopTick = now;
            if (layer.channel) Platform::SetChannelVolume(layer.channel, 0.0f);
        }
    }

    void SetVolume(float volume) override {
        FinishStops(Platform::GetTickCount());
        m_fVolume = SoundShared::ClampVolume(volume);
        for (Layer& layer : m_aLayer)
            if (layer.channel && !layer.stopping) Platform::SetChannelVolume(layer.channel, m_fVolume);
    }

    void Update(DWORD elapsed, DWORD clock) override {
        m_dwClock = clock;
        FinishStops(Platform::GetTickCount());
    }

    void Reset() override {
        m_nArea = 0;
        m_adwAreaInfo[0] = m_adwAreaInfo[1] = m_adwAreaInfo[2] = 0;
    }

    void SetArea(int area, const DWORD info[3]) override {
        m_nArea = area;
        for (int i = 0; i < 3; ++i) m_adwAreaInfo[i] = info ? info[i] : 0;
    }

    DWORD GetAreaSound(DWORD areaInfo) override { return areaInfo; }

    DWORD GetMapSound(WORD mapId) override {
        auto it = m_mapMapSound.find(mapId);
        return it == m_mapMapSound.end() ? 0 : it->second;
    }

    int GetLayerKind(int index) override {
        const Layer* layer = Playing(index);
        return layer ? layer->kind : -1;
    }
    WORD GetLayerTrack(int index) override {
        const Layer* layer = Playing(index);
        return layer ? layer->track : 0;
    }
    int GetStartCount() override { return m_nStarts; }
    float GetVolume() override { return m_fVolume; }
    int GetArea() override { return m_nArea; }
    DWORD GetClock() override { return m_dwClock; }

private:
    static int LayerOf(int kind) {
        if (kind == KIND_TRACK || kind == KIND_ZONE) return LAYER_MAIN;
        if (kind == KIND_ZONE_SECOND) return LAYER_SECOND;
        return -1;
    }

    const Layer* Playing(int index) const {
        if (index < 0 || index >= NUM_LAYERS) return nullptr;
        const Layer& layer = m_aLayer[index];
        return layer.kind >= 0 && !layer.stopping ? &layer : nullptr;
    }

    // The music plays as its state says even when the file or the device is missing, only silent.
    void Start(Layer& layer, int kind, WORD track) {
        const char* format = kind == KIND_TRACK ? TRACK_FORMAT : kind == KIND_ZONE ? ZONE_FORMAT : ZONE_SECOND_FORMAT;
        char path[64];
        std::snprintf(path, sizeof path, format, static_cast<unsigned>(track));
        layer.kind = kind;
        layer.track = track;
        layer.stopping = false;
        layer.sound = Platform::HasAudioDevice() ? Platform::LoadSound(path) : 0;
        layer.channel = layer.sound ? Platform::PlaySound(layer.sound, m_fVolume, true) : 0;
        ++m_nStarts;
    }

    static void Halt(Layer& layer) {
        if (layer.channel) Platform::StopChannel(layer.channel);
        if (layer.sound) Platform::FreeSound(layer.sound);
        layer = Layer{};
    }

    // Stops that no Play took back within the window end for good.
    void FinishStops(DWORD now) {
        for (Layer& layer : m_aLayer)
            if (layer.stopping && now - layer.stopTick > RESUME_WINDOW_MS) Halt(layer);
    }

    // Lines "<map id> <ambient value>"; '#' starts a comment.
    void LoadMapSounds() {
        m_mapMapSound.clear();
        std::string text;
        if (!Platform::ReadWholeFile(MAP_SOUND_FILE, &text)) return;
        size_t pos = 0;
        int lineNo = 0, skipped = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo;
            if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            unsigned map = 0, value = 0;
            char extra = 0;
            const int words = std::sscanf(line.c_str(), "%u %u %c", &map, &value, &extra);
            if (words == 2 && map <= 0xFFFF)
                m_mapMapSound[static_cast<WORD>(map)] = value;
            else if (words != EOF && ++skipped == 1)
                WritePackageLog("MediaPlayer: %s: line %d not understood", MAP_SOUND_FILE, lineNo);
        }
    }

    Layer m_aLayer[NUM_LAYERS];
    bool m_bAudioHeld = false;
    float m_fVolume = 1.0f;
    int m_nStarts = 0;
    int m_nArea = 0;
    DWORD m_adwAreaInfo[3] = {0, 0, 0};
    DWORD m_dwClock = 0;
    std::map<WORD, DWORD> m_mapMapSound;
};

}  // namespace

IComponent* CreateMediaPlayer() { return new (std::nothrow) CMediaPlayer; }
