// The update server's "patch1.txt" through the launcher's version list reader.
#include <string>

#include "launcher/PatchList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<CPatchEntry> entries;
    entries.resize(1);
    const PatchListResult result = ParsePatchList(text, &entries);
    if (result != PatchListResult::Ok) {
        if (!entries.empty()) __builtin_trap();
        return 0;
    }
    // Each entry names its archive by its version token and has a size that is never negative.
    for (const CPatchEntry& e : entries) {
        if (e.m_strVersion.empty() || e.m_strVersion.size() > 127 || e.m_nSize < 0) __builtin_trap();
        if (text.find(e.m_strVersion) == std::string::npos) __builtin_trap();
    }
    // Two tokens an entry, one blank between tokens.
    if (entries.size() * 4 > size + 1) __builtin_trap();
    return 0;
}
