// The installation's "Version.dat" through the patch worker's reader; what it reads is written back as
// the worker records a version and must read the same again.
#include "fuzz/FuzzFolder.h"
#include "launcher/PatchWorker.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-fuzz-version");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder::Write(data, size, kVersionFile);
    const int64_t version = CPatchWorker::ReadVersion(".");
    if (!CPatchWorker::WriteVersion(".", version) || CPatchWorker::ReadVersion(".") != version) __builtin_trap();
    return 0;
}
