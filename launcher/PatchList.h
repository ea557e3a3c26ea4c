// The update server's version list "patch1.txt": white-space-separated pairs of decimal integers,
// version then the archive's exact size, in the order the patches are applied.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CPatchEntry {
    std::string m_strVersion;  // the token as written; the archive is this followed by ".patch"
    int64_t m_nVersion = 0;
    int64_t m_nSize = 0;
};

enum class PatchListResult {
    Ok,
    NotIntegers,  // a token is not an integer that 64 bits hold, a size is negative, or the sizes
                  // together pass what 64 bits hold (so any sum of them can be taken)
    Unmatched,    // the last version has no size
};

PatchListResult ParsePatchList(const std::string& text, std::vector<CPatchEntry>* entries);
