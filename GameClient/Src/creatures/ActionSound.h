// The sounds the action objects play on their creature's or mount's emitter: motion sounds and footsteps,
// named by the motion tables' name tables.
#pragma once
#include "Platform/WinTypes.h"

class CMotionTable;
class SoundObject3D;

constexpr char WADING_SOUND[] = "etc_nul_0012.wav";
constexpr int MOTION_SOUND_DISTANCE = 30;

// Plays the sound a motion names (id 0 or an empty name: nothing).
void PlayMotionSound(SoundObject3D* pSound, const CMotionTable* pTable, WORD wSound);
// One footstep: the wading sound while wading, else the motion's own sound. True when the footstep timer
// starts again, which a sound id of 0 does not do.
bool PlayFootstep(SoundObject3D* pSound, const CMotionTable* pTable, WORD wSound, BOOL bWading);
