/*
 * Loads the character, monster and vehicle motion files into tables that are then queried by kind,
 * index, block, row and phase. Each Load opens its file through CMotionFileReader, checks the
 * version and reads the name table before any record, because records hold name ids instead of
 * names. Character and vehicle files share LoadSets, which hands every set to the class's own
 * ReadSet; the monster file is a plain list of records read by its own loop. Animations are loaded
 * through one AnimationMgr per table, and only their handles are kept. The set and monster lookups
 * return pointers into the tables, which keep ownership.
 */
#include "data/ActionMgr.h"

#include <cstdio>
#include <vector>

#include "app/ErrLog.h"
#include "Platform/Files.h"

CCharacterState* g_pCharacterState = nullptr;
CMonsterState* g_pMonsterState = nullptr;
CVehicleState* g_pVehicleState = nullptr;

namespace {

// "Character Motion Data :  파일이 없습니다"
constexpr char CHARACTER_NO_FILE[] = "Character Motion Data :  \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9";
// "Character Motion Data : 버전이 맞지 않습니다."
constexpr char CHARACTER_BAD_VERSION[] =
    "Character Motion Data : \xb9\xf6\xc0\xfc\xc0\xcc \xb8\xc2\xc1\xf6 \xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9.";
// "Monster Motion Data : 버전이 맞지 않습니다."
constexpr char MONSTER_BAD_VERSION[] =
    "Monster Motion Data : \xb9\xf6\xc0\xfc\xc0\xcc \xb8\xc2\xc1\xf6 \xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9.";
// "Vehicle Motion Data :  파일이 없습니다"
constexpr char VEHICLE_NO_FILE[] = "Vehicle Motion Data :  \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9";
// "Vehicle Motion Data : 버전이 맞지 않습니다."
constexpr char VEHICLE_BAD_VERSION[] =
    "Vehicle Motion Data : \xb9\xf6\xc0\xfc\xc0\xcc \xb8\xc2\xc1\xf6 \xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9.";
// "원하는 파일 이름이 없습니다."
constexpr char NO_FILE_NAME[] = "\xbf\xf8\xc7\xcf\xb4\xc2 \xc6\xc4\xc0\xcf \xc0\xcc\xb8\xa7\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";
// "Animation 파일을 읽어 올수 없습니다."
constexpr char NO_ANIMATION[] = "Animation \xc6\xc4\xc0\xcf\xc0\xbb \xc0\xd0\xbe\xee \xbf\xc3\xbc\xf6 \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";
// "파일이 없다냥"
constexpr char NO_MONSTER_ANIMATION[] = "\xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xb4\xd9\xb3\xc9";

constexpr char BODY_FOLDER[] = "Body/Animation";
constexpr char WEAPON_FOLDER[] = "Body/Weapon";
constexpr char MONSTER_FOLDER[] = "Monster/Animation";
constexpr char VEHICLE_FOLDER[] = "Vehicle/Animation";

// A name that ends in "ani" is the file name; any other gets ".ani".
std::string CharacterAnimationFile(const char* name) {
    // The size test comes first because size() - 3 would wrap on a shorter name. "walk" becomes
    // "walk.ani", "walk.ani" stays, and the empty name of an unknown id becomes ".ani".
    std::string file = name;
    if (file.size() < 3 || file.compare(file.size() - 3, 3, "ani") != 0) file += ".ani";
    return file;
}

}  // namespace

// Reads the file as bytes; a short read is zero-filled and ends the reading (nothing after it is read).
class CMotionFileReader {
public:
    // The reader takes over the open file, so every early return in the loaders closes it through
    // the destructor.
    explicit CMotionFileReader(FILE* file) : m_pFile(file) {}
    ~CMotionFileReader() {
        if (m_pFile) std::fclose(m_pFile);
    }
    // A copy would close the same FILE a second time.
    CMotionFileReader(const CMotionFileReader&) = delete;
    CMotionFileReader& operator=(const CMotionFileReader&) = delete;

    // The number of bytes the file gave; the rest of the n bytes are 0.
    size_t Read(void* out, size_t n) {
        // Once a read has come up short the file is not touched again, so every later read gives
        // zeros and a missing count reads as 0 entries.
        size_t got = m_bEnd ? 0 : std::fread(out, 1, n, m_pFile);
        if (got < n) {
            m_bEnd = true;
            std::memset(static_cast<uint8_t*>(out) + got, 0, n - got);
        }
        return got;
    }
    uint32_t U32() {
        uint8_t bytes[4];
        Read(bytes, sizeof bytes);
        return MotionFile::GetU32(bytes);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // Turns true only after a read came up short. After reading exactly up to the last byte it is
    // still false, and the next read finds the end.
    bool AtEnd() const { return m_bEnd; }

private:
    FILE* m_pFile;
    bool m_bEnd = false;
};

// ---- the shared name table

CMotionTable::~CMotionTable() {
    if (m_pAnimationMgr) m_pAnimationMgr->Release();
}

const char* CMotionTable::GetFileName(WORD id) const {
    // An unknown id is logged and gives an empty string, not null, so callers can build a path
    // from it unchecked. A found name points into the map and lasts as long as its entry.
    auto it = m_mapName.find(id);
    if (it == m_mapName.end()) {
        LOG_ASSERT_MSG(NO_FILE_NAME);
        return "";
    }
    return it->second.c_str();
}

// Reads a count, then per name an 8-byte header of id and length followed by that many bytes. A
// negative count reads no names, and a file that ends within the list still returns true.
bool CMotionTable::ReadNames(CMotionFileReader& reader) {
    const int32_t nCount = reader.I32();
    for (int32_t i = 0; i < nCount && !reader.AtEnd(); ++i) {
        uint8_t header[8];
        if (reader.Read(header, sizeof header) < sizeof header) break;
        const DWORD dwId = MotionFile::GetU32(header);
        const DWORD dwLength = MotionFile::GetU32(header + 4);
        LOG_ASSERT(dwLength <= MotionFile::MAX_NAME_BYTES);
        // szName has room for MAX_NAME_BYTES, so a larger length must be refused before the read;
        // this gives up the whole load.
        if (dwLength > MotionFile::MAX_NAME_BYTES) return false;
        char szName[MotionFile::MAX_NAME_BYTES] = {};
        reader.Read(szName, dwLength);
        // A name of full length has no terminator in the buffer, hence the bounded strnlen. Five
        // bytes holding "abc" and two zeros are stored as "abc". An id that appears twice keeps
        // its first name.
        m_mapName.emplace(dwId, std::string(szName, strnlen(szName, dwLength)));
    }
    return true;
}

// Id 0 means no sound and passes; an id without a name counts as length 0 and passes too. Only a
// name longer than MAX_SOUND_NAME fails, and the callers then abandon the load.
bool CMotionTable::CheckSound(WORD id) const {
    if (id == 0) return true;
    auto it = m_mapName.find(id);
    const size_t nSoundLength = it == m_mapName.end() ? 0 : it->second.size();
    LOG_ASSERT(nSoundLength <= MotionFile::MAX_SOUND_NAME);
    return nSoundLength <= MotionFile::MAX_SOUND_NAME;
}

void CMotionTable::MakeAnimationMgr() {
    // A second Load on the same table reuses the manager. When creation fails it is logged here
    // and loading goes on with frames and sounds but without handles.
    if (m_pAnimationMgr) return;
    m_pAnimationMgr = MakeComponentAs<AnimationMgr>("AnimationMgr");
    LOG_ASSERT(m_pAnimationMgr);
}

DWORD CMotionTable::LoadAnimation(const char* folder, const std::string& file) {
    if (!m_pAnimationMgr) return 0;
    AnimRecord* pRecord = m_pAnimationMgr->Load(folder, file.c_str());
    if (!pRecord) return 0;
    // The handle is copied out first, since the record must not be read after FreeRecord.
    const DWORD dwHandle = pRecord->dwHandle;
    m_pAnimationMgr->FreeRecord(pRecord);  // the tables keep only the handle
    return dwHandle;
}

DWORD CMotionTable::LoadLogged(const char* folder, const std::string& file) {
    const DWORD dwHandle = LoadAnimation(folder, file);
    // Without a manager this stays silent: MakeAnimationMgr has already logged that, and a line
    // for every motion would bury it.
    if (!dwHandle && m_pAnimationMgr) LOG_ASSERT_MSG(NO_ANIMATION);
    return dwHandle;
}

// Walks the layout that character and vehicle files share: version, names, a counted list of sets
// for kind 0 and one for kind 1, an ignored number, then a single uncounted set of kind 2. readSet
// stores each set and returns false to abandon the load; sets stored before that stay in the
// table.
template <class ReadSet>
int CMotionTable::LoadSets(const char* path, const char* noFile, const char* badVersion,
                           std::unique_ptr<AnimRecord>& recordBuffer, ReadSet readSet) {
    FILE* file = Platform::OpenFile(path ? path : "", "rb");
    if (!file) {
        LOG_ASSERT_MSG(noFile);
        return 0;
    }
    CMotionFileReader reader(file);
    MakeAnimationMgr();
    if (!recordBuffer) recordBuffer = std::make_unique<AnimRecord>();
    if (reader.U32() != MotionFile::VERSION) {
        LOG_ASSERT_MSG(badVersion);
        return 0;
    }
    // The names have to be in the map before the first set, as readSet resolves sound and
    // animation ids through it.
    if (!ReadNames(reader)) return 0;
    for (int nKind = 0; nKind < 2; ++nKind) {
        const DWORD dwCount = reader.U32();
        LOG_ASSERT(dwCount <= MotionFile::MAX_SETS);
        // The index passed to readSet addresses arrays with MAX_SETS slots per kind, so this limit
        // keeps it in range: a count of MAX_SETS ends at index MAX_SETS - 1.
        if (dwCount > MotionFile::MAX_SETS) return 0;
        for (DWORD i = 0; i < dwCount && !reader.AtEnd(); ++i)
            if (!readSet(reader, nKind, static_cast<int>(i))) return 0;
    }
    reader.U32();  // ignored
    // A file that has ended by here just lacks the kind 2 set, and the load still counts as
    // successful.
    if (!reader.AtEnd() && !readSet(reader, 2, 0)) return 0;
    return 1;
}

// ---- character

CCharacterState::CCharacterState() = default;

CCharacterState::~CCharacterState() {
    // Slots that were never filled are null, which delete accepts.
    for (MotionSet*& set : m_apSet0) delete set;
    for (MotionSet*& set : m_apSet1) delete set;
    delete m_pSet2;
}

int CCharacterState::Load(const char* path) {
    return LoadSets(path, CHARACTER_NO_FILE, CHARACTER_BAD_VERSION, m_pRecordBuffer,
                    [this](CMotionFileReader& reader, int kind, int index) { return ReadSet(reader, kind, index); });
}

bool CCharacterState::ReadSet(CMotionFileReader& reader, int kind, int index) {
    std::vector<uint8_t> bytes(MotionFile::CHARACTER_SET_SIZE);
    if (reader.Read(bytes.data(), bytes.size()) == 0) return true;  // the file ended before this set
    auto set = std::make_unique<MotionSet>();
    const uint8_t* record = bytes.data();
    // record moves straight through the bytes while block says where each motion lands, so the
    // blocks lie in the file in CHARACTER_BLOCK_ORDER and not necessarily by number.
    for (int block : MotionFile::CHARACTER_BLOCK_ORDER)
        for (int row = 0; row < MotionFile::ROWS; ++row)
            for (int phase = 0; phase < MotionFile::PHASES; ++phase, record += MotionFile::RECORD_SIZE) {
                const MotionFile::Record r = MotionFile::DecodeRecord(record);
                if (!CheckSound(r.wSound)) return false;
                ReadMotion(r, &set->aBlock[block].aRow[row].aPhase[phase]);
            }
    // The test comes after the set has been read, so the file position is right for the next one;
    // the unique_ptr frees the unused set.
    if (kind < 2 && MotionFile::IsDiscardedIndex(index)) return true;  // passed over; the slot stays empty
    MotionSet** slot = kind == 0 ? &m_apSet0[index] : kind == 1 ? &m_apSet1[index] : &m_pSet2;
    // Loading again replaces the set, so pointers obtained earlier from GetMotionSet for this slot
    // end here.
    delete *slot;
    *slot = set.release();
    return true;
}

// Frames and sound are stored even for an absent motion, so dwPresent, not the frame range, tells
// whether it can be played. It is set once the body animation has loaded; a weapon animation that
// fails leaves the motion present with weapon handle 0.
void CCharacterState::ReadMotion(const MotionFile::Record& r, Motion* m) {
    m->dwStartFrame = r.dwStart;
    m->dwEndFrame = r.dwEnd;
    m->wSound = r.wSound;
    if (r.wBody == 0 || r.dwStart == r.dwEnd) return;  // absent, whatever the weapon id says
    m->dwBodyAnimation = LoadLogged(BODY_FOLDER, CharacterAnimationFile(GetFileName(r.wBody)));
    if (!m->dwBodyAnimation) return;
    m->dwPresent = 1;
    if (r.wWeapon == 0) return;
    m->dwWeaponAnimation = LoadLogged(WEAPON_FOLDER, CharacterAnimationFile(GetFileName(r.wWeapon)));
}

MotionSet* CCharacterState::GetMotionSet(int kind, WORD index) {
    if (kind == 2) return m_pSet2;
    if (kind != 0 && kind != 1) return nullptr;
    LOG_ASSERT(index < MotionFile::MAX_SETS);
    if (index >= MotionFile::MAX_SETS) return nullptr;
    return kind == 0 ? m_apSet0[index] : m_apSet1[index];
}

std::unique_ptr<AnimRecord> CCharacterState::GetMotionRecord(int kind, WORD index, int block, int row, int phase) {
    if (block != 0 && block != 1) return nullptr;
    if (row < 0 || row >= MotionFile::ROWS || phase < 0 || phase >= MotionFile::PHASES) return nullptr;
    const MotionSet* set = GetMotionSet(kind, index);
    if (!set) return nullptr;
    const Motion& m = set->aBlock[block].aRow[row].aPhase[phase];
    // Both end frames count: 10 to 24 gives a length of 15. An absent motion also gets a record,
    // with body handle 0.
    return std::make_unique<AnimRecord>(
        AnimRecord{m.dwStartFrame, m.dwEndFrame, m.dwEndFrame - m.dwStartFrame + 1, m.dwBodyAnimation});
}

// ---- monster

CMonsterState::~CMonsterState() {
    // The map holds bare pointers to records owned by the list, so it is emptied before they are
    // freed.
    m_mapMotion.clear();
    m_listMotion.clear();
}

int CMonsterState::Load(const char* path) {
    FILE* file = Platform::OpenFile(path ? path : "", "rb");
    if (!file) return 0;
    CMotionFileReader reader(file);
    MakeAnimationMgr();
    if (reader.U32() != MotionFile::VERSION) {
        LOG_ASSERT_MSG(MONSTER_BAD_VERSION);
        return 0;
    }
    if (!ReadNames(reader)) return 0;
    const int32_t nCount = reader.I32();
    for (int32_t i = 0; i < nCount && !reader.AtEnd(); ++i) {
        uint8_t bytes[MotionFile::MONSTER_RECORD_SIZE];
        // Only a record with no bytes at all ends the list; one cut short is kept with its tail
        // zeroed.
        if (reader.Read(bytes, sizeof bytes) == 0) break;
        const MotionFile::MonsterRecord r = MotionFile::DecodeMonster(bytes);
        auto motion = std::make_unique<MonsterMotion>();
        motion->dwKind = r.dwKind;
        for (int g = 0; g < 2; ++g) {
            motion->aGroup[g].adwValue[0] = r.aGroup[g].adwValue[0];
            motion->aGroup[g].adwValue[1] = r.aGroup[g].adwValue[1];
            for (int n = 0; n < MotionFile::MONSTER_ITEMS; ++n) {
                const MotionFile::MonsterItem& in = r.aGroup[g].aItem[n];
                MonsterMotionItem& item = motion->aGroup[g].aItem[n];
                if (!CheckSound(in.wSound)) return 0;
                item.dwStartFrame = in.dwStart;
                item.dwEndFrame = in.dwEnd;
                item.wSound = in.wSound;
                item.dwPresent = in.dwPresent;
                item.dwAnimation = 0;
                // Skipped before the name lookup, which would log an absent item's unknown id.
                if (!in.dwPresent) continue;
                const DWORD pAction = LoadAnimation(MONSTER_FOLDER, GetFileName(in.wAnimation));
                if (!m_pAnimationMgr) continue;
                LOG_ASSERT(pAction);
                if (!pAction && g == 0) LOG_ASSERT_MSG(NO_MONSTER_ANIMATION);
                // A failed load leaves handle 0 while dwPresent keeps the file's value, so
                // dwPresent alone does not prove there is an animation.
                item.dwAnimation = pAction;
            }
        }
        // Taken before the move empties motion; the record itself stays at this address while the
        // list owns it.
        MonsterMotion* pMotion = motion.get();
        m_listMotion.push_back(std::move(motion));
        m_mapMotion.emplace(pMotion->dwKind, pMotion);  // a kind already listed keeps its first record
    }
    return 1;
}

MonsterMotion* CMonsterState::GetMonsterMotion(DWORD kind) {
    auto it = m_mapMotion.find(kind);
    return it == m_mapMotion.end() ? nullptr : it->second;
}

// ---- vehicle

CVehicleState::~CVehicleState() = default;

int CVehicleState::Load(const char* path) {
    return LoadSets(path, VEHICLE_NO_FILE, VEHICLE_BAD_VERSION, m_pRecordBuffer,
                    [this](CMotionFileReader& reader, int kind, int index) {
                        // All kinds share one array: kind 0 starts at slot 0, kind 1 at MAX_SETS,
                        // and the single kind 2 set is at 2 * MAX_SETS.
                        return ReadSet(reader, &m_aSet[kind * MotionFile::MAX_SETS + index]);
                    });
}

bool CVehicleState::ReadSet(CMotionFileReader& reader, VehicleMotionSet* set) {
    std::vector<uint8_t> bytes(MotionFile::VEHICLE_SET_SIZE);
    // With no bytes left the slot keeps what it had. Otherwise it is cleared and filled in place,
    // so a refused sound name leaves it partly filled, unlike the character table, which stores
    // finished sets.
    if (reader.Read(bytes.data(), bytes.size()) == 0) return true;
    *set = VehicleMotionSet{};
    for (int block = 0; block < MotionFile::VEHICLE_BLOCKS; ++block)
        for (int row = 0; row < MotionFile::ROWS; ++row)
            for (int phase = 0; phase < MotionFile::PHASES; ++phase) {
                // Each record is found by its computed offset, so the continue statements below
                // cannot shift the reading position.
                const MotionFile::Record r =
                    MotionFile::DecodeRecord(&bytes[MotionFile::VehicleRecordOffset(block, row, phase)]);
                if (!CheckSound(r.wSound)) return false;
                Motion& m = set->aBlock[block].aRow[row].aPhase[phase];
                m.dwStartFrame = r.dwStart;
                m.dwEndFrame = r.dwEnd;
                m.wSound = r.wSound;
                if (r.wBody == 0 || r.dwStart == r.dwEnd) continue;
                // Vehicle names are the file names as stored.
                m.dwBodyAnimation = LoadLogged(VEHICLE_FOLDER, GetFileName(r.wBody));
                if (!m.dwBodyAnimation) continue;
                m.dwPresent = 1;
                if (r.wWeapon == 0) continue;
                m.dwWeaponAnimation = LoadLogged(VEHICLE_FOLDER, GetFileName(r.wWeapon));
            }
    return true;
}

// A valid kind and index give a slot even if the file never filled it, so callers must look at
// dwPresent of the motion instead of relying on null.
VehicleMotionSet* CVehicleState::GetMotionSet(int kind, WORD index) {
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
    const Motion& m = set->aBlock[block].aRow[row].aPhase[phase];
    return std::make_unique<AnimRecord>(
        AnimRecord{m.dwStartFrame, m.dwEndFrame, m.dwEndFrame - m.dwStartFrame + 1, m.dwBodyAnimation});
}
