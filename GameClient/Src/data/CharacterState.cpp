/*
 * Fills the character motion table and answers lookups in it. Load passes ReadSet to the shared
 * LoadSets, which calls it for every set in the file; ReadSet decodes the records and ReadMotion
 * turns the name ids of each one into animation handles. Sets are allocated one by one and owned
 * by the slots, so a slot can be null and GetMotionSet and GetMotionRecord pass that on to the
 * caller.
 */
#include "data/CharacterState.h"

#include <vector>

#include "base/ErrLog.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/data/ActionMgr.h"

CCharacterState* g_pCharacterState = nullptr;

namespace {

// "Character Motion Data :  파일이 없습니다"
constexpr char CHARACTER_NO_FILE[] = "Character Motion Data :  \xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9";
// "Character Motion Data : 버전이 맞지 않습니다."
constexpr char CHARACTER_BAD_VERSION[] =
    "Character Motion Data : \xb9\xf6\xc0\xfc\xc0\xcc \xb8\xc2\xc1\xf6 \xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9.";

constexpr char BODY_FOLDER[] = "Body/Animation";
constexpr char WEAPON_FOLDER[] = "Body/Weapon";

// A name that ends in "ani" is the file name; any other gets ".ani".
std::string CharacterAnimationFile(const char* name) {
    std::string file = name;
    // The size is tested first, as the subtraction would wrap for names under three bytes.
    if (file.size() < 3 || file.compare(file.size() - 3, 3, "ani") != 0) file += ".ani";
    return file;
}

}  // namespace

CCharacterState::CCharacterState() = default;

CCharacterState::~CCharacterState() {
    for (MotionSet*& set : m_apSet0) delete set;
    for (MotionSet*& set : m_apSet1) delete set;
    delete m_pSet2;
}

int CCharacterState::Load(const char* path) {
    const LoadResult result = LoadSets(path, m_pRecordBuffer, [this](CMotionFileReader& reader, int kind, int index) {
        return ReadSet(reader, kind, index);
    });
    // The shared loader only reports its result, so the messages naming this table are logged
    // here. Any other failure returns 0 without a message from this method.
    if (result == NO_FILE) LOG_ASSERT_MSG(CHARACTER_NO_FILE);
    if (result == BAD_VERSION) LOG_ASSERT_MSG(CHARACTER_BAD_VERSION);
    return result == LOADED ? 1 : 0;
}

bool CCharacterState::ReadSet(CMotionFileReader& reader, int kind, int index) {
    std::vector<uint8_t> bytes(MotionFile::CHARACTER_SET_SIZE);
    if (reader.Read(bytes.data(), bytes.size()) == 0) return true;  // the file ended before this set
    auto set = std::make_unique<MotionSet>();
    // One pointer runs through all records in file order, so every pass must advance it, whichever
    // block the motion goes to.
    const uint8_t* record = bytes.data();
    for (int block : MotionFile::CHARACTER_BLOCK_ORDER)
        for (int row = 0; row < MotionFile::ROWS; ++row)
            for (int phase = 0; phase < MotionFile::PHASES; ++phase, record += MotionFile::RECORD_SIZE) {
                const MotionFile::Record r = MotionFile::DecodeRecord(record);
                // Returning here frees the unfinished set and leaves the slot as it was; sets
                // stored earlier remain.
                if (!CheckSound(r.wSound)) return false;
                ReadMotion(r, &set->aBlock[block].aRow[row].aPhase[phase]);
            }
    if (kind < 2 && MotionFile::IsDiscardedIndex(index)) return true;  // passed over; the slot stays empty
    // Kind 2 has a single slot and ignores the index. A set already in the slot is deleted, which
    // ends pointers handed out for it.
    MotionSet** slot = kind == 0 ? &m_apSet0[index] : kind == 1 ? &m_apSet1[index] : &m_pSet2;
    delete *slot;
    *slot = set.release();
    return true;
}

void CCharacterState::ReadMotion(const MotionFile::Record& r, Motion* m) {
    m->dwStartFrame = r.dwStart;
    m->dwEndFrame = r.dwEnd;
    m->wSound = r.wSound;
    if (r.wBody == 0 || r.dwStart == r.dwEnd) return;  // absent, whatever the weapon id says
    m->dwBodyAnimation = LoadLogged(BODY_FOLDER, CharacterAnimationFile(GetFileName(r.wBody)));
    if (!m->dwBodyAnimation) return;
    // Set only with a body handle at hand; a weapon that fails to load below does not undo it.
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
    // Also null for a slot that the file left empty or that was passed over.
    const MotionSet* set = GetMotionSet(kind, index);
    if (!set) return nullptr;
    return MakeMotionRecord(set->aBlock[block].aRow[row].aPhase[phase]);
}
