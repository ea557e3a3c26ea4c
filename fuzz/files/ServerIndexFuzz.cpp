// The launcher's hand-off "si.tmp" through the client's start-up reader of it. The reader is the
// start-up step ReadServerIndex on its own: it takes the file from the current folder.
#include <filesystem>

#include "base/Global.h"
#include "frame/WinMain.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-fuzz-si");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder::Write(data, size, "si.tmp");
    g_btServerIndex = 0xEE;
    const BOOL ok = ReadServerIndex();
    // The file is read once: it is gone afterwards, whatever it held.
    if (std::filesystem::exists("si.tmp")) __builtin_trap();
    // Up to four bytes, little-endian and signed; missing bytes are zero.
    uint32_t bytes = 0;
    for (size_t i = 0; i < size && i < 4; ++i) bytes |= static_cast<uint32_t>(data[i]) << (8 * i);
    const int32_t index = static_cast<int32_t>(bytes);
    const bool valid = index >= 0 && index < NUM_GAMESERVER;
    if ((ok == TRUE) != valid || (valid ? g_btServerIndex != index : g_btServerIndex != 0xEE)) __builtin_trap();
    FuzzFolder::ForgetLog();
    return 0;
}
