// The animation manager "AnimationMgr": loads animation files by folder and name and hands out the
// records that Model::SetAnimation takes. Animations are shared by every manager of the process: a handle
// is valid on every model whichever manager made it, for as long as the package is loaded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Common/Component.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

// The range of an animation that a model plays.
struct AnimRecord {
    uint32_t dwStartFrame;
    uint32_t dwEndFrame;
    uint32_t dwFrameCount;
    uint32_t dwHandle;  // nonzero; GetAnimation gives its data
};

// One key of a bone's track, in the bone's parent space.
struct AnimKey {
    uint32_t dwFrame;
    Vector3 vPosition;
    Quaternion qRotation;
};

struct AnimTrack {
    std::string strBone;
    std::vector<AnimKey> vecKeys;  // ascending frames
    // The arc from each key's rotation to the next's, made when the manager loads the clip (a track
    // without them has its arcs worked out as it is played).
    std::vector<QuaternionArc> vecArcs;

    void MakeArcs() {
        vecArcs.clear();
        for (size_t i = 1; i < vecKeys.size(); ++i)
            vecArcs.push_back(QuaternionArc::Of(vecKeys[i - 1].qRotation, vecKeys[i].qRotation));
    }
};

// An animation as its file gives it; never changes once loaded.
struct AnimationData {
    std::string strPath;  // the name it was loaded by, "folder/file"
    uint32_t dwStartFrame;
    uint32_t dwEndFrame;
    uint32_t dwFramesPerSecond;  // nonzero
    std::vector<AnimTrack> vecTracks;
};

class AnimationMgr : public IComponent {
public:
    // Loads "folder/file" (letter case ignored, '/' or '\' as separators) and returns a record of the
    // caller's own {start, end, end - start + 1, handle}: no other Load shares it, so the caller may write
    // it. It stays valid until FreeRecord gives it back or the manager ends. Null when the file is
    // missing or not an animation file.
    virtual AnimRecord* Load(const char* folder, const char* file) = 0;
    // Gives back a record of this manager before the manager ends (null and foreign records are ignored).
    virtual void FreeRecord(AnimRecord* record) = 0;
    // The data of a handle from any manager, null for an unknown handle.
    virtual const AnimationData* GetAnimation(DWORD handle) = 0;

    // For tests: records this manager holds, and the Load calls it was given with their results.
    virtual int GetRecordCount() = 0;
    virtual int GetLoadCount() = 0;
    virtual int GetFailedLoadCount() = 0;
};
