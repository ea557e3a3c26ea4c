#include "data/MobInfo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/ErrLog.h"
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

// A decimal integer word as a 32-bit value (as "%d" keeps it); false when the word is not one.
bool ParseInteger(const char* word, long long* out) {
    if (!*word) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(word, &end, 10);
    if (*end != '\0' || errno == ERANGE) return false;
    *out = v;
    return true;
}

bool ReadText(FILE* file, char* out) {
    bool bCut = false;
    if (!ReadWord(file, out, MOB_INFO_FIELD_SIZE, &bCut)) return false;
    if (bCut) LOG_ASSERT_MSG(FIELD_CUT);
    return true;
}

bool ReadInteger(FILE* file, long long* out) {
    // Longer than any 32-bit number: a cut word is no number.
    char word[24];
    bool bCut = false;
    return ReadWord(file, word, sizeof word, &bCut) && !bCut && ParseInteger(word, out);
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
        long long llType = 0, llTime = 0;
        MobInfo info;
        if (!ReadInteger(file, &llType) || !ReadText(file, info.szName) || !ReadText(file, info.szModel) ||
            !ReadText(file, info.szEffect) || !ReadInteger(file, &llTime)) {
            LogDamagedRecord(llAt);
            break;
        }
        if (std::strcmp(info.szEffect, MOB_INFO_NO_EFFECT) == 0) info.szEffect[0] = '\0';
        info.dwEffectTime = static_cast<DWORD>(llTime);
        if (table.emplace(static_cast<WORD>(llType & 0xFFFF), info).second) ++nEntered;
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
