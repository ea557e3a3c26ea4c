// The model caches of the NPCs and mercenaries: one "Model" per key, no reference of the cache's own,
// each holder one; the last holder to go erases the entry. Their shadows are their own.
#pragma once
#include <map>
#include <string>

#include "Platform/WinTypes.h"

class Model;
class Shadow;

using ModelCache = std::map<DWORD, Model*>;

struct CachedModelFiles {
    const char* szFolder;
    std::string strStem;       // the files are the stem plus ".mod" and ".ani"
    bool bResetAnimation;      // before the animation loads
    const char* szLoadFailed;  // logged when the model file does not load; null logs nothing
};

// The key's model with one more reference, loaded and entered on a miss (*pbLoaded then true); null when
// it cannot be made or loaded.
Model* TakeCachedModel(ModelCache& cache, DWORD dwKey, const CachedModelFiles& files, bool* pbLoaded);
// Gives the holder's reference back; the last holder erases the entry.
void ReleaseCachedModel(ModelCache& cache, DWORD dwKey, Model** ppModel);
// Logs the text when a field that Init fills is already set.
void AssertUnset(bool bEmpty, const char* szText);
// A new "Shadow" of the type (0 leaves the type alone), started with the option; null when it cannot be
// made or started.
Shadow* MakeOwnShadow(int nType, int nOption);
