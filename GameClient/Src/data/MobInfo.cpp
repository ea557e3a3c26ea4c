#include "data/MobInfo.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/ErrLog.h"
#include "Platform/Files.h"

namespace {

constexpr char FIELD_CUT[] = "MobInfo.dat: a word longer than 31 bytes is cut";

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The next blank-separated word; at most room - 1 bytes are kept, the rest of a longer word is passed over
// (*pCut set). False at the end of the file.
bool ReadWord(FILE* file, char* out, size_t room, bool* pCut) {
    int c = std::fgetc(file);
    while (c != EOF && IsBlank(c)) c = std::fgetc(file);
    if (c == EOF) return false;
    size_t n = 0;
    *pCut = false;
    while (c != EOF && !IsBlank(c)) {
        if (n + 1 < room)
            out[n++] = static_cast<char>(c);
        else
            *pCut = true;
        c = std::fgetc(file);
    }
    out[n] = '\0';
    return true;
}

// A number as "%d" reads it: blanks, an optional sign and the digits that follow; whatever comes after
// the digits is left for the next word ("5ms" gives 5, "ms" is read next). A number past the int range
// is held at its end. False when no digit follows.
bool ReadNumber(FILE* file, int* out) {
    int c = std::fgetc(file);
    while (c != EOF && IsBlank(c)) c = std::fgetc(file);
    const bool bNegative = c == '-';
    if (c == '-' || c == '+') c = std::fgetc(file);
    if (c == EOF || !std::isdigit(c)) {
        if (c != EOF) std::ungetc(c, file);
        return false;
    }
    long long llValue = 0;
    for (; c != EOF && std::isdigit(c); c = std::fgetc(file))
        if (llValue <= INT_MAX) llValue = llValue * 10 + (c - '0');
    if (c != EOF) std::ungetc(c, file);
    if (bNegative) llValue = -llValue;
    *out = static_cast<int>(std::clamp<long long>(llValue, INT_MIN, INT_MAX));
    return true;
}

bool ReadText(FILE* file, char* out) {
    bool bCut = false;
    if (!ReadWord(file, out, MOB_INFO_FIELD_SIZE, &bCut)) return false;
    if (bCut) LOG_ASSERT_MSG(FIELD_CUT);
    return true;
}

// Passes over blanks; false when nothing but blanks is left.
bool MoreThanBlanks(FILE* file) {
    int c = std::fgetc(file);
    while (c != EOF && IsBlank(c)) c = std::fgetc(file);
    return c != EOF && std::ungetc(c, file) != EOF;
}

// The records end at a damaged one: the log names where, as what the table leaves out.
void LogDamagedRecord(long long llAt) {
    char szText[96];
    std::snprintf(szText, sizeof szText,
                  "MobInfo.dat: a damaged record at byte %lld; it and the rest of the file are left out", llAt);
    LOG_ASSERT_MSG(szText);
}

}  // namespace

int ReadMobInfoRecords(FILE* file, MobInfoTable& table) {
    if (!file) return 0;
    int nEntered = 0;
    while (MoreThanBlanks(file)) {
        const long long llAt = std::ftell(file);
        int nType = 0, nTime = 0;
        MobInfo info;
        if (!ReadNumber(file, &nType) || !ReadText(file, info.szName) || !ReadText(file, info.szModel) ||
            !ReadText(file, info.szEffect) || !ReadNumber(file, &nTime)) {
            LogDamagedRecord(llAt);
            break;
        }
        if (std::strcmp(info.szEffect, MOB_INFO_NO_EFFECT) == 0) info.szEffect[0] = '\0';
        info.dwEffectTime = static_cast<DWORD>(nTime);
        if (table.emplace(static_cast<WORD>(static_cast<DWORD>(nType) & 0xFFFF), info).second) ++nEntered;
    }
    return nEntered;
}

MobInfoResult ReadMobInfoFile(const char* path, MobInfoTable& table) {
    FILE* file = Platform::OpenFile(path ? path : "", "rb");
    if (!file) return MOB_INFO_NO_FILE;
    char szHeader[MOB_INFO_MAGIC_SIZE + 1] = {};
    const size_t nRead = std::fread(szHeader, 1, MOB_INFO_MAGIC_SIZE, file);
    if (nRead != MOB_INFO_MAGIC_SIZE || std::memcmp(szHeader, MOB_INFO_MAGIC, MOB_INFO_MAGIC_SIZE) != 0) {
        std::fclose(file);
        return MOB_INFO_BAD_HEADER;
    }
    ReadMobInfoRecords(file, table);
    std::fclose(file);
    return MOB_INFO_READ;
}
