// The graphics package: "AnimationMgr" and "Sprite".
#pragma once
#include "Common/Interface/AnimationMgr.h"
#include "Common/Interface/Sprite.h"

namespace Graphics {

IComponent* CreateAnimationMgr();
IComponent* CreateSprite();
// The animation of a handle from any manager, null when unknown.
const AnimationData* FindAnimation(DWORD handle);
// Drops every animation; the package is about to unload.
void UnloadAnimations();

}  // namespace Graphics
