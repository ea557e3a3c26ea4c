/*
 * Parses a text file of skill blocks into a map from skill name to effect, weapon values and two
 * animation records, and answers lookups on it. Init makes the animation manager and then calls
 * Read, which passes its one line reader on to ReadBlock, so parsing resumes where the block
 * stopped. The table owns its SkillInfo entries and their animation records; Use and Find lend out
 * pointers that end with Clear. Clear must run while the manager still works, because the
 * destructor frees only the entries.
 */
#include "data/Skill.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Common/Interface/AnimationMgr.h"
#include "base/ErrLog.h"
#include "Platform/Files.h"

CSkill g_Skill;

namespace {

// "sscanf 오류"
constexpr char SCAN_ERROR[] = "sscanf \xbf\xc0\xb7\xf9";
// "잘못된 스킬 데이타 입니다."
constexpr char BAD_SKILL[] = "\xc0\xdf\xb8\xf8\xb5\xc8 \xbd\xba\xc5\xb3 \xb5\xa5\xc0\xcc\xc5\xb8 \xc0\xd4\xb4\xcf\xb4\xd9.";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The n-th blank-separated word of the line (0 first), cut to room bytes; false when the line has none.
bool Word(const std::string& line, int n, size_t room, std::string* out) {
    size_t pos = 0;
    for (int i = 0;; ++i) {
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        // Trailing blanks, the line break included, do not make a word.
        if (pos == line.size()) return false;
        const size_t start = pos;
        while (pos < line.size() && !IsBlank(line[pos])) ++pos;
        // For "[WEAPON] 12" and n = 1, the first pass skips the keyword and the second starts at
        // offset 9 and yields "12".
        if (i < n) continue;
        const size_t nWordLength = pos - start;
        LOG_ASSERT(nWordLength <= room);
        out->assign(line, start, nWordLength <= room ? nWordLength : room);
        return true;
    }
}

// "%d" of the line's second word: optional sign and decimal digits, as far as they go.
bool Integer(const std::string& line, int* out) {
    std::string word;
    if (!Word(line, 1, SkillFile::MAX_LINE, &word)) return false;
    size_t pos = 0;
    bool negative = false;
    if (word[pos] == '+' || word[pos] == '-') negative = word[pos++] == '-';
    if (pos == word.size() || word[pos] < '0' || word[pos] > '9') return false;
    long long value = 0;
    // Digits stop being added once the value passes INT_MAX, so the long long cannot overflow:
    // 99999999999 stops at 9999999999 and is clamped to 2147483647 below. "12abc" gives 12.
    for (; pos < word.size() && word[pos] >= '0' && word[pos] <= '9'; ++pos)
        if (value <= INT_MAX) value = value * 10 + (word[pos] - '0');
    if (negative) value = -value;
    *out = static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
    return true;
}

}  // namespace

// Lines of at most 255 characters; the rest of a longer line is dropped.
class CSkillLineReader {
public:
    explicit CSkillLineReader(FILE* file) : m_pFile(file) {}
    ~CSkillLineReader() { std::fclose(m_pFile); }
    CSkillLineReader(const CSkillLineReader&) = delete;
    CSkillLineReader& operator=(const CSkillLineReader&) = delete;

    // The line break stays in the line and counts toward the limit, so a blank line is still
    // nonempty here and false means the end of the file.
    bool Next(std::string* line) {
        line->clear();
        bool bCut = false;
        int c;
        while ((c = std::fgetc(m_pFile)) != EOF) {
            if (line->size() < SkillFile::MAX_LINE)
                line->push_back(static_cast<char>(c));
            else
                bCut = true;
            if (c == '\n') break;
        }
        LOG_ASSERT(!bCut);
        return !line->empty() || bCut;
    }

private:
    FILE* m_pFile;
};

// The animation records are left alone, since freeing them would need a call to the manager.
CSkill::~CSkill() {
    for (auto& [name, info] : m_mapSkill) delete info;
    m_mapSkill.clear();
    // Not given back: this runs after the packages are gone (Clear gives it back while they are there).
    m_pAnimationMgr.Detach();
}

bool CSkill::Init(IComponent* pWorld) {
    LOG_ASSERT(pWorld);
    m_pWorld = pWorld;
    // Needed before Read, because LoadAction returns null without a manager. After Clear a new one
    // is made here.
    if (!m_pAnimationMgr) m_pAnimationMgr.Reset(MakeComponentAs<AnimationMgr>("AnimationMgr"));
    return Read(SkillFile::FILE_NAME);
}

bool CSkill::Read(const char* path) {
    FILE* file = Platform::OpenFile(path, "rb");
    if (!file) return false;
    CSkillLineReader reader(file);
    std::string line, word;
    while (reader.Next(&line)) {
        if (!Word(line, 0, SkillFile::MAX_KEYWORD, &word)) continue;
        if (word == SkillFile::BEGIN)
            ReadBlock(reader);
        else if (word == SkillFile::END || word == SkillFile::END_UPPER)
            break;
    }
    return true;
}

void CSkill::ReadBlock(CSkillLineReader& reader) {
    auto deleter = [this](SkillInfo* info) { Delete(info); };
    // The deleter goes through Delete, so a block rejected or dropped as a duplicate below gives
    // its animation records back too.
    std::unique_ptr<SkillInfo, decltype(deleter)> info(new SkillInfo, deleter);
    std::string strName, line, word, value;
    int nCounted = 0;
    bool bClosed = false;
    while (reader.Next(&line)) {
        if (!Word(line, 0, SkillFile::MAX_KEYWORD, &word)) continue;
        if (word == SkillFile::CLOSE) {
            bClosed = true;
            break;
        }
        if (word == SkillFile::WEAPON) {
            // Counted even when the number does not scan; repeated lines count as well.
            ++nCounted;
            int nWeapon = 0;
            if (Integer(line, &nWeapon))
                info->listWeapon.push_back(nWeapon);
            else
                LOG_ASSERT_MSG(SCAN_ERROR);
            continue;
        }
        const bool bName = word == SkillFile::NAME, bEffect = word == SkillFile::EFFECT;
        const bool bMale = word == SkillFile::MALE_ACTION, bFemale = word == SkillFile::FEMALE_ACTION;
        if (!bName && !bEffect && !bMale && !bFemale) continue;
        ++nCounted;
        if (!Word(line, 1, bName || bEffect ? SkillFile::MAX_NAME : SkillFile::MAX_ACTION, &value)) {
            LOG_ASSERT_MSG(SCAN_ERROR);
            continue;
        }
        if (bName) {
            strName = value;
        } else if (bEffect) {
            // Word cut the value to MAX_NAME, 31 bytes, so with its terminator it fits the 32
            // bytes of szEffect.
            std::memcpy(info->szEffect, value.c_str(), value.size() + 1);
        } else {
            AnimRecord*& action = bMale ? info->pMaleAction : info->pFemaleAction;
            // A repeated action line replaces the record, so the earlier one is freed first.
            if (action && m_pAnimationMgr) m_pAnimationMgr->FreeRecord(action);
            action = LoadAction(value);
        }
    }
    // Name, weapon, effect and both actions make 5, and the closing line makes 6, which passes;
    // with one of them missing, 5 is rejected. Only the number of lines is checked, so a second
    // weapon line makes up for a missing effect.
    if (nCounted + (bClosed ? 1 : 0) <= SkillFile::MIN_LINES) {
        LOG_ASSERT_MSG(BAD_SKILL);
        return;
    }
    // Checked before release(), since an entry that emplace refused would have no owner left.
    if (m_mapSkill.count(strName)) return;  // the first block of a name wins
    m_mapSkill.emplace(strName, info.release());
}

AnimRecord* CSkill::LoadAction(const std::string& file) {
    if (!m_pAnimationMgr) return nullptr;
    AnimRecord* pRecord = m_pAnimationMgr->Load(SkillFile::ACTION_FOLDER, file.c_str());
    if (pRecord) pRecord->dwStartFrame = 1;
    return pRecord;
}

void CSkill::Delete(SkillInfo* info) {
    if (!info) return;
    if (m_pAnimationMgr) {
        m_pAnimationMgr->FreeRecord(info->pMaleAction);
        m_pAnimationMgr->FreeRecord(info->pFemaleAction);
    }
    delete info;
}

void CSkill::Clear() {
    // Must come before the Reset below, because Delete frees the animation records through the
    // manager.
    for (auto& [name, info] : m_mapSkill) Delete(info);
    m_mapSkill.clear();
    m_pAnimationMgr.Reset();
}

AnimRecord* CSkill::Use(ICreature* pAttacker, ICreature* pTarget, const char* szSkill, int nFemale) {
    LOG_ASSERT(pAttacker);
    LOG_ASSERT(pTarget);
    if (!pAttacker || !pTarget || m_mapSkill.empty()) return nullptr;
    auto it = m_mapSkill.find(szSkill ? szSkill : "");
    if (it == m_mapSkill.end() || !it->second) return nullptr;
    // The effect is optional: without a world or a player the animation is still returned.
    if (m_pWorld && m_pfnPlayEffect) m_pfnPlayEffect(m_pWorld, it->second->szEffect, pAttacker, pTarget);
    return nFemale ? it->second->pFemaleAction : it->second->pMaleAction;
}

bool CSkill::HasWeapon(const char* szSkill, int nWeapon) const {
    const SkillInfo* info = Find(szSkill);
    if (!info) return false;
    for (int n : info->listWeapon)
        if (n == nWeapon) return true;
    return false;
}

const SkillInfo* CSkill::Find(const char* szSkill) const {
    // A null name is looked up as an empty one, as a std::string must not be built from null.
    auto it = m_mapSkill.find(szSkill ? szSkill : "");
    return it == m_mapSkill.end() ? nullptr : it->second;
}
