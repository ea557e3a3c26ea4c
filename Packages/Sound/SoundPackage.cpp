// The sound package: "SoundMgr", "SoundObject2D", "SoundObject3D" and "MediaPlayer".
#include "Packages/Sound/SoundMgrImpl.h"
#include "Packages/Sound/SoundObjects.h"
#include "Packages/Sound/SoundShared.h"

// Yields null when memory runs out, instead of throwing.
IComponent* CreateSoundMgr() { return new (std::nothrow) CSoundMgr; }

namespace {

// The null pair marks the end of the table, so new components go above it.
const ComponentInfo s_aComponents[] = {
    {"SoundMgr", CreateSoundMgr},
    {"SoundObject2D", CreateSoundObject2D},
    {"SoundObject3D", CreateSoundObject3D},
    {"MediaPlayer", CreateMediaPlayer},
    {nullptr, nullptr},
};

}  // namespace

VD_DEFINE_PACKAGE(s_aComponents, SoundShared::Unload)
