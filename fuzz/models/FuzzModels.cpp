// The model and clip loaders over any bytes: a model that reads is posed (its bind pose and every
// clip that reads from the same bytes), skinned and hit by rays, as the Model component does.
#include <cstdint>
#include <string>
#include <vector>

#include "ModelData.h"
#include "Packages/Graphics/AnimationFile.h"
#include "Packages/Graphics/GltfClip.h"

// assimp itself loses a few bytes on some damaged files (arrays of a scene it gives up on); ours must not.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string reason;
    AnimationData clip{};
    const bool gltfClip = Graphics::LooksLikeGltf(bytes) && Graphics::ReadGltfClip(bytes, &clip, &reason);
    AnimationData ours{};
    const bool oursClip = !gltfClip && AnimationFile::Decode(bytes, &ours);
    graphics3d::ModelData model;
    if (!model.Parse(bytes, &reason)) return 0;
    std::vector<Matrix4> globals, palette;
    const AnimationData* clips[] = {nullptr, gltfClip ? &clip : nullptr, oursClip ? &ours : nullptr};
    for (const AnimationData* c : clips) {
        graphics3d::PoseRequest request;
        request.pClip = c;
        request.fFrame = c ? static_cast<float>(c->dwEndFrame) * 0.5f : 0.0f;
        request.pBlendClip = c;
        request.fBlendWeight = 0.5f;
        model.Pose(request, &globals);
        model.Palette(globals, &palette);
        model.IntersectRay(palette, Vector3(0, -10, 1), Vector3(0, 1, 0));
        if (!globals.empty()) model.NodeFrame(globals, static_cast<int>(globals.size()) - 1);
    }
    model.FindNode("Bip01");
    return 0;
}
