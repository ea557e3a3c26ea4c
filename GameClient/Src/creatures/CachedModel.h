// What the NPCs and mercenaries share: how their cached models are loaded, their own shadows, and the
// check of the fields their Init fills.
#pragma once
#include <string>

#include "base/ErrLog.h"

class Model;
class Shadow;

// A model of the NPCs' or mercenaries' caches: the stem plus ".mod", then the stem plus ".ani".
// Its lines name the place of the creature that loads it.
struct CachedModelFiles {
    LogPlace place;
    const char* szFolder;
    std::string strStem;
    bool bResetAnimation;      // before the animation loads
    const char* szLoadFailed;  // logged when the model file does not load; null logs nothing

    // Loads the files into the model; false when the model file does not load.
    bool operator()(Model& model) const;
};

// Logs the text when a field that Init fills is already set.
void AssertUnset(const LogPlace& place, bool bEmpty, const char* szText);
// A new "Shadow" of the type (0 leaves the type alone), started with the option; null when it cannot be
// made or started.
Shadow* MakeOwnShadow(const LogPlace& place, int nType, int nOption);
