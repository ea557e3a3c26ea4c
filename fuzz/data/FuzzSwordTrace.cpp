// "Equip/Trace.txt" into the weapon-trace table.
#include "FuzzData.h"
#include "data/Sword.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzData::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built anew for each input, so one run's entries don't reach the next.
    CSwordTrace table;
    table.Load(FuzzData::WriteInput(data, size, "Equip/Trace.txt"));
    // The result is dropped: the lookup only has to survive whatever Load kept.
    table.Find("sword01.mod");
    FuzzData::ForgetLog();
    return 0;
}
