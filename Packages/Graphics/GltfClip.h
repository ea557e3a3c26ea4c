// Animation clips in glTF 2.0 binary content (".ani"): the first animation of the file, its node
// translations and rotations as tracks named by their nodes, keyed at the models' frame rate.
#pragma once
#include <string>
#include "Common/Interface/AnimationMgr.h"

namespace Graphics {

// True for bytes that claim to be glTF binary content.
bool LooksLikeGltf(const std::string& bytes);
// false (with the reason) when the bytes hold no usable animation.
bool ReadGltfClip(const std::string& bytes, AnimationData* out, std::string* reason);

}  // namespace Graphics
