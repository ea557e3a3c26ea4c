// The monster motion table, read once from "Monster/monster.pkz" while the intro scene loads the shared
// data and destroyed at shutdown: per monster kind, two groups of nine motions.
#pragma once
#include <list>
#include <map>
#include <memory>

#include "Common/GlobalMemory.h"
#include "data/MotionTable.h"

struct MonsterMotionItem {
    DWORD dwStartFrame = 0;
    DWORD dwEndFrame = 0;
    DWORD dwAnimation = 0;  // AnimationMgr handle, 0 = none
    WORD wSound = 0;        // name id, 0 = none
    DWORD dwPresent = 0;    // as the file gives it
};

// Indexed by the monster action state: 0 stand, 1 move, 2 to 7 attacks, 8 death.
struct MonsterMotionGroup {
    DWORD adwValue[2] = {0, 0};
    MonsterMotionItem aItem[MotionFile::MONSTER_ITEMS];
};

struct MonsterMotion {
    DWORD dwKind = 0;
    MonsterMotionGroup aGroup[2];  // 0 peace, 1 battle
};

class CMonsterState : public CGlobalMemoryObject, public CMotionTable {
public:
    CMonsterState() = default;
    ~CMonsterState();

    int Load(const char* path);
    // The first record of the kind, null when the kind is not in the table.
    MonsterMotion* GetMonsterMotion(DWORD kind);
    size_t GetRecordCount() const { return m_listMotion.size(); }

private:
    // One 308-byte record of the file; false when its sound name passes the limit.
    bool ReadMotion(const uint8_t* bytes, MonsterMotion* motion);

    std::map<DWORD, MonsterMotion*> m_mapMotion;
    std::list<std::unique_ptr<MonsterMotion>> m_listMotion;  // every record read, also those never found
};

extern CMonsterState* g_pMonsterState;
