// An NPC sound script "NPC/cn_0001.snd" read into its record: the wave name always ends within its room.
#include <cstring>

#include "creatures/NpcSound.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-fuzz-npcsound");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static constexpr char FILE_NAME[] = "NPC/cn_0001.snd";
    FuzzFolder::Write(data, size, FILE_NAME);
    NpcSoundScript script;
    if (ReadNpcSoundScript(FILE_NAME, &script) != 1) __builtin_trap();
    if (!std::memchr(script.szWave, 0, sizeof script.szWave)) __builtin_trap();
    FuzzFolder::ForgetLog();
    return 0;
}
