#include "creatures/NpcSound.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/Files.h"
#include "base/ErrLog.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/creatures/NPC.cpp"

namespace {

// "sscanf 오류"
constexpr char SCAN_ERROR[] = "sscanf \xbf\xc0\xb7\xf9";
constexpr char TOKEN_CUT[] = "sound script token cut to 127 bytes";

constexpr char WAVE_TAG[] = "[WAVE]";
constexpr char LIMIT_TAG[] = "[LIMIT]";
constexpr char DISTANCE_TAG[] = "[DISTANCE]";

// The blanks of "%s".
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next blank-separated token from *ppText into szToken (cut to its room and logged); false when
// nothing but blanks is left.
bool NextToken(const char** ppText, char (&szToken)[NPC_SOUND_TOKEN_SIZE]) {
    const char* p = *ppText;
    while (*p && IsBlank(*p)) ++p;
    if (!*p) return false;
    const char* pStart = p;
    while (*p && !IsBlank(*p)) ++p;
    size_t nLength = static_cast<size_t>(p - pStart);
    if (nLength >= NPC_SOUND_TOKEN_SIZE) {
        LOG_ASSERT_MSG(TOKEN_CUT);
        nLength = NPC_SOUND_TOKEN_SIZE - 1;
    }
    std::memcpy(szToken, pStart, nLength);
    szToken[nLength] = '\0';
    *ppText = p;
    return true;
}

// atoi without its overflow: out-of-range values stop at the int's ends; a non-number is 0.
int DecimalValue(const char* szText) {
    const long nValue = std::strtol(szText, nullptr, 10);
    if (nValue < INT_MIN) return INT_MIN;
    if (nValue > INT_MAX) return INT_MAX;
    return static_cast<int>(nValue);
}

class ScriptFile {
public:
    explicit ScriptFile(FILE* pFile) : m_pFile(pFile) {}
    ~ScriptFile() { std::fclose(m_pFile); }
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;
    bool ReadLine(char (&szLine)[NPC_SOUND_LINE_SIZE]) {
        return std::fgets(szLine, static_cast<int>(NPC_SOUND_LINE_SIZE), m_pFile) != nullptr;
    }

private:
    FILE* m_pFile;
};

}  // namespace

BOOL ReadNpcSoundScript(const char* szPath, NpcSoundScript* pScript) {
    if (!pScript) return 0;
    FILE* pFile = szPath ? Platform::OpenFile(szPath, "rt") : nullptr;
    if (!pFile) {
        pScript->szWave[0] = '\0';
        return 0;
    }
    ScriptFile file(pFile);
    char szLine[NPC_SOUND_LINE_SIZE];
    // The value of the last line that had one stands in for a missing one.
    char szValue[NPC_SOUND_TOKEN_SIZE] = {};
    while (file.ReadLine(szLine)) {
        const char* p = szLine;
        char szKey[NPC_SOUND_TOKEN_SIZE];
        if (!NextToken(&p, szKey)) continue;
        const bool bWave = std::strcmp(szKey, WAVE_TAG) == 0;
        const bool bLimit = std::strcmp(szKey, LIMIT_TAG) == 0;
        const bool bDistance = std::strcmp(szKey, DISTANCE_TAG) == 0;
        if (!bWave && !bLimit && !bDistance) continue;
        if (!NextToken(&p, szValue)) LOG_ASSERT_MSG(SCAN_ERROR);
        if (bWave)
            std::memcpy(pScript->szWave, szValue, sizeof szValue);
        else if (bLimit)
            pScript->dwPeriod = static_cast<DWORD>(DecimalValue(szValue));  // a negative period wraps
        else
            pScript->nDistance = DecimalValue(szValue);
    }
    return 1;
}
