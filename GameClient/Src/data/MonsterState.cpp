/*
 * Reads the monster motion file into records and finds them by monster kind. Load checks the
 * version, reads the names, then gives each block of bytes to ReadMotion, which fills both groups
 * and loads the animations. The list owns the records and the map points into it, so a record must
 * stay in the list as long as the map can return it.
 */
#include "data/MonsterState.h"

#include "base/ErrLog.h"
#include "Platform/Files.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/data/ActionMgr.h"

CMonsterState* g_pMonsterState = nullptr;

namespace {

// "Monster Motion Data : 버전이 맞지 않습니다."
constexpr char MONSTER_BAD_VERSION[] =
    "Monster Motion Data : \xb9\xf6\xc0\xfc\xc0\xcc \xb8\xc2\xc1\xf6 \xbe\xca\xbd\xc0\xb4\xcf\xb4\xd9.";
// "파일이 없다냥"
constexpr char NO_MONSTER_ANIMATION[] = "\xc6\xc4\xc0\xcf\xc0\xcc \xbe\xf8\xb4\xd9\xb3\xc9";

constexpr char MONSTER_FOLDER[] = "Monster/Animation";

}  // namespace

CMonsterState::~CMonsterState() {
    m_mapMotion.clear();
    m_listMotion.clear();
}

int CMonsterState::Load(const char* path) {
    FILE* file = Platform::OpenFile(path ? path : "", "rb");
    // Unlike a wrong version, a file that does not open is not logged here.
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
        if (reader.Read(bytes, sizeof bytes) == 0) break;
        auto motion = std::make_unique<MonsterMotion>();
        // A sound name over the limit drops this record and ends the load with 0; records entered
        // before it stay available.
        if (!ReadMotion(bytes, motion.get())) return 0;
        // The bare pointer is needed because the move leaves motion empty. A repeated kind is
        // still stored in the list, but the map does not lead to it.
        MonsterMotion* pMotion = motion.get();
        m_listMotion.push_back(std::move(motion));
        m_mapMotion.emplace(pMotion->dwKind, pMotion);  // a kind already listed keeps its first record
    }
    return 1;
}

bool CMonsterState::ReadMotion(const uint8_t* bytes, MonsterMotion* motion) {
    const MotionFile::MonsterRecord r = MotionFile::DecodeMonster(bytes);
    motion->dwKind = r.dwKind;
    for (int g = 0; g < 2; ++g) {
        motion->aGroup[g].adwValue[0] = r.aGroup[g].adwValue[0];
        motion->aGroup[g].adwValue[1] = r.aGroup[g].adwValue[1];
        for (int n = 0; n < MotionFile::MONSTER_ITEMS; ++n) {
            const MotionFile::MonsterItem& in = r.aGroup[g].aItem[n];
            MonsterMotionItem& item = motion->aGroup[g].aItem[n];
            if (!CheckSound(in.wSound)) return false;
            item.dwStartFrame = in.dwStart;
            item.dwEndFrame = in.dwEnd;
            item.wSound = in.wSound;
            item.dwPresent = in.dwPresent;
            item.dwAnimation = 0;
            if (!in.dwPresent) continue;
            const DWORD pAction = LoadAnimation(MONSTER_FOLDER, GetFileName(in.wAnimation));
            // Without a manager no handle can exist, so the checks below would only log every item
            // again.
            if (!m_pAnimationMgr) continue;
            LOG_ASSERT(pAction);
            if (!pAction && g == 0) LOG_ASSERT_MSG(NO_MONSTER_ANIMATION);
            // May be 0 after a failed load even though dwPresent is set, so the handle needs its
            // own test.
            item.dwAnimation = pAction;
        }
    }
    return true;
}

MonsterMotion* CMonsterState::GetMonsterMotion(DWORD kind) {
    auto it = m_mapMotion.find(kind);
    return it == m_mapMotion.end() ? nullptr : it->second;
}
