// The animation file (".ani"), shared by the animation manager and its maker.
// Layout, little-endian, no gaps:
//   "VDAN", u16 version (1), u16 header size (24), u32 start frame, u32 end frame (>= start),
//   u32 frames per second (1 to 1000), u32 track count (0 to 256);
//   each track: u8 bone-name length (1 to 63), the name's bytes, u32 key count (1 to 4096), then that many
//   32-byte keys {u32 frame; f32 position x, y, z; f32 rotation x, y, z, w}, frames strictly ascending.
// Nothing may follow the last track.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include "Common/ByteStream.h"
#include "Common/Interface/AnimationMgr.h"

namespace AnimationFile {

constexpr char MAGIC[4] = {'V', 'D', 'A', 'N'};
constexpr uint16_t VERSION = 1;
constexpr uint16_t HEADER_SIZE = 24;
constexpr uint32_t MAX_FRAMES_PER_SECOND = 1000;
constexpr uint32_t MAX_TRACKS = 256;
constexpr size_t MAX_BONE_NAME = 63;
constexpr uint32_t MAX_KEYS = 4096;
constexpr size_t KEY_SIZE = 32;
constexpr size_t MAX_FILE_SIZE = HEADER_SIZE + MAX_TRACKS * (1 + MAX_BONE_NAME + 4 + MAX_KEYS * KEY_SIZE);

// The file's bytes of an animation (its path is not stored). The caller keeps within the limits above.
inline std::string Encode(const AnimationData& a) {
    ByteWriter w;
    w.Bytes(MAGIC, 4);
    w.U16(VERSION);
    w.U16(HEADER_SIZE);
    w.U32(a.dwStartFrame);
    w.U32(a.dwEndFrame);
    w.U32(a.dwFramesPerSecond);
    w.U32(static_cast<uint32_t>(a.vecTracks.size()));
    for (const AnimTrack& t : a.vecTracks) {
        w.U8(static_cast<uint8_t>(t.strBone.size()));
        w.Bytes(t.strBone.data(), t.strBone.size());
        w.U32(static_cast<uint32_t>(t.vecKeys.size()));
        for (const AnimKey& k : t.vecKeys) {
            w.U32(k.dwFrame);
            w.F32(k.vPosition.x);
            w.F32(k.vPosition.y);
            w.F32(k.vPosition.z);
            w.F32(k.qRotation.x);
            w.F32(k.qRotation.y);
            w.F32(k.qRotation.z);
            w.F32(k.qRotation.w);
        }
    }
    return std::move(w.Out());
}

// Reads a whole file; false for anything outside the layout and limits above.
inline bool Decode(std::string_view bytes, AnimationData* out) {
    if (bytes.size() > MAX_FILE_SIZE) return false;
    ByteReader r(bytes);
    std::string magic;
    uint16_t version = 0, headerSize = 0;
    uint32_t tracks = 0;
    AnimationData a{};
    if (!r.Bytes(4, &magic) || std::memcmp(magic.data(), MAGIC, 4) != 0) return false;
    if (!r.U16(&version) || version != VERSION || !r.U16(&headerSize) || headerSize != HEADER_SIZE) return false;
    if (!r.U32(&a.dwStartFrame) || !r.U32(&a.dwEndFrame) || a.dwEndFrame < a.dwStartFrame) return false;
    if (!r.U32(&a.dwFramesPerSecond) || a.dwFramesPerSecond == 0 || a.dwFramesPerSecond > MAX_FRAMES_PER_SECOND)
        return false;
    if (!r.U32(&tracks) || tracks > MAX_TRACKS) return false;
    a.vecTracks.resize(tracks);
    for (AnimTrack& t : a.vecTracks) {
        uint8_t nameLength = 0;
        uint32_t keys = 0;
        if (!r.U8(&nameLength) || nameLength == 0 || nameLength > MAX_BONE_NAME) return false;
        if (!r.Bytes(nameLength, &t.strBone) || t.strBone.find('\0') != std::string::npos) return false;
        if (!r.U32(&keys) || keys == 0 || keys > MAX_KEYS) return false;
        t.vecKeys.resize(keys);
        for (uint32_t i = 0; i < keys; ++i) {
            AnimKey& k = t.vecKeys[i];
            if (!r.U32(&k.dwFrame) || !r.F32(&k.vPosition.x) || !r.F32(&k.vPosition.y) || !r.F32(&k.vPosition.z) ||
                !r.F32(&k.qRotation.x) || !r.F32(&k.qRotation.y) || !r.F32(&k.qRotation.z) ||
                !r.F32(&k.qRotation.w))
                return false;
            if (i > 0 && k.dwFrame <= t.vecKeys[i - 1].dwFrame) return false;
        }
    }
    if (!r.AtEnd()) return false;
    *out = std::move(a);
    return true;
}

}  // namespace AnimationFile
