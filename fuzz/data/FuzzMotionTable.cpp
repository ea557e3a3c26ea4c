// The three motion tables; the first byte of the input chooses the table, the rest is its file.
#include "data/ActionMgr.h"
#include "FuzzData.h"

// Each input goes into a fresh table, followed by fixed look-ups whose results are ignored, so
// only a crash or sanitizer report counts as failure. Start-up enters the private folder and
// registers the animation manager before any table loads.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzData::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const char* file = FuzzData::WriteInput(data + 1, size - 1, "table.pkz");
    // A first byte of 7 gives 7 % 3 = 1, the monster table.
    switch (data[0] % 3) {
        case 0: {
            auto table = std::make_unique<CCharacterState>();
            table->Load(file);
            table->GetMotionSet(0, 0);
            table->GetMotionRecord(1, 1, 1, 0, 0);
            break;
        }
        case 1: {
            auto table = std::make_unique<CMonsterState>();
            table->Load(file);
            table->GetMonsterMotion(1);
            break;
        }
        default: {
            auto table = std::make_unique<CVehicleState>();
            table->Load(file);
            table->GetMotionRecord(2, 0, 9, 49, 2);
            break;
        }
    }
    FuzzData::ForgetLog();
    return 0;
}
