// The vehicle motion table, read once from "Vehicle/vehicle.pkz" while the intro scene loads the shared
// data and destroyed at shutdown. It keeps only animation handles.
#pragma once
#include <memory>

#include "Common/GlobalMemory.h"
#include "data/MotionTable.h"

using VehicleMotionSet = MotionSetOf<MotionFile::VEHICLE_BLOCKS>;

class CVehicleState : public CGlobalMemoryObject, public CMotionTable {
public:
    static constexpr int NUM_SETS = 2 * MotionFile::MAX_SETS + 1;

    CVehicleState() = default;
    ~CVehicleState();

    int Load(const char* path);
    // kind 0: set index, kind 1: set 25 + index (index 0 to 24), kind 2: the single set; otherwise null.
    VehicleMotionSet* GetMotionSet(int kind, WORD index);
    // A new record {start, end, end - start + 1, first handle} of any block, or null.
    std::unique_ptr<AnimRecord> GetMotionRecord(int kind, WORD index, int block, int row, int phase);

private:
    bool ReadSet(CMotionFileReader& reader, VehicleMotionSet* set);

    DWORD m_dwReserved = 0;
    VehicleMotionSet m_aSet[NUM_SETS];  // value-initialised: sets the file does not reach have no motion
    std::unique_ptr<AnimRecord> m_pRecordBuffer;
};

extern CVehicleState* g_pVehicleState;
