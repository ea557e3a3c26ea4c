// The music player "MediaPlayer": music tracks, the two music layers of a zone, and the choice of
// ambient sounds by area and map. Without an audio device it keeps its state and stays silent.
#pragma once
#include "Common/Component.h"
#include "Platform/WinTypes.h"

class MediaPlayer : public IComponent {
public:
    enum { KIND_TRACK = 0, KIND_ZONE = 1, KIND_ZONE_SECOND = 3 };
    enum { LAYER_MAIN = 0, LAYER_SECOND = 1, NUM_LAYERS = 2 };

    // Nonzero (also without an audio device).
    virtual int Init(HWND window) = 0;
    // kind 0: track "Music/<track>.wav" on the main layer (the second layer stops); kind 1: the zone's
    // music "Music/Map<track %04d>.wav" on the main layer; kind 3: the zone's second layer
    // "Music/Map<track %04d>_2.wav". A track already playing, or stopped within the same frame, goes on.
    virtual void Play(int kind, WORD track) = 0;
    // Stops the music; harmless when nothing plays.
    virtual void Stop() = 0;
    // The music volume, clamped to 0..1.
    virtual void SetVolume(float volume) = 0;
    virtual void Update(DWORD elapsed, DWORD clock) = 0;
    // Drops the per-zone state (the area).
    virtual void Reset() = 0;
    virtual void SetArea(int area, const DWORD info[3]) = 0;
    // The ambient value for SoundMgr::PlayAmbient: an area's first info DWORD is its ambient value.
    virtual DWORD GetAreaSound(DWORD areaInfo) = 0;
    // A map's ambient value from "Music/MapSound.txt" (lines "<map id> <ambient value>"), 0 for none.
    virtual DWORD GetMapSound(WORD mapId) = 0;

    // For tests: what each layer plays (kind -1 and track 0 when silent), how many times music was
    // started from its beginning, the volume, and the area and clock last given.
    virtual int GetLayerKind(int layer) = 0;
    virtual WORD GetLayerTrack(int layer) = 0;
    virtual int GetStartCount() = 0;
    virtual float GetVolume() = 0;
    virtual int GetArea() = 0;
    virtual DWORD GetClock() = 0;
};
