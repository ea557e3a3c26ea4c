// The file frame and the name table that the character, monster and vehicle motion tables share, and
// the reader of their files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Common/ComponentRef.h"
#include "Common/Interface/AnimationMgr.h"
#include "Platform/WinTypes.h"

// The file frame of "Body/Character.pkz", "Monster/monster.pkz" and "Vehicle/vehicle.pkz" (little-endian,
// no gaps): u32 version 100; the name table (i32 count, then {u32 id; u32 length; length bytes holding a
// zero-terminated name of at most 80 bytes}); then the table's own part.
//   character and vehicle: u32 kind-0 count and that many sets, u32 kind-1 count and that many sets, one
//   u32 that is ignored, one set of kind 2. A set is blocks x 50 rows x 3 phases of 16-byte records;
//   the character's blocks are stored 1, 0, 2 ... 11, the vehicle's 0 ... 9.
//   monster: i32 record count, then that many 308-byte records.
namespace MotionFile {

constexpr uint32_t VERSION = 100;
constexpr uint32_t MAX_NAME_BYTES = 80;  // a name with its terminator
constexpr uint32_t MAX_SETS = 25;        // per kind 0 and 1
constexpr size_t MAX_SOUND_NAME = 39;    // the sound players copy names into 40 bytes
constexpr int ROWS = 50;
constexpr int PHASES = 3;
constexpr int CHARACTER_BLOCKS = 12;
constexpr int VEHICLE_BLOCKS = 10;
constexpr size_t RECORD_SIZE = 16;
constexpr size_t CHARACTER_SET_SIZE = CHARACTER_BLOCKS * ROWS * PHASES * RECORD_SIZE;  // 28,800
constexpr size_t VEHICLE_SET_SIZE = VEHICLE_BLOCKS * ROWS * PHASES * RECORD_SIZE;      // 24,000
// The character set's blocks in the order the file holds them.
constexpr int CHARACTER_BLOCK_ORDER[CHARACTER_BLOCKS] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Character set indexes that are read only to pass over them (in every kind).
constexpr int DISCARDED_INDEXES[] = {5, 8, 9, 12, 13, 14, 16};
constexpr int MONSTER_ITEMS = 9;
constexpr size_t MONSTER_ITEM_SIZE = 16;
constexpr size_t MONSTER_RECORD_SIZE = 308;

inline bool IsDiscardedIndex(int index) {
    for (int discarded : DISCARDED_INDEXES)
        if (index == discarded) return true;
    return false;
}

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) { return GetU16(p) | (static_cast<uint32_t>(GetU16(p + 2)) << 16); }
inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    PutU16(p, static_cast<uint16_t>(v));
    PutU16(p + 2, static_cast<uint16_t>(v >> 16));
}

// One motion record of a character or vehicle set (for the vehicle: first and second animation).
struct Record {
    uint32_t dwStart = 0;
    uint32_t dwEnd = 0;
    uint16_t wBody = 0;    // name id, 0 = no motion
    uint16_t wWeapon = 0;  // name id, 0 = none
    uint16_t wSound = 0;   // name id, 0 = none
    uint16_t wReserved = 0;
};
inline Record DecodeRecord(const uint8_t* p) {
    return {GetU32(p), GetU32(p + 4), GetU16(p + 8), GetU16(p + 10), GetU16(p + 12), GetU16(p + 14)};
}
inline void EncodeRecord(const Record& r, uint8_t* p) {
    PutU32(p, r.dwStart);
    PutU32(p + 4, r.dwEnd);
    PutU16(p + 8, r.wBody);
    PutU16(p + 10, r.wWeapon);
    PutU16(p + 12, r.wSound);
    PutU16(p + 14, r.wReserved);
}
// Byte offset of (block, row, phase) inside a set as the file holds it.
inline size_t CharacterRecordOffset(int block, int row, int phase) {
    int position = 0;
    while (CHARACTER_BLOCK_ORDER[position] != block) ++position;
    return ((static_cast<size_t>(position) * ROWS + row) * PHASES + phase) * RECORD_SIZE;
}
inline size_t VehicleRecordOffset(int block, int row, int phase) {
    return ((static_cast<size_t>(block) * ROWS + row) * PHASES + phase) * RECORD_SIZE;
}

// One monster record: the kind id, then two groups of two values and nine items.
struct MonsterItem {
    uint32_t dwStart = 0;
    uint32_t dwEnd = 0;
    uint16_t wAnimation = 0;  // name id
    uint16_t wSound = 0;      // name id
    uint32_t dwPresent = 0;   // 0 = no animation
};
struct MonsterGroupRecord {
    uint32_t adwValue[2] = {0, 0};
    MonsterItem aItem[MONSTER_ITEMS];
};
struct MonsterRecord {
    uint32_t dwKind = 0;
    MonsterGroupRecord aGroup[2];
};
inline MonsterRecord DecodeMonster(const uint8_t* p) {
    MonsterRecord m;
    m.dwKind = GetU32(p);
    for (int g = 0; g < 2; ++g) {
        const uint8_t* group = p + 4 + g * (8 + MONSTER_ITEMS * MONSTER_ITEM_SIZE);
        m.aGroup[g].adwValue[0] = GetU32(group);
        m.aGroup[g].adwValue[1] = GetU32(group + 4);
        for (int i = 0; i < MONSTER_ITEMS; ++i) {
            const uint8_t* item = group + 8 + i * MONSTER_ITEM_SIZE;
            m.aGroup[g].aItem[i] = {GetU32(item), GetU32(item + 4), GetU16(item + 8), GetU16(item + 10),
                                    GetU32(item + 12)};
        }
    }
    return m;
}
inline void EncodeMonster(const MonsterRecord& m, uint8_t* p) {
    PutU32(p, m.dwKind);
    for (int g = 0; g < 2; ++g) {
        uint8_t* group = p + 4 + g * (8 + MONSTER_ITEMS * MONSTER_ITEM_SIZE);
        PutU32(group, m.aGroup[g].adwValue[0]);
        PutU32(group + 4, m.aGroup[g].adwValue[1]);
        for (int i = 0; i < MONSTER_ITEMS; ++i) {
            uint8_t* item = group + 8 + i * MONSTER_ITEM_SIZE;
            const MonsterItem& it = m.aGroup[g].aItem[i];
            PutU32(item, it.dwStart);
            PutU32(item + 4, it.dwEnd);
            PutU16(item + 8, it.wAnimation);
            PutU16(item + 10, it.wSound);
            PutU32(item + 12, it.dwPresent);
        }
    }
}

}  // namespace MotionFile

// One phase of one motion row.
struct Motion {
    DWORD dwPresent = 0;  // nonzero when the phase has a body animation
    DWORD dwStartFrame = 1;
    DWORD dwEndFrame = 0;
    DWORD dwBodyAnimation = 0;    // AnimationMgr handle, 0 = none
    DWORD dwWeaponAnimation = 0;  // the held weapon's (the vehicle's second animation), 0 = none
    WORD wSound = 0;              // name id, 0 = no sound
};

struct MotionRow {
    DWORD adwReserved[2] = {0, 0};
    Motion aPhase[MotionFile::PHASES];  // begin, loop (or hit), end
};

struct MotionBlock {
    DWORD dwReserved = 12;
    MotionRow aRow[MotionFile::ROWS];
};

// A set of blocks indexed by action mode (0 peace, 1 battle, 2 and up mounted); rows by motion row.
template <int BLOCKS>
struct MotionSetOf {
    DWORD adwReserved[2] = {0, 0};
    MotionBlock aBlock[BLOCKS];
};

// A new record {start, end, end - start + 1, body handle} of a motion.
std::unique_ptr<AnimRecord> MakeMotionRecord(const Motion& motion);

// Reads a table file as bytes; a short read is zero-filled and ends the reading (nothing after it is read).
class CMotionFileReader {
public:
    explicit CMotionFileReader(FILE* file) : m_pFile(file) {}
    ~CMotionFileReader();
    CMotionFileReader(const CMotionFileReader&) = delete;
    CMotionFileReader& operator=(const CMotionFileReader&) = delete;

    // The number of bytes the file gave; the rest of the n bytes are 0.
    size_t Read(void* out, size_t n);
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    bool AtEnd() const { return m_bEnd; }

private:
    FILE* m_pFile;
    bool m_bEnd = false;
};

// The name table and the animation manager that the three tables share; each table gives its manager
// back when it ends.
class CMotionTable {
public:
    CMotionTable() = default;
    CMotionTable(const CMotionTable&) = delete;
    CMotionTable& operator=(const CMotionTable&) = delete;
    ~CMotionTable() = default;

    // The name of an id; an unknown id is logged and gives "".
    const char* GetFileName(WORD id) const;
    size_t GetNameCount() const { return m_mapName.size(); }

protected:
    // Reads one set of a kind (0, 1 or 2) and index; false when the file breaks the table's limits.
    using SetReader = std::function<bool(CMotionFileReader& reader, int kind, int index)>;

    // Reads the name table; false (after the assertion) when a name passes its limit.
    bool ReadNames(CMotionFileReader& reader);
    // The sound name of a record must fit the sound players' room; false (after the assertion) when not.
    bool CheckSound(WORD id) const;
    // The table's own manager, made on the first Load.
    void MakeAnimationMgr();
    // The handle of "folder/file", or 0 (no manager, or no such animation).
    DWORD LoadAnimation(const char* folder, const std::string& file);
    // The same, logging an animation that cannot be read.
    DWORD LoadLogged(const char* folder, const std::string& file);
    // What LoadSets met.
    enum LoadResult { LOADED, NO_FILE, BAD_VERSION, BAD_DATA };
    // The character and vehicle files: version, names, the sets of kinds 0 and 1, an ignored value, then
    // the single set of kind 2, each set through readSet. The caller logs a missing file or version.
    LoadResult LoadSets(const char* path, std::unique_ptr<AnimRecord>& recordBuffer, const SetReader& readSet);

    ComponentRef<AnimationMgr> m_pAnimationMgr;
    std::map<DWORD, std::string> m_mapName;
};
