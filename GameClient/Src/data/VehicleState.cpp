/*
 * Fills a flat array of vehicle motion sets from a file and hands out sets or single animation
 * records from it. Load lets LoadSets walk the file and call ReadSet for each set, which decodes
 * the records and turns name ids into animation handles. The getters use the same kind and index
 * layout as Load, so the two must change together.
 */
#include "data/VehicleState.h"

#include <vector>

#include "base/ErrLog.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/data/ActionMgr.h"

CVehicleState* g_pVehicleState = nullptr;

namespace {

// "Vehicle Motion Data :  파일이 없습니다"
constexpr char VEHICLE_NO_FILE[] = "Vehicle Motion Data :  \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9";
// "Vehicle Motion Data : 버전이 맞지 않습니다."
constexpr char VEHICLE_BAD_VERSION[] =
    "Vehicle Motion Data : \xb9\xf6\xc0\xfc\xc0\xcc \xb8\xc2\xc1\xf6 \xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9.";

constexpr char VEHICLE_FOLDER[] = "Vehicle/Animation";

}  // namespace

CVehicleState::~CVehicleState() = default;

int CVehicleState::Load(const char* path) {
    const LoadResult result = LoadSets(path, m_pRecordBuffer, [this](CMotionFileReader& reader, int kind, int index) {
        // Kind 0 fills slots 0 to 24, kind 1 fills 25 to 49, and the single kind 2 set goes to 2 *
        // 25 + 0 = 50.
        return ReadSet(reader, &m_aSet[kind * MotionFile::MAX_SETS + index]);
    });
    if (result == NO_FILE) LOG_ASSERT_MSG(VEHICLE_NO_FILE);
    if (result == BAD_VERSION) LOG_ASSERT_MSG(VEHICLE_BAD_VERSION);
    return result == LOADED ? 1 : 0;
}

bool CVehicleState::ReadSet(CMotionFileReader& reader, VehicleMotionSet* set) {
    std::vector<uint8_t> bytes(MotionFile::VEHICLE_SET_SIZE);
    // With no bytes left the slot keeps what it held; a partly read set is decoded with zeros for
    // the rest, which means no motion.
    if (reader.Read(bytes.data(), bytes.size()) == 0) return true;
    *set = VehicleMotionSet{};
    for (int block = 0; block < MotionFile::VEHICLE_BLOCKS; ++block)
        for (int row = 0; row < MotionFile::ROWS; ++row)
            for (int phase = 0; phase < MotionFile::PHASES; ++phase) {
                // Block 1, row 2, phase 1 lies at ((1 * 50 + 2) * 3 + 1) * 16 = 2512.
                const MotionFile::Record r =
                    MotionFile::DecodeRecord(&bytes[MotionFile::VehicleRecordOffset(block, row, phase)]);
                if (!CheckSound(r.wSound)) return false;
                Motion& m = set->aBlock[block].aRow[row].aPhase[phase];
                m.dwStartFrame = r.dwStart;
                m.dwEndFrame = r.dwEnd;
                m.wSound = r.wSound;
                // The frames and sound set above stay even when no animation is loaded.
                if (r.wBody == 0 || r.dwStart == r.dwEnd) continue;
                // Vehicle names are the file names as stored.
                m.dwBodyAnimation = LoadLogged(VEHICLE_FOLDER, GetFileName(r.wBody));
                // The second animation is tried only once the first has loaded; a failed load does
                // not reject the set.
                if (!m.dwBodyAnimation) continue;
                m.dwPresent = 1;
                if (r.wWeapon == 0) continue;
                m.dwWeaponAnimation = LoadLogged(VEHICLE_FOLDER, GetFileName(r.wWeapon));
            }
    return true;
}

VehicleMotionSet* CVehicleState::GetMotionSet(int kind, WORD index) {
    // The index is ignored for this kind, which has one set.
    if (kind == 2) return &m_aSet[NUM_SETS - 1];
    if (kind != 0 && kind != 1) return nullptr;
    LOG_ASSERT(index < MotionFile::MAX_SETS);
    if (index >= MotionFile::MAX_SETS) return nullptr;
    return &m_aSet[kind * MotionFile::MAX_SETS + index];
}

std::unique_ptr<AnimRecord> CVehicleState::GetMotionRecord(int kind, WORD index, int block, int row, int phase) {
    if (block < 0 || block >= MotionFile::VEHICLE_BLOCKS || row < 0 || row >= MotionFile::ROWS || phase < 0 ||
        phase >= MotionFile::PHASES)
        return nullptr;
    const VehicleMotionSet* set = GetMotionSet(kind, index);
    if (!set) return nullptr;
    // The caller owns this new record; changing it leaves the table as it is.
    return MakeMotionRecord(set->aBlock[block].aRow[row].aPhase[phase]);
}
