// "Monster/MobInfo.dat" into the monster table, then every record checked as the monsters use it.
#include <cstring>

#include "creatures/Monster.h"
#include "data/MobInfo.h"
#include "fuzz/FuzzFolder.h"

// Loads each input as the monster table, then checks that each record's texts end within their
// fields and that a lookup by its key finds it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-fuzz-mobinfo");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder::Write(data, size, MOB_INFO_FILE);
    MobInfoTable& table = CMonster::GetMobInfoTable();
    // The table outlives one input, so the previous records must go first.
    table.clear();
    CMonster::LoadMobInfo();
    for (const auto& [wType, info] : table) {
        for (const char* field : {info.szModel, info.szName, info.szEffect})
            if (!std::memchr(field, 0, MOB_INFO_FIELD_SIZE)) __builtin_trap();
        // Needs the terminator checked above, as strcmp has no bound.
        if (std::strcmp(info.szEffect, MOB_INFO_NO_EFFECT) == 0) __builtin_trap();
        // The lookup must return the table's own record, not a copy.
        if (CMonster::GetMobInfo(wType) != &info) __builtin_trap();
    }
    FuzzFolder::ForgetLog();
    return 0;
}
