// Writes the model fuzzer's seeds: a skinned figure with a picture, its clip, a plain box
// and a clip file of our own layout.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "GltfWriter.h"

namespace {

// Builds three glTF documents and one hand-packed clip in memory, then saves them into the folder
// given as the only argument. The figure and its clip both start from Skeleton, so a node number
// means the same bone in both. Empty bytes count as a failed save, and the exit status is then 1;
// wrong usage gives 2.
bool Save(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && static_cast<bool>(out);
}

// Bip01 must stay node 0 and the arm node 1: skinJoints and the channels' node fields in main use
// these numbers.
gltf::Document Skeleton() {
    gltf::Document doc;
    const int root = doc.AddNode("Bip01", -1);
    doc.AddNode("Bip01 R UpperArm", root, gltf::FromGame(gltf::Vec3{0.5f, 0, 1.5f}));
    return doc;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    gltf::Document figure = Skeleton();
    figure.skinJoints = {0, 1};
    gltf::Mesh body, arm;
    body.skinned = arm.skinned = true;
    body.picture = 0;
    gltf::AddGameBox(&body, {-0.3f, -0.2f, 0}, {0.3f, 0.2f, 1.6f}, 0);
    gltf::AddGameBox(&arm, {0.4f, -0.1f, 0.5f}, {0.6f, 0.1f, 1.5f}, 1);
    figure.meshes = {body, arm};
    figure.pictures.push_back(gltf::Picture{2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}});
    // Added after the skeleton, so the mesh nodes follow the joints and do not shift their
    // numbers.
    figure.nodes[figure.AddNode("Figure", -1)].mesh = 0;
    figure.nodes[figure.AddNode("Arm", -1)].mesh = 1;

    gltf::Document clip = Skeleton();
    gltf::Channel turn;
    turn.node = 1;
    turn.rotation = true;
    turn.times = {0, 0.5f, 1};
    turn.rotations = {gltf::Quat{}, gltf::AxisAngle({0, 0, 1}, 0.8f), gltf::AxisAngle({0, 0, 1}, 1.6f)};
    gltf::Channel move;
    move.node = 0;
    move.times = {0, 1};
    move.translations = {gltf::Vec3{}, gltf::Vec3{0, 0.2f, 0}};
    clip.animations.push_back(gltf::Animation{"walk", {turn, move}});

    gltf::Document box;
    gltf::Mesh plain;
    gltf::AddGameBox(&plain, {-1, -1, 0}, {1, 1, 2});
    box.meshes.push_back(plain);
    box.nodes[box.AddNode("Box", -1)].mesh = 0;

    // "VDAN" 1, a header of 24 bytes, frames 0 to 1 at 30 per second, one track "Bip01" of one key.
    std::string ours("VDAN\x01\x00\x18\x00", 8);
    // Lowest byte first: 30 goes out as 1E 00 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) ours.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // These 16 bytes bring the 8 above to the 24 that the header states as its size.
    u32(0), u32(1), u32(30), u32(1);
    // The name's length, then the name. The literal is split because \x would also take the B of
    // Bip01 as a hex digit.
    ours += "\x05" "Bip01";
    u32(1), u32(0);
    // Each float goes out as its raw bits, so 1.0f becomes 00 00 80 3F.
    for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }

    // The first failed save stops the later ones.
    const bool ok = Save(folder / "figure.mod", gltf::Write(figure)) && Save(folder / "walk.ani", gltf::Write(clip)) &&
                    Save(folder / "box.mod", gltf::Write(box)) &&
                    Save(folder / "ours.ani", ours);
    return ok ? 0 : 1;
}
