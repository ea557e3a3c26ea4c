/*
 * Turns motion sound ids into file names through a motion table and plays them on a creature's
 * emitter; the wading sound skips the table.
 */
#include "creatures/ActionSound.h"

#include <cstdio>

#include "Common/Interface/SoundObject3D.h"
#include "data/MotionTable.h"

namespace {

// The emitter takes names of at most 39 characters; the tables refuse longer ones, this keeps the bound.
void PlayName(SoundObject3D* pSound, const char* szName) {
    // The extra byte holds the terminator; a longer name is cut to fit.
    char szWave[MotionFile::MAX_SOUND_NAME + 1];
    std::snprintf(szWave, sizeof szWave, "%s", szName);
    pSound->Play(szWave, 1, MOTION_SOUND_DISTANCE);
}

}  // namespace

void PlayMotionSound(SoundObject3D* pSound, const CMotionTable* pTable, WORD wSound) {
    if (!pSound || !pTable || wSound == 0) return;
    const char* szName = pTable->GetFileName(wSound);
    if (szName[0] != '\0') PlayName(pSound, szName);
}

bool PlayFootstep(SoundObject3D* pSound, const CMotionTable* pTable, WORD wSound, BOOL bWading) {
    if (!pSound) return false;
    if (bWading) {
        PlayName(pSound, WADING_SOUND);
        return true;
    }
    if (wSound == 0) return false;
    PlayMotionSound(pSound, pTable, wSound);
    // Also true when the table's name was empty and nothing was heard.
    return true;
}
