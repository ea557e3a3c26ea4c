/*
 * Names the package's components with their factories and registers both, with UnloadAnimations as
 * the cleanup.
 */
#include "Packages/Graphics/Graphics.h"

namespace {

const ComponentInfo s_aComponents[] = {
    {"AnimationMgr", Graphics::CreateAnimationMgr},
    {"Sprite", Graphics::CreateSprite},
    {nullptr, nullptr},
};

}  // namespace

VD_DEFINE_PACKAGE(s_aComponents, Graphics::UnloadAnimations)
