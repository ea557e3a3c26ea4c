// "Skill/Skill.dat" into the skill table.
#include "FuzzData.h"
#include "data/Skill.h"

// Each input fills a new skill table, which is used once by skill name and then cleared.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzData::Initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int s_nWorld;
    CSkill table;
    // Init is given no file name, so the input must already be in place.
    FuzzData::WriteInput(data, size, SkillFile::FILE_NAME);
    table.Init(reinterpret_cast<IComponent*>(&s_nWorld));
    table.Use(reinterpret_cast<ICreature*>(&s_nWorld), reinterpret_cast<ICreature*>(&s_nWorld), "Slash", 1);
    table.Clear();
    FuzzData::ForgetLog();
    return 0;
}
