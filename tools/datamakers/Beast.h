// The four-legged beast of the installation's monsters: a small skeleton of "Bip01" bones (the monster
// animations move its root "Bip01"), and boxes on its bones in one flat colour, scaled by the beast's size.
// Game space: z up, the front +y; written to glTF through GltfWriter.h.
#pragma once
#include <string>
#include <vector>

#include "GltfWriter.h"

namespace beast {

struct Bone {
    const char* name;
    int parent;
    gltf::Vec3 at;  // where the bone starts in the bind pose at size 1 (game space, the origin on the ground)
};

// Parents before their children.
inline const std::vector<Bone>& Bones() {
    static const std::vector<Bone> bones = {
        {"Bip01", -1, {0, 0, 0.55f}},
        {"Bip01 Spine", 0, {0, 0.25f, 0.6f}},
        {"Bip01 Head", 1, {0, 0.45f, 0.7f}},
        {"Bip01 Tail", 0, {0, -0.35f, 0.6f}},
        {"Bip01 L Thigh", 0, {-0.12f, -0.25f, 0.5f}},
        {"Bip01 R Thigh", 0, {0.12f, -0.25f, 0.5f}},
        {"Bip01 L UpperArm", 1, {-0.12f, 0.25f, 0.5f}},
        {"Bip01 R UpperArm", 1, {0.12f, 0.25f, 0.5f}},
    };
    return bones;
}

struct Piece {
    int bone;
    gltf::Vec3 lo, hi;  // game space, bind pose, size 1
};

inline std::vector<Piece> Pieces() {
    return {
        {0, {-0.15f, -0.4f, 0.4f}, {0.15f, 0.3f, 0.7f}},     // body
        {2, {-0.1f, 0.3f, 0.55f}, {0.1f, 0.65f, 0.8f}},      // head and snout
        {2, {-0.09f, 0.38f, 0.8f}, {-0.03f, 0.45f, 0.9f}},   // ears
        {2, {0.03f, 0.38f, 0.8f}, {0.09f, 0.45f, 0.9f}},
        {3, {-0.03f, -0.7f, 0.55f}, {0.03f, -0.4f, 0.62f}},  // tail
        {4, {-0.16f, -0.32f, 0.0f}, {-0.08f, -0.22f, 0.45f}},
        {5, {0.08f, -0.32f, 0.0f}, {0.16f, -0.22f, 0.45f}},
        {6, {-0.16f, 0.18f, 0.0f}, {-0.08f, 0.28f, 0.45f}},
        {7, {0.08f, 0.18f, 0.0f}, {0.16f, 0.28f, 0.45f}},
    };
}

inline gltf::Vec3 Scaled(const gltf::Vec3& v, float size) { return {v.x * size, v.y * size, v.z * size}; }

// The beast's model at a size (1 is a wolf) in a colour (RGBA, 0 to 1).
inline gltf::Document Model(float size, const float colour[4]) {
    gltf::Document doc;
    for (const Bone& b : Bones()) {
        gltf::Vec3 local = Scaled(b.at, size);
        if (b.parent >= 0) {
            const gltf::Vec3 p = Scaled(Bones()[b.parent].at, size);
            local = {local.x - p.x, local.y - p.y, local.z - p.z};
        }
        doc.AddNode(b.name, b.parent, gltf::FromGame(local));
    }
    for (size_t i = 0; i < Bones().size(); ++i) doc.skinJoints.push_back(static_cast<int>(i));
    gltf::Mesh mesh;
    mesh.skinned = true;
    for (int c = 0; c < 4; ++c) mesh.colour[c] = colour[c];
    for (const Piece& p : Pieces())
        gltf::AddGameBox(&mesh, Scaled(p.lo, size), Scaled(p.hi, size), static_cast<uint8_t>(p.bone));
    doc.meshes.push_back(mesh);
    doc.nodes[doc.AddNode("beast", -1)].mesh = 0;
    return doc;
}

}  // namespace beast
