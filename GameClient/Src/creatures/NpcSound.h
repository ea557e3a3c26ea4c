// An NPC's sound script "NPC/cn_00NN.snd": the ambient sound it plays, how often and how far it is heard.
// Text lines "[WAVE] <file>", "[LIMIT] <ms>", "[DISTANCE] <units>"; other lines are skipped.
#pragma once
#include <cstddef>

#include "Platform/WinTypes.h"

constexpr size_t NPC_SOUND_TOKEN_SIZE = 128;  // a token's room, its terminator included
constexpr size_t NPC_SOUND_LINE_SIZE = 256;   // a line's room: longer lines are read in pieces

struct NpcSoundScript {
    char szWave[NPC_SOUND_TOKEN_SIZE] = {};  // empty: no sound
    DWORD dwPeriod = 0;                      // [LIMIT], milliseconds
    int nDistance = 0;                       // [DISTANCE]
};

// Reads the script into pScript (a keyword given again overrides the earlier one). 0 when the file is
// missing: the wave name is then empty. Tokens longer than their room are cut and logged.
BOOL ReadNpcSoundScript(const char* szPath, NpcSoundScript* pScript);
