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
IComponent* CreateShadow();
IComponent* CreateBillboard();

}  // namespace graphics3d
