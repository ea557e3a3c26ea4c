// The character motion table, read once from "Body/Character.pkz" while the intro scene loads the shared
// data and destroyed at shutdown. It keeps only animation handles.
#pragma once
#include <memory>

#include "Common/GlobalMemory.h"
#include "data/MotionTable.h"

using MotionSet = MotionSetOf<MotionFile::CHARACTER_BLOCKS>;

class CCharacterState : public CGlobalMemoryObject, public CMotionTable {
public:
    CCharacterState();
    ~CCharacterState();

    // 1 on success; 0 when the file is missing, has another version, or passes the table's limits.
    int Load(const char* path);
    // kind 0 and 1: the set of the index (0 to 24); kind 2: the single set. Null when absent.
    MotionSet* GetMotionSet(int kind, WORD index);
    // A new record {start, end, end - start + 1, body handle} of a block-0 or block-1 motion, or null.
    std::unique_ptr<AnimRecord> GetMotionRecord(int kind, WORD index, int block, int row, int phase);

private:
    bool ReadSet(CMotionFileReader& reader, int kind, int index);
    void ReadMotion(const MotionFile::Record& record, Motion* motion);

    DWORD m_dwReserved = 0;
    MotionSet* m_apSet0[MotionFile::MAX_SETS] = {};
    MotionSet* m_apSet1[MotionFile::MAX_SETS] = {};
    MotionSet* m_pSet2 = nullptr;
    std::unique_ptr<AnimRecord> m_pRecordBuffer;
};

extern CCharacterState* g_pCharacterState;
