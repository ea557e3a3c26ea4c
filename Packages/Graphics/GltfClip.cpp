/*
 * Turns glTF binary content into the same AnimationData that AnimationFile::Decode yields, so
 * Acquire can use either source alike. ReadGltfClip checks the bytes, lets assimp parse them, then
 * resamples each usable channel of the first animation onto whole frames at
 * MODEL_FRAMES_PER_SECOND. Key times go from ticks to seconds to frame numbers, and values are
 * then read back at the exact time of each frame through KeyAt. No state is kept between calls.
 */
#include "Packages/Graphics/GltfClip.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <set>
#include "Common/Interface/Model.h"
#include "Packages/Graphics/AnimationFile.h"
#include "Packages/GltfCheck/GltfCheck.h"

namespace Graphics {
namespace {

constexpr double MAX_SECONDS = 3600.0;

template <class Key>
double Seconds(const Key& key, double ticksPerSecond) {
    return key.mTime / ticksPerSecond;
}

// Rounds to the nearest frame; times below zero land on frame 0 and those past MAX_SECONDS on its
// last frame. At a rate of 30, 0.51 s would be 15.3 and so frame 15.
uint32_t FrameOf(double seconds) {
    return static_cast<uint32_t>(std::lround(std::clamp(seconds, 0.0, MAX_SECONDS) * MODEL_FRAMES_PER_SECOND));
}

// A channel's value at a time: between keys as mix takes it, held outside them.
template <class Key, class Value, class Convert, class Mix>
Value KeyAt(const Key* keys, unsigned n, double seconds, double tps, Convert convert, Mix mix) {
    // Needs n above zero, since keys[0] is read even when the loop finds nothing; ReadGltfClip
    // tests the key counts first. Afterwards i is the first key at or after the time.
    unsigned i = 0;
    while (i < n && Seconds(keys[i], tps) < seconds) ++i;
    if (i == 0) return convert(keys[0].mValue);
    if (i == n) return convert(keys[n - 1].mValue);
    const double a = Seconds(keys[i - 1], tps), b = Seconds(keys[i], tps);
    // Keys at 1.0 s and 2.0 s asked for 1.25 s give t = 0.25; a time exactly on a key gives 1,
    // that key's own value.
    const float t = b > a ? static_cast<float>((seconds - a) / (b - a)) : 1.0f;
    return mix(convert(keys[i - 1].mValue), convert(keys[i].mValue), t);
}

Vector3 PositionAt(const aiNodeAnim* c, double seconds, double tps) {
    return KeyAt<aiVectorKey, Vector3>(
        c->mPositionKeys, c->mNumPositionKeys, seconds, tps, [](const aiVector3D& v) { return Vector3(v.x, v.y, v.z); },
        [](const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; });
}

Quaternion RotationAt(const aiNodeAnim* c, double seconds, double tps) {
    return KeyAt<aiQuatKey, Quaternion>(
        c->mRotationKeys, c->mNumRotationKeys, seconds, tps,
        [](const aiQuaternion& q) { return Quaternion(q.x, q.y, q.z, q.w).Normalized(); }, &Quaternion::Slerp);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool LooksLikeGltf(const std::string& bytes) { return bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0; }

bool ReadGltfClip(const std::string& bytes, AnimationData* out, std::string* reason) {
    if (!CheckGltf(bytes, reason)) return false;
    // The importer owns the scene, so everything kept must be copied out before it goes out of
    // scope.
    Assimp::Importer importer;
    // A clip file may carry only its skeleton: no meshes, which assimp marks as incomplete.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "glb");
    if (!scene) {
        *reason = importer.GetErrorString();
        if (reason->empty()) *reason = "not glTF";
        return false;
    }
    if (scene->mNumAnimations == 0 || !scene->mAnimations[0]) {
        *reason = "no animation";
        return false;
    }
    const aiAnimation* animation = scene->mAnimations[0];
    // Without a tick rate, key times count as seconds, which also avoids dividing by zero.
    const double tps = animation->mTicksPerSecond > 0 ? animation->mTicksPerSecond : 1.0;
    // Filled aside and moved to the caller only at the end, so a failure leaves *out untouched.
    AnimationData clip{};
    clip.dwFramesPerSecond = MODEL_FRAMES_PER_SECOND;
    // Starting values that the first track's min and max replace.
    uint32_t first = UINT32_MAX, last = 0;
    for (unsigned i = 0; i < animation->mNumChannels && clip.vecTracks.size() < AnimationFile::MAX_TRACKS; ++i) {
        const aiNodeAnim* channel = animation->mChannels[i];
        // Scale keys are not read, so a channel with nothing else yields no track.
        if (!channel || (channel->mNumPositionKeys == 0 && channel->mNumRotationKeys == 0)) continue;
        const std::string name = channel->mNodeName.C_Str();
        if (name.empty() || name.size() > AnimationFile::MAX_BONE_NAME) continue;
        // Keys at every frame either kind of key falls on.
        std::set<uint32_t> frames;
        // The set merges keys that round to the same frame and sorts them, giving the strictly
        // ascending frames that the animation layout demands.
        for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) frames.insert(FrameOf(Seconds(channel->mPositionKeys[k], tps)));
        for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) frames.insert(FrameOf(Seconds(channel->mRotationKeys[k], tps)));
        if (frames.size() > AnimationFile::MAX_KEYS) {
            *reason = "too many keys";
            return false;
        }
        // What the channel leaves out stays as the clip's node has it.
        Vector3 restPosition;
        Quaternion restRotation;
        if (const aiNode* node = scene->mRootNode ? scene->mRootNode->FindNode(channel->mNodeName) : nullptr) {
            aiVector3D scaling, position;
            aiQuaternion rotation;
            node->mTransformation.Decompose(scaling, rotation, position);
            restPosition = Vector3(position.x, position.y, position.z);
            restRotation = Quaternion(rotation.x, rotation.y, rotation.z, rotation.w).Normalized();
        }
        AnimTrack track;
        track.strBone = name;
        for (uint32_t frame : frames) {
            // Sampled at the frame's time, not the source key's, so a key that was rounded to a
            // frame may give a slightly interpolated value.
            const double seconds = static_cast<double>(frame) / MODEL_FRAMES_PER_SECOND;
            AnimKey key{frame, restPosition, restRotation};
            if (channel->mNumPositionKeys) key.vPosition = PositionAt(channel, seconds, tps);
            if (channel->mNumRotationKeys) key.qRotation = RotationAt(channel, seconds, tps);
            // One bad key rejects the whole clip, not just its track.
            if (!Finite(key.vPosition) || !std::isfinite(key.qRotation.w)) {
                *reason = "bad key";
                return false;
            }
            track.vecKeys.push_back(key);
        }
        // The set cannot be empty here, as the channel has at least one key.
        first = std::min(first, *frames.begin());
        last = std::max(last, *frames.rbegin());
        clip.vecTracks.push_back(std::move(track));
    }
    if (clip.vecTracks.empty()) {
        *reason = "no track";
        return false;
    }
    clip.dwStartFrame = first;
    clip.dwEndFrame = last;
    *out = std::move(clip);
    return true;
}

}  // namespace Graphics
