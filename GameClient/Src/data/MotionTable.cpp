/*
 * Reads the part of the motion files that several tables have in common, and keeps the id-to-name
 * map and the animation manager they use. LoadSets drives a load: it opens the file, checks the
 * version, fills the names and then hands each set to the caller's callback, which can resolve ids
 * through GetFileName and load through LoadLogged. Names must come before the sets, since records
 * hold only name ids. A short read is sticky in the reader, so the loops stop at the end of a
 * truncated file.
 */
#include "data/MotionTable.h"

#include "base/ErrLog.h"
#include "Platform/Files.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/data/ActionMgr.h"

namespace {

// "원하는 파일 이름이 없습니다."
constexpr char NO_FILE_NAME[] = "\xbf\xf8\xc7\xcf\xb4\xc2 \xc6\xc4\xc0\xcf \xc0\xcc\xb8\xa7\xc0\xcc \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";
// "Animation 파일을 읽어 올수 없습니다."
constexpr char NO_ANIMATION[] = "Animation \xc6\xc4\xc0\xcf\xc0\xbb \xc0\xd0\xbe\xee \xbf\xc3\xbc\xf6 \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";

}  // namespace

std::unique_ptr<AnimRecord> MakeMotionRecord(const Motion& m) {
    // Both end frames count: 10 to 24 gives 15 frames. A default motion, 1 to 0, gives 0, as the
    // unsigned arithmetic wraps back.
    return std::make_unique<AnimRecord>(
        AnimRecord{m.dwStartFrame, m.dwEndFrame, m.dwEndFrame - m.dwStartFrame + 1, m.dwBodyAnimation});
}

// ---- the file reader

CMotionFileReader::~CMotionFileReader() {
    if (m_pFile) std::fclose(m_pFile);
}

size_t CMotionFileReader::Read(void* out, size_t n) {
    size_t got = m_bEnd ? 0 : std::fread(out, 1, n, m_pFile);
    if (got < n) {
        m_bEnd = true;
        // U32 decodes its buffer without checking the count, so the missing tail must not stay
        // uninitialized.
        std::memset(static_cast<uint8_t*>(out) + got, 0, n - got);
    }
    return got;
}

uint32_t CMotionFileReader::U32() {
    uint8_t bytes[4];
    Read(bytes, sizeof bytes);
    return MotionFile::GetU32(bytes);
}

// ---- the shared name table

const char* CMotionTable::GetFileName(WORD id) const {
    auto it = m_mapName.find(id);
    if (it == m_mapName.end()) {
        LOG_ASSERT_MSG(NO_FILE_NAME);
        return "";
    }
    return it->second.c_str();
}

bool CMotionTable::ReadNames(CMotionFileReader& reader) {
    const int32_t nCount = reader.I32();
    for (int32_t i = 0; i < nCount && !reader.AtEnd(); ++i) {
        uint8_t header[8];
        if (reader.Read(header, sizeof header) < sizeof header) break;
        const DWORD dwId = MotionFile::GetU32(header);
        const DWORD dwLength = MotionFile::GetU32(header + 4);
        LOG_ASSERT(dwLength <= MotionFile::MAX_NAME_BYTES);
        // szName has exactly this many bytes, so a longer length would overrun it.
        if (dwLength > MotionFile::MAX_NAME_BYTES) return false;
        char szName[MotionFile::MAX_NAME_BYTES] = {};
        reader.Read(szName, dwLength);
        // The stored length may run past the terminator or, at 80 bytes, lack one, so strnlen
        // bounds the name. emplace keeps the first name of a repeated id.
        m_mapName.emplace(dwId, std::string(szName, strnlen(szName, dwLength)));
    }
    return true;
}

bool CMotionTable::CheckSound(WORD id) const {
    if (id == 0) return true;
    auto it = m_mapName.find(id);
    // An unknown id counts as length 0 and passes.
    const size_t nSoundLength = it == m_mapName.end() ? 0 : it->second.size();
    LOG_ASSERT(nSoundLength <= MotionFile::MAX_SOUND_NAME);
    return nSoundLength <= MotionFile::MAX_SOUND_NAME;
}

void CMotionTable::MakeAnimationMgr() {
    if (m_pAnimationMgr) return;
    m_pAnimationMgr.Reset(MakeComponentAs<AnimationMgr>("AnimationMgr"));
    LOG_ASSERT(m_pAnimationMgr);
}

DWORD CMotionTable::LoadAnimation(const char* folder, const std::string& file) {
    if (!m_pAnimationMgr) return 0;
    AnimRecord* pRecord = m_pAnimationMgr->Load(folder, file.c_str());
    if (!pRecord) return 0;
    const DWORD dwHandle = pRecord->dwHandle;
    m_pAnimationMgr->FreeRecord(pRecord);  // the tables keep only the handle
    return dwHandle;
}

DWORD CMotionTable::LoadLogged(const char* folder, const std::string& file) {
    const DWORD dwHandle = LoadAnimation(folder, file);
    if (!dwHandle && m_pAnimationMgr) LOG_ASSERT_MSG(NO_ANIMATION);
    return dwHandle;
}

CMotionTable::LoadResult CMotionTable::LoadSets(const char* path, std::unique_ptr<AnimRecord>& recordBuffer,
                                                const SetReader& readSet) {
    FILE* file = Platform::OpenFile(path ? path : "", "rb");
    if (!file) return NO_FILE;
    // From here the reader owns the file and closes it on every return path.
    CMotionFileReader reader(file);
    MakeAnimationMgr();
    if (!recordBuffer) recordBuffer = std::make_unique<AnimRecord>();
    if (reader.U32() != MotionFile::VERSION) return BAD_VERSION;
    if (!ReadNames(reader)) return BAD_DATA;
    for (int nKind = 0; nKind < 2; ++nKind) {
        const DWORD dwCount = reader.U32();
        LOG_ASSERT(dwCount <= MotionFile::MAX_SETS);
        if (dwCount > MotionFile::MAX_SETS) return BAD_DATA;
        for (DWORD i = 0; i < dwCount && !reader.AtEnd(); ++i)
            if (!readSet(reader, nKind, static_cast<int>(i))) return BAD_DATA;
    }
    reader.U32();  // ignored
    // AtEnd turns true only after a short read, so a file ending right after the ignored value
    // still gets this call, with nothing left to read.
    if (!reader.AtEnd() && !readSet(reader, 2, 0)) return BAD_DATA;
    return LOADED;
}
