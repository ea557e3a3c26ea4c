// The components of the Graphics3D package.
#pragma once
#include "Common/Component.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

namespace graphics3d {

IComponent* CreateModel();
IComponent* CreateRectangle();
IComponent* CreateLight();
IComponent* CreateAnimation();

// The light the scene applied last; models shade with it (a fixed light when none was applied).
struct AppliedLight {
    const void* owner = nullptr;
    bool directional = false;
    Vector3 position;
    Vector3 direction;
    DWORD ambient = 0;
    DWORD diffuse = 0;
};
const AppliedLight& GetAppliedLight();

}  // namespace graphics3d
