// The animation component "Animation": one animation file held for the producer models of the
// selection stage. Its handle goes into the action records that Model::SetAnimation takes, where an
// AnimationMgr handle would, so every model can play it.
#pragma once
#include "Common/Component.h"
#include "Platform/WinTypes.h"

class Animation : public IComponent {
public:
    // Loads "folder/name.ani" (letter case ignored). 0 when the file is missing or not an animation.
    virtual BOOL Load(const char* path) = 0;
    // The animation's handle, valid on every model while the component lives; 0 before a Load.
    virtual DWORD GetHandle() = 0;
    // The frames the file covers (0 before a Load).
    virtual DWORD GetStartFrame() = 0;
    virtual DWORD GetEndFrame() = 0;
};
