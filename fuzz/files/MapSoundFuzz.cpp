// "Music/MapSound.txt" through the "MediaPlayer" of the sound package, which reads it on Init.
#include <cstdlib>

#include "Common/Component.h"
#include "Common/Interface/MediaPlayer.h"
#include "fuzz/FuzzFolder.h"

extern "C" const ComponentPackage* VD_GetComponentPackage();

namespace {

const char FILE_NAME[] = "Music/MapSound.txt";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // the player keeps its state without a device too
    FuzzFolder::Enter(argc, argv, "vd-fuzz-mapsound");
    AddComponent(VD_GetComponentPackage()->components);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MediaPlayer* s_pPlayer = MakeComponentAs<MediaPlayer>("MediaPlayer");
    if (!s_pPlayer) __builtin_trap();
    FuzzFolder::Write(data, size, FILE_NAME);
    if (s_pPlayer->Init(nullptr) != 1) __builtin_trap();
    // The file's maps are looked up as the game does when a zone has no area sound.
    for (WORD map = 0; map < 64; ++map) s_pPlayer->GetMapSound(map);
    if (size == 0 && s_pPlayer->GetMapSound(1) != 0) __builtin_trap();
    return 0;
}
