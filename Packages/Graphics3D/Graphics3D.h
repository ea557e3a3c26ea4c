// The components of the Graphics3D package.
#pragma once
#include "Common/Component.h"

namespace graphics3d {

IComponent* CreateModel();
IComponent* CreateRectangle();

}  // namespace graphics3d
