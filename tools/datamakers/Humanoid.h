// The humanoid of the installation's characters: one skeleton of "Bip01" bones shared by both sexes'
// body parts (hair, face, upper body, lower body, hands, feet), parts as low-polygon boxes on their
// bones in flat colours, the equipment they hold or wear, and clips of the skeleton's motions. Game
// space: z up, the front +y, the left -x; written to glTF through GltfWriter.h.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GltfWriter.h"

namespace humanoid {

struct Bone {
    const char* name;
    int parent;
    gltf::Vec3 at;  // where the bone starts in the bind pose (game space, the model's origin on the ground)
};

// Parents before their children. Arms hang down, legs stand straight.
inline const std::vector<Bone>& Bones() {
    static const std::vector<Bone> bones = {
        {"Bip01", -1, {0, 0, 0.95f}},
        {"Bip01 Pelvis", 0, {0, 0, 0.95f}},
        {"Bip01 Spine", 1, {0, 0, 1.05f}},
        {"Bip01 Spine1", 2, {0, 0, 1.25f}},
        {"Bip01 Neck", 3, {0, 0, 1.45f}},
        {"Bip01 Head", 4, {0, 0, 1.52f}},
        {"Bip01 L Clavicle", 4, {-0.05f, 0, 1.44f}},
        {"Bip01 L UpperArm", 6, {-0.21f, 0, 1.42f}},
        {"Bip01 L Forearm", 7, {-0.21f, 0, 1.16f}},
        {"Bip01 L Hand", 8, {-0.21f, 0, 0.92f}},
        {"Bip01 L Finger0", 9, {-0.21f, 0.04f, 0.84f}},
        {"Bip01 R Clavicle", 4, {0.05f, 0, 1.44f}},
        {"Bip01 R UpperArm", 11, {0.21f, 0, 1.42f}},
        {"Bip01 R Forearm", 12, {0.21f, 0, 1.16f}},
        {"Bip01 R Hand", 13, {0.21f, 0, 0.92f}},
        {"Bip01 R Finger0", 14, {0.21f, 0.04f, 0.84f}},
        {"Bip01 L Thigh", 1, {-0.1f, 0, 0.92f}},
        {"Bip01 L Calf", 16, {-0.1f, 0, 0.5f}},
        {"Bip01 L Foot", 17, {-0.1f, 0, 0.08f}},
        {"Bip01 R Thigh", 1, {0.1f, 0, 0.92f}},
        {"Bip01 R Calf", 19, {0.1f, 0, 0.5f}},
        {"Bip01 R Foot", 20, {0.1f, 0, 0.08f}},
    };
    return bones;
}

inline int BoneIndex(const std::string& name) {
    for (size_t i = 0; i < Bones().size(); ++i)
        if (name == Bones()[i].name) return static_cast<int>(i);
    return -1;
}

// The skeleton's nodes (their bind poses relative to their parents, turned into glTF's space), every
// bone a joint of the skin.
inline gltf::Document Skeleton() {
    gltf::Document doc;
    for (const Bone& b : Bones()) {
        gltf::Vec3 local = b.at;
        if (b.parent >= 0) {
            const gltf::Vec3& p = Bones()[b.parent].at;
            local = {b.at.x - p.x, b.at.y - p.y, b.at.z - p.z};
        }
        doc.AddNode(b.name, b.parent, gltf::FromGame(local));
    }
    for (size_t i = 0; i < Bones().size(); ++i) doc.skinJoints.push_back(static_cast<int>(i));
    return doc;
}

// The six parts every character wears: hair, face, body (neck, forearms and hands), coat (the torso and
// upper arms), pants (hips and legs) and boots.
enum Part { HAIR, FACE, BODY, COAT, PANTS, BOOTS, PART_COUNT };

inline const char* const PART_NAMES[PART_COUNT] = {"hair", "face", "body", "coat", "pants", "boots"};

inline const char* PartName(Part part) { return PART_NAMES[part]; }

// The place of a name in a table of names; -1 when it is not there.
inline int NameIndex(const char* const* names, int count, const std::string& name) {
    for (int i = 0; i < count; ++i)
        if (name == names[i]) return i;
    return -1;
}

inline int PartOf(const std::string& name) { return NameIndex(PART_NAMES, PART_COUNT, name); }

struct Piece {
    const char* bone;
    gltf::Vec3 lo, hi;  // game space, bind pose
    int material = 0;   // 0 the part's own colour, else one of FEATURE_COLOURS (1 on)
};

// The colours of a face's features and the like: eyes and brows, lips, a beard, blue eyes.
inline constexpr float FEATURE_COLOURS[4][3] = {
    {0.12f, 0.09f, 0.08f}, {0.72f, 0.26f, 0.28f}, {0.32f, 0.2f, 0.11f}, {0.2f, 0.38f, 0.75f}};
enum { OWN = 0, DARK = 1, LIPS = 2, BEARD = 3, BLUE = 4 };

// A part's boxes on their bones. Looks (1 to 4) differ in shape as well as in colour: hair short, long,
// tied up in a bun or cut in a bob; faces with their own eyes, brows, mouth and beard; the coat and the
// pants a little wider or narrower. A woman's parts are her own: narrower shoulders and waist, a bust,
// a skirt over the thighs and longer hair. The front is +y: the nose and the toes stand out there, the
// hair falls behind.
inline std::vector<Piece> PartPieces(Part part, int look, bool female) {
    const float w = female ? 0.88f : 1.0f;
    const float s = 1.0f + 0.04f * static_cast<float>((look + 3) % 4);
    const int l = (look + 3) % 4;  // 0 to 3
    std::vector<Piece> pieces;
    switch (part) {
    case HAIR: {
        const float low = female ? 1.38f : 1.56f;  // how far down the back the hair falls
        pieces = {{"Bip01 Head", {-0.115f * s, -0.12f, 1.69f}, {0.115f * s, 0.09f, 1.77f}},
                  {"Bip01 Head", {-0.115f * s, -0.13f, l == 1 ? low - 0.14f : low}, {0.115f * s, -0.07f, 1.73f}}};
        if (l == 1 || female)  // long: locks down both sides
            for (float x : {-1.0f, 1.0f})
                pieces.push_back({"Bip01 Head", {x > 0 ? 0.1f : -0.135f, -0.1f, female ? 1.45f : 1.52f},
                                  {x > 0 ? 0.135f : -0.1f, 0.02f, 1.72f}});
        if (l == 2)  // a bun on top
            pieces.push_back({"Bip01 Head", {-0.06f, -0.09f, 1.77f}, {0.06f, 0.01f, 1.86f}});
        if (l == 3)  // a bob: a fringe over the brow and the sides to the chin
            pieces.insert(pieces.end(), {{"Bip01 Head", {-0.12f, 0.0f, 1.66f}, {0.12f, 0.09f, 1.7f}},
                                         {"Bip01 Head", {-0.13f, -0.1f, 1.54f}, {-0.1f, 0.06f, 1.7f}},
                                         {"Bip01 Head", {0.1f, -0.1f, 1.54f}, {0.13f, 0.06f, 1.7f}}});
        break;
    }
    case FACE: {  // a look narrows the face and lengthens the nose a little, and has features of its own
        const float half = 0.1f * w / s;
        pieces = {{"Bip01 Head", {-half, -0.1f, 1.52f}, {half, 0.1f, 1.72f}},
                  {"Bip01 Head", {-0.02f, 0.1f, 1.58f}, {0.02f, 0.13f + 0.25f * (s - 1.0f), 1.63f}}};
        const int eyes = l == 2 ? BLUE : DARK;
        for (float x : {-1.0f, 1.0f}) {
            pieces.push_back({"Bip01 Head", {x > 0 ? 0.025f : -0.06f, 0.095f, 1.635f}, {x > 0 ? 0.06f : -0.025f, 0.11f, 1.66f}, eyes});
            const float brow = l == 2 ? 0.014f : 0.008f;  // the third face's brows are heavy
            pieces.push_back({"Bip01 Head", {x > 0 ? 0.02f : -0.07f, 0.095f, 1.675f}, {x > 0 ? 0.07f : -0.02f, 0.11f, 1.675f + brow}, DARK});
        }
        // The mouth: a woman's lips; a man's beard on the second face, a moustache on the third.
        if (female || l == 0 || l == 3)
            pieces.push_back({"Bip01 Head", {-0.035f, 0.095f, 1.55f}, {0.035f, 0.107f, 1.565f}, female ? LIPS : DARK});
        else if (l == 1)
            pieces.push_back({"Bip01 Head", {-half - 0.005f, 0.0f, 1.5f}, {half + 0.005f, 0.112f, 1.575f}, BEARD});
        else
            pieces.push_back({"Bip01 Head", {-0.05f, 0.095f, 1.565f}, {0.05f, 0.115f, 1.585f}, BEARD});
        break;
    }
    case BODY:
        pieces = {{"Bip01 Neck", {-0.05f, -0.05f, 1.44f}, {0.05f, 0.05f, 1.53f}},
                  {"Bip01 L Forearm", {-0.245f, -0.04f, 0.93f}, {-0.175f, 0.04f, 1.15f}},
                  {"Bip01 R Forearm", {0.175f, -0.04f, 0.93f}, {0.245f, 0.04f, 1.15f}},
                  {"Bip01 L Hand", {-0.25f, -0.04f, 0.82f}, {-0.17f, 0.05f, 0.93f}},
                  {"Bip01 R Hand", {0.17f, -0.04f, 0.82f}, {0.25f, 0.05f, 0.93f}}};
        break;
    case COAT: {
        const float waist = female ? 0.13f : 0.17f * s;
        pieces = {{"Bip01 Spine", {-waist, -0.1f, 1.04f}, {waist, 0.1f, 1.25f}},
                  {"Bip01 Spine1", {-0.2f * w * s, -0.11f, 1.25f}, {0.2f * w * s, 0.11f, 1.46f}},
                  {"Bip01 L UpperArm", {-0.255f, -0.05f, 1.14f}, {-0.165f, 0.05f, 1.44f}},
                  {"Bip01 R UpperArm", {0.165f, -0.05f, 1.14f}, {0.255f, 0.05f, 1.44f}}};
        if (female) pieces.push_back({"Bip01 Spine1", {-0.15f, 0.1f, 1.27f}, {0.15f, 0.16f, 1.39f}});
        if (l == 2) pieces.push_back({"Bip01 Spine1", {-0.12f, -0.12f, 1.42f}, {0.12f, 0.12f, 1.48f}});  // a collar
        break;
    }
    case PANTS:
        pieces = {{"Bip01 Pelvis", {-0.17f * s, -0.1f, 0.86f}, {0.17f * s, 0.1f, 1.05f}},
                  {"Bip01 L Thigh", {-0.16f, -0.07f, 0.5f}, {-0.04f, 0.07f, 0.9f}},
                  {"Bip01 L Calf", {-0.15f, -0.06f, 0.11f}, {-0.05f, 0.06f, 0.51f}},
                  {"Bip01 R Thigh", {0.04f, -0.07f, 0.5f}, {0.16f, 0.07f, 0.9f}},
                  {"Bip01 R Calf", {0.05f, -0.06f, 0.11f}, {0.15f, 0.06f, 0.51f}}};
        if (female) pieces.push_back({"Bip01 Pelvis", {-0.22f, -0.14f, 0.52f}, {0.22f, 0.14f, 0.98f}});  // the skirt
        if (l == 3) pieces.push_back({"Bip01 Pelvis", {-0.18f * s, -0.11f, 0.95f}, {0.18f * s, 0.11f, 0.99f}, DARK});  // a belt
        break;
    case BOOTS:
        pieces = {{"Bip01 L Foot", {-0.155f, -0.07f, 0.0f}, {-0.045f, 0.17f, 0.12f}},
                  {"Bip01 R Foot", {0.045f, -0.07f, 0.0f}, {0.155f, 0.17f, 0.12f}}};
        break;
    default: break;
    }
    return pieces;
}

// A part's model: its boxes on their bones, one mesh a colour, in the colours of the part and the look.
inline gltf::Document BodyPart(Part part, int look, bool female) {
    const std::vector<Piece> pieces = PartPieces(part, look, female);
    // Flat colours by part and look.
    static const float skin[3] = {0.93f, 0.76f, 0.62f};
    static const float hair[4][3] = {{0.25f, 0.15f, 0.08f}, {0.85f, 0.7f, 0.35f}, {0.12f, 0.12f, 0.12f}, {0.6f, 0.22f, 0.1f}};
    static const float cloth[4][3] = {{0.3f, 0.35f, 0.62f}, {0.58f, 0.25f, 0.2f}, {0.3f, 0.52f, 0.3f}, {0.52f, 0.46f, 0.35f}};
    const int l = (look + 3) % 4;
    const float* colour = part == HAIR ? hair[l] : (part == FACE || part == BODY) ? skin : cloth[l];
    const float shade = part == BOOTS ? 0.45f : part == PANTS ? 0.75f : 1.0f;
    gltf::Document doc = Skeleton();
    gltf::Mesh meshes[5];
    for (int m = 0; m < 5; ++m) {
        meshes[m].skinned = true;
        for (int c = 0; c < 3; ++c) meshes[m].colour[c] = m == OWN ? colour[c] * shade : FEATURE_COLOURS[m - 1][c];
    }
    for (const Piece& p : pieces) gltf::AddGameBox(&meshes[p.material], p.lo, p.hi, static_cast<uint8_t>(BoneIndex(p.bone)));
    for (int m = 0; m < 5; ++m) {
        if (meshes[m].vertices.empty()) continue;
        doc.meshes.push_back(meshes[m]);
        const std::string name = std::string(PartName(part)) + (m ? std::to_string(m) : "");
        doc.nodes[doc.AddNode(name, -1)].mesh = static_cast<int>(doc.meshes.size()) - 1;
    }
    return doc;
}

// The equipment: weapons and the shield are drawn on a hand bone (the sword, the staff and the rod on
// the right, the bow and the shield on the left), so their origin is the grip and their axes the hand's:
// the blade and the rod point forward (+y) as the weapon traces run, the bow and the staff stand up.
// The helmet sits on the head as a part of the skeleton does.
enum Gear { SWORD, BOW, STAFF, ROD, HELMET, SHIELD, GEAR_COUNT };

inline const char* const GEAR_NAMES[GEAR_COUNT] = {"sword", "bow", "staff", "rod", "helmet", "shield"};

inline const char* GearName(Gear gear) { return GEAR_NAMES[gear]; }

inline int GearOf(const std::string& name) { return NameIndex(GEAR_NAMES, GEAR_COUNT, name); }

// A box of a piece of equipment in one of its materials.
struct GearPiece {
    int material;  // 0 metal, 1 wood or leather, 2 string, 3 stone
    gltf::Vec3 lo, hi;
};

// A gear's boxes; a look (1 to 4) makes a blade longer and broader (look 2 is a great sword).
inline std::vector<GearPiece> GearPieces(Gear gear, int look) {
    const float l = static_cast<float>(look - 1);
    switch (gear) {
    case SWORD: {
        const float tip = 0.8f + 0.45f * l, half = 0.03f + 0.02f * l;
        return {{1, {-0.018f, -0.09f, -0.018f}, {0.018f, 0.06f, 0.018f}},    // the grip through the fist
                {0, {-0.025f, -0.12f, -0.025f}, {0.025f, -0.09f, 0.025f}},   // the pommel
                {0, {-0.02f, 0.06f, -0.09f - 0.02f * l}, {0.02f, 0.09f, 0.09f + 0.02f * l}},  // the guard
                {0, {-0.008f, 0.09f, -half}, {0.008f, tip, half}}};
    }
    case BOW:
        return {{1, {-0.02f, 0.0f, -0.15f}, {0.02f, 0.035f, 0.15f}},
                {1, {-0.015f, -0.06f, 0.15f}, {0.015f, -0.02f, 0.58f}},
                {1, {-0.015f, -0.06f, -0.58f}, {0.015f, -0.02f, -0.15f}},
                {2, {-0.004f, -0.1f, -0.56f}, {0.004f, -0.094f, 0.56f}}};
    case STAFF:
        return {{1, {-0.02f, -0.02f, -0.5f}, {0.02f, 0.02f, 1.0f}},
                {3, {-0.055f, -0.055f, 1.0f}, {0.055f, 0.055f, 1.12f}}};
    case ROD:
        return {{1, {-0.015f, -0.1f, -0.015f}, {0.015f, 1.6f, 0.015f}},
                {0, {-0.04f, 0.02f, -0.07f}, {0.04f, 0.08f, -0.015f}},       // the reel below the grip
                {2, {-0.002f, 1.58f, -0.9f}, {0.002f, 1.6f, 0.0f}}};         // the line hanging from the tip
    case HELMET:
        return {{0, {-0.14f, -0.14f, 1.66f}, {0.14f, 0.135f, 1.84f}},    // over every hair but a bun's top
                {0, {-0.15f, -0.15f, 1.645f}, {0.15f, 0.145f, 1.675f}},
                {0, {-0.015f, 0.135f, 1.55f}, {0.015f, 0.16f, 1.67f}}};     // the nose guard
    case SHIELD:
        return {{1, {-0.06f, -0.26f, -0.28f}, {-0.03f, 0.26f, 0.28f}},     // the board on the outer side
                {0, {-0.09f, -0.06f, -0.06f}, {-0.06f, 0.06f, 0.06f}}};    // the boss
    default: return {};
    }
}

// A gear's model: one mesh a material, on a fixed node; the helmet's on the head of the skeleton.
inline gltf::Document GearModel(Gear gear, int look) {
    static const float materials[4][3] = {{0.74f, 0.76f, 0.8f}, {0.45f, 0.3f, 0.16f}, {0.92f, 0.9f, 0.82f}, {0.3f, 0.55f, 0.9f}};
    const bool worn = gear == HELMET;
    gltf::Document doc = worn ? Skeleton() : gltf::Document{};
    // Held gear hangs from a root "Bip01" at the grip, which a weapon motion of its own moves (HeldClip).
    const int holder = worn ? -1 : doc.AddNode("Bip01", -1);
    gltf::Mesh meshes[4];
    for (const GearPiece& p : GearPieces(gear, look))
        gltf::AddGameBox(&meshes[p.material], p.lo, p.hi, static_cast<uint8_t>(worn ? BoneIndex("Bip01 Head") : 0));
    for (int m = 0; m < 4; ++m) {
        if (meshes[m].vertices.empty()) continue;
        meshes[m].skinned = worn;
        for (int c = 0; c < 3; ++c) meshes[m].colour[c] = materials[m][c];
        doc.meshes.push_back(meshes[m]);
        const int node = doc.AddNode(std::string(GearName(gear)) + std::to_string(m), holder);
        doc.nodes[node].mesh = static_cast<int>(doc.meshes.size()) - 1;
    }
    return doc;
}

// One bone's turn over a clip: angles (radians) about a game-space axis at key frames.
struct Turn {
    const char* bone;
    gltf::Vec3 axis;
    std::vector<std::pair<int, float>> keys;  // frame, angle
};

// A clip of turns at 30 frames a second, with the root's height moving by lift (frame, metres).
inline gltf::Document Clip(const std::string& name, const std::vector<Turn>& turns,
                           const std::vector<std::pair<int, float>>& lift = {}) {
    gltf::Document doc = Skeleton();
    doc.skinJoints.clear();
    gltf::Animation animation{name, {}};
    for (const Turn& t : turns) {
        gltf::Channel c;
        c.node = BoneIndex(t.bone);
        c.rotation = true;
        for (const auto& [frame, angle] : t.keys) {
            c.times.push_back(static_cast<float>(frame) / 30.0f);
            c.rotations.push_back(gltf::FromGame(gltf::AxisAngle(t.axis, angle)));
        }
        animation.channels.push_back(c);
    }
    if (!lift.empty()) {
        gltf::Channel c;
        c.node = 0;
        for (const auto& [frame, height] : lift) {
            c.times.push_back(static_cast<float>(frame) / 30.0f);
            c.translations.push_back(gltf::FromGame(gltf::Vec3{0, 0, Bones()[0].at.z + height}));
        }
        animation.channels.push_back(c);
    }
    doc.animations.push_back(animation);
    return doc;
}

// A walk (or, with a shorter period and wider swing, a run): legs and arms swing in opposite phase.
inline gltf::Document Walk(int period, float swing) {
    const gltf::Vec3 x{1, 0, 0};
    const int h = period / 2, q = period / 4;
    return Clip(swing > 0.6f ? "run" : "walk",
                {{"Bip01 L Thigh", x, {{0, swing}, {h, -swing}, {period, swing}}},
                 {"Bip01 R Thigh", x, {{0, -swing}, {h, swing}, {period, -swing}}},
                 {"Bip01 L Calf", x, {{0, 0}, {q, -swing}, {h, 0}, {period, 0}}},
                 {"Bip01 R Calf", x, {{0, 0}, {h, 0}, {h + q, -swing}, {period, 0}}},
                 {"Bip01 L UpperArm", x, {{0, -swing * 0.7f}, {h, swing * 0.7f}, {period, -swing * 0.7f}}},
                 {"Bip01 R UpperArm", x, {{0, swing * 0.7f}, {h, -swing * 0.7f}, {period, swing * 0.7f}}}},
                {{0, 0}, {q, 0.03f}, {h, 0}, {h + q, 0.03f}, {period, 0}});
}

// Standing: a slow breath of the chest and a little sway of the arms.
inline gltf::Document Stand(int frames) {
    const gltf::Vec3 x{1, 0, 0}, y{0, 1, 0};
    const int h = frames / 2;
    return Clip("stand", {{"Bip01 Spine1", x, {{0, 0}, {h, -0.04f}, {frames, 0}}},
                          {"Bip01 L UpperArm", y, {{0, 0.05f}, {h, 0.08f}, {frames, 0.05f}}},
                          {"Bip01 R UpperArm", y, {{0, -0.05f}, {h, -0.08f}, {frames, -0.05f}}}},
                {{0, 0}, {h, -0.01f}, {frames, 0}});
}

// An attack: the right arm draws back over the first third, swings down across the body in the second,
// and comes back in the last; the body turns with it.
inline gltf::Document Attack(int frames) {
    const gltf::Vec3 x{1, 0, 0}, z{0, 0, 1};
    const int a = frames / 3, b = 2 * frames / 3;
    return Clip("attack", {{"Bip01 R UpperArm", x, {{0, 0}, {a, -2.4f}, {b, 0.6f}, {frames, 0}}},
                           {"Bip01 R Forearm", x, {{0, 0}, {a, 0.8f}, {b, 0.1f}, {frames, 0}}},
                           {"Bip01 Spine", z, {{0, 0}, {a, 0.35f}, {b, -0.35f}, {frames, 0}}},
                           {"Bip01 L Thigh", x, {{0, 0}, {a, 0.3f}, {b, 0.3f}, {frames, 0}}}});
}

// A cast: both arms rise forward and hold, then fall.
inline gltf::Document Cast(int frames) {
    const gltf::Vec3 x{1, 0, 0};
    const int a = frames / 3, b = 2 * frames / 3;
    return Clip("cast", {{"Bip01 L UpperArm", x, {{0, 0}, {a, 1.4f}, {b, 1.5f}, {frames, 0}}},
                         {"Bip01 R UpperArm", x, {{0, 0}, {a, 1.4f}, {b, 1.5f}, {frames, 0}}}});
}

// Hit: the chest and head jerk back and recover.
inline gltf::Document Hit(int frames) {
    const gltf::Vec3 x{1, 0, 0};
    const int a = frames / 4;
    return Clip("hit", {{"Bip01 Spine", x, {{0, 0}, {a, -0.35f}, {frames, 0}}},
                        {"Bip01 Head", x, {{0, 0}, {a, -0.3f}, {frames, 0}}}});
}

// Death: the body falls backwards to the ground and stays.
inline gltf::Document Die(int frames) {
    const gltf::Vec3 x{1, 0, 0};
    const int a = frames * 3 / 4;
    return Clip("die", {{"Bip01", x, {{0, 0}, {a, 1.5f}, {frames, 1.5708f}}},
                        {"Bip01 L Thigh", x, {{0, 0}, {a / 2, 0.6f}, {a, 0.2f}, {frames, 0}}},
                        {"Bip01 R Thigh", x, {{0, 0}, {a / 2, 0.8f}, {a, 0.2f}, {frames, 0}}}},
                {{0, 0}, {a, -0.75f}, {frames, -0.8f}});
}

// Sitting on the ground: legs forward, the body lowered.
inline gltf::Document Sit(int frames) {
    const gltf::Vec3 x{1, 0, 0};
    return Clip("sit", {{"Bip01 L Thigh", x, {{0, 1.5f}, {frames, 1.5f}}},
                        {"Bip01 R Thigh", x, {{0, 1.5f}, {frames, 1.5f}}},
                        {"Bip01 L Calf", x, {{0, -1.4f}, {frames, -1.4f}}},
                        {"Bip01 R Calf", x, {{0, -1.4f}, {frames, -1.4f}}}},
                {{0, -0.48f}, {frames, -0.48f}});
}

// A greeting: the right arm rises to the side and waves twice.
inline gltf::Document Greet(int frames) {
    const gltf::Vec3 y{0, 1, 0};
    const int q = frames / 4;
    return Clip("greet", {{"Bip01 R UpperArm", y, {{0, 0}, {q, -2.6f}, {3 * q, -2.6f}, {frames, 0}}},
                          {"Bip01 R Forearm", y, {{0, 0}, {q, 0.4f}, {q + q / 2, -0.3f}, {2 * q, 0.4f},
                                                  {2 * q + q / 2, -0.3f}, {3 * q, 0.4f}, {frames, 0}}}});
}

// Riding: seated astride a mount's back (lifted by seat), the legs apart and bent down its flanks, the
// hands forward on the reins; a gallop bobs with its period.
inline gltf::Document Ride(int frames, bool gallop) {
    const gltf::Vec3 x{1, 0, 0}, left{0.5f, 1, 0}, right{0.5f, -1, 0};
    const float seat = 0.77f, bob = gallop ? 0.06f : 0.0f;
    const int h = frames / 2;
    return Clip(gallop ? "gallop" : "ride",
                {{"Bip01 L Thigh", left, {{0, 0.8f}, {frames, 0.8f}}},
                 {"Bip01 R Thigh", right, {{0, 0.8f}, {frames, 0.8f}}},
                 {"Bip01 L Calf", x, {{0, -0.7f}, {frames, -0.7f}}},
                 {"Bip01 R Calf", x, {{0, -0.7f}, {frames, -0.7f}}},
                 {"Bip01 L UpperArm", x, {{0, 0.5f}, {h, 0.5f + bob}, {frames, 0.5f}}},
                 {"Bip01 R UpperArm", x, {{0, 0.5f}, {h, 0.5f + bob}, {frames, 0.5f}}},
                 {"Bip01 L Forearm", x, {{0, 0.7f}, {frames, 0.7f}}},
                 {"Bip01 R Forearm", x, {{0, 0.7f}, {frames, 0.7f}}}},
                {{0, seat}, {h, seat + bob}, {frames, seat}});
}

namespace detail {

inline gltf::Quat Mul(const gltf::Quat& a, const gltf::Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline gltf::Vec3 Rotate(const gltf::Quat& q, const gltf::Vec3& v) {
    const gltf::Quat r = Mul(Mul(q, gltf::Quat{v.x, v.y, v.z, 0}), gltf::Quat{-q.x, -q.y, -q.z, q.w});
    return {r.x, r.y, r.z};
}

inline gltf::Quat Slerp(gltf::Quat a, const gltf::Quat& b, float t) {
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0) {
        a = {-a.x, -a.y, -a.z, -a.w};
        dot = -dot;
    }
    float wa = 1 - t, wb = t;
    if (dot < 0.9995f) {
        const float angle = std::acos(dot), sine = std::sin(angle);
        wa = std::sin((1 - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    gltf::Quat q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// A channel's value at a time: its first key before, its last after, linear (rotations spherical) between.
inline void SampleChannel(const gltf::Channel& c, float time, gltf::Vec3* translation, gltf::Quat* rotation) {
    const size_t n = c.times.size();
    size_t i = 0;
    while (i + 1 < n && c.times[i + 1] <= time) ++i;
    const size_t j = std::min(i + 1, n - 1);
    const float span = c.times[j] - c.times[i];
    const float t = span > 0 ? std::clamp((time - c.times[i]) / span, 0.0f, 1.0f) : 0.0f;
    if (c.rotation) {
        *rotation = Slerp(c.rotations[i], c.rotations[j], t);
    } else {
        const gltf::Vec3 &a = c.translations[i], &b = c.translations[j];
        *translation = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
}

}  // namespace detail

// The path of a bone of the skeleton through a body clip, in the model file's space and sampled every
// frame, as the clip of a held model's root "Bip01": the held model then follows the bone as if carried.
inline gltf::Document HeldClip(const std::string& name, const gltf::Document& body, const char* bone) {
    gltf::Document doc;
    doc.AddNode("Bip01", -1);
    const int target = BoneIndex(bone);
    if (body.animations.empty() || target < 0) return doc;
    const gltf::Animation& clip = body.animations[0];
    float end = 0;
    for (const gltf::Channel& c : clip.channels)
        if (!c.times.empty()) end = std::max(end, c.times.back());
    gltf::Channel where, turn;
    where.node = turn.node = 0;
    turn.rotation = true;
    const int frames = static_cast<int>(std::lround(end * 30.0f));
    for (int f = 0; f <= frames; ++f) {
        const float time = static_cast<float>(f) / 30.0f;
        std::vector<gltf::Vec3> at(body.nodes.size());
        std::vector<gltf::Quat> facing(body.nodes.size());
        for (size_t i = 0; i < body.nodes.size() && i <= static_cast<size_t>(target); ++i) {
            gltf::Vec3 t = body.nodes[i].translation;
            gltf::Quat q = body.nodes[i].rotation;
            for (const gltf::Channel& c : clip.channels)
                if (c.node == static_cast<int>(i) && !c.times.empty()) detail::SampleChannel(c, time, &t, &q);
            const int parent = body.nodes[i].parent;
            if (parent < 0) {
                at[i] = t;
                facing[i] = q;
            } else {
                const gltf::Vec3 r = detail::Rotate(facing[parent], t);
                at[i] = {at[parent].x + r.x, at[parent].y + r.y, at[parent].z + r.z};
                facing[i] = detail::Mul(facing[parent], q);
            }
        }
        where.times.push_back(time);
        where.translations.push_back(at[target]);
        turn.times.push_back(time);
        turn.rotations.push_back(facing[target]);
    }
    doc.animations.push_back(gltf::Animation{name, {where, turn}});
    return doc;
}

// The clip of a motion's name, or an empty document for a name it does not know.
inline gltf::Document Motion(const std::string& name, int frames) {
    if (name == "stand") return Stand(frames);
    if (name == "walk") return Walk(frames, 0.45f);
    if (name == "run") return Walk(frames, 0.8f);
    if (name == "attack") return Attack(frames);
    if (name == "cast") return Cast(frames);
    if (name == "hit") return Hit(frames);
    if (name == "die") return Die(frames);
    if (name == "sit") return Sit(frames);
    if (name == "greet") return Greet(frames);
    if (name == "ride") return Ride(frames, false);
    if (name == "gallop") return Ride(frames, true);
    // The held weapon's own motion in an attack: the right hand's path ("Bip01 R Finger0", where the
    // weapon is held when it has no motion of its own).
    if (name == "weaponattack") return HeldClip("weaponattack", Attack(frames), "Bip01 R Finger0");
    return gltf::Document{};
}

}  // namespace humanoid
