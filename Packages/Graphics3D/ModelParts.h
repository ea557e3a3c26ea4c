// The model component's class and what its files share: the frame's cache of scene, clips and poses,
// the bodies kept, and the batches of meshes a draw gives the renderer.
#pragma once
#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "Common/Interface/AnimationMgr.h"
#include "Common/Interface/Model.h"
#include "ModelData.h"
#include "Platform/Files.h"
#include "Platform/Render.h"
#include "SceneAccess.h"

namespace graphics3d::model {

inline DWORD ModulateChannel(DWORD a, DWORD b, int shift) {
    const DWORD ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    return ((ca * cb + 127) / 255) << shift;
}

inline DWORD Modulate(DWORD a, DWORD b) {
    if (b == 0xFFFFFFFF) return a;  // white leaves every channel as it is
    return ModulateChannel(a, b, 24) | ModulateChannel(a, b, 16) | ModulateChannel(a, b, 8) | ModulateChannel(a, b, 0);
}

inline DWORD FrameCount(const AnimRecord& record) {
    if (record.dwFrameCount) return record.dwFrameCount;
    return record.dwEndFrame >= record.dwStartFrame ? record.dwEndFrame - record.dwStartFrame + 1 : 0;
}

// The clip frame of a range at a time: looping over the range's length, or held at its last frame.
inline float RangeFrame(const AnimRecord& record, DWORD time, bool loop) {
    const double length = static_cast<double>(FrameCount(record)) * 1000.0 / MODEL_FRAMES_PER_SECOND;
    double t = static_cast<double>(time);
    if (loop && length > 0.0) t = std::fmod(t, length);
    const double frame = record.dwStartFrame + t * MODEL_FRAMES_PER_SECOND / 1000.0;
    return static_cast<float>(std::min(frame, static_cast<double>(std::max(record.dwEndFrame, record.dwStartFrame))));
}

inline bool SameRecord(const AnimRecord& a, const AnimRecord& b) {
    return a.dwStartFrame == b.dwStartFrame && a.dwEndFrame == b.dwEndFrame && a.dwFrameCount == b.dwFrameCount &&
           a.dwHandle == b.dwHandle;
}

// A skeleton posed by a request, as the frame's palettes are found by.
struct PoseKey {
    uint64_t skeleton;
    PoseRequest request;
    bool operator==(const PoseKey& o) const {
        return skeleton == o.skeleton && request.pClip == o.request.pClip && request.fFrame == o.request.fFrame &&
               request.pBlendClip == o.request.pBlendClip && request.fBlendFrame == o.request.fBlendFrame &&
               request.fBlendWeight == o.request.fBlendWeight;
    }
};

struct PoseKeyHash {
    size_t operator()(const PoseKey& k) const {
        auto bits = [](float f) {
            uint32_t u = 0;
            std::memcpy(&u, &f, sizeof u);
            return static_cast<uint64_t>(u);
        };
        uint64_t h = k.skeleton * 0x9E3779B97F4A7C15ull;
        for (uint64_t v : {reinterpret_cast<uint64_t>(k.request.pClip), bits(k.request.fFrame),
                           reinterpret_cast<uint64_t>(k.request.pBlendClip), bits(k.request.fBlendFrame),
                           bits(k.request.fBlendWeight)})
            h = (h ^ v) * 0x100000001B3ull + (h >> 29);
        return static_cast<size_t>(h);
    }
};

// The frame's poses and their palettes: open addressing over a power of two of slots, at most half of
// them taken, so that a crowd's poses need no allocation once the table has grown to them. Emptied at
// once: a slot is taken only when it carries the current stamp. A slot is small, with part of its key's
// hash, and the keys lie apart in the order they came: a crowd's look-ups, each of a pose of its own,
// touch few lines, which the frame's rasterising before has mostly driven out of the cache.
class PoseTable {
public:
    void Clear() {
        m_keys.clear();
        if (++m_stamp == 0) {  // after four billion frames: every slot is made empty for real
            for (Slot& slot : m_slots) slot.stamp = 0;
            m_stamp = 1;
        }
    }
    static uint64_t Hash(const PoseKey& key) { return PoseKeyHash{}(key); }
    // The palette of the pose (of that hash), or -1 when the frame has none.
    int Find(const PoseKey& key, uint64_t hash) const {
        if (m_slots.empty()) return -1;
        for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& slot = m_slots[i];
            if (slot.stamp != m_stamp) return -1;
            if (slot.tag == Tag(hash) && m_keys[slot.key] == key) return slot.palette;
        }
    }
    // A pose the frame does not have yet.
    void Add(const PoseKey& key, uint64_t hash, int palette) {
        if (2 * (m_keys.size() + 1) > m_slots.size()) Grow();
        m_keys.push_back(key);
        Place(hash, static_cast<uint32_t>(m_keys.size() - 1), palette);
    }

private:
    struct Slot {
        uint32_t stamp = 0;
        uint32_t tag = 0;  // the hash's high half
        uint32_t key = 0;  // in m_keys
        int palette = -1;
    };
    static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
    size_t Mask() const { return m_slots.size() - 1; }
    void Place(uint64_t hash, uint32_t key, int palette) {
        size_t i = hash & Mask();
        while (m_slots[i].stamp == m_stamp) i = (i + 1) & Mask();
        m_slots[i] = Slot{m_stamp, Tag(hash), key, palette};
    }
    void Grow() {
        std::vector<Slot> old(std::max<size_t>(64, 2 * m_slots.size()));
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.stamp == m_stamp) Place(Hash(m_keys[slot.key]), slot.key, slot.palette);
    }

    std::vector<Slot> m_slots;
    std::vector<PoseKey> m_keys;  // this frame's
    uint32_t m_stamp = 1;
};

// Work that stays valid for one frame of one renderer: the scene drawing it, the clips of handles, and
// the palettes of poses (every pose of the frame: a creature's shadow, drawn after all the bodies, finds
// the palette its body made).
struct FrameCache {
    uint64_t qwSerial = 0, qwFrame = 0;
    uint64_t qwEpoch = 0;  // counts the frames begun: what a model keeps of one frame is known by it
    Scene* pScene = nullptr;  // no reference: the shared scene outlives its frames
    // The drawing renderer found for the scene while Renderer::DrawingStamp() is qwStamp (0: none).
    uint64_t qwStamp = 0;
    Platform::Renderer* pDrawing = nullptr;
    std::vector<std::pair<DWORD, const AnimationData*>> clips;
    PoseTable poses;
    // The last pose asked for: a creature's parts ask for the same one, one after another.
    bool bLast = false;
    PoseKey last{};
    int nLastPalette = -1;
    // The last request made of a range and time, for the same reason.
    bool bLastRequest = false;
    AnimRecord lastRecord{};
    DWORD dwLastTime = 0;
    PoseRequest lastRequest;
    // The skeleton's matrices of the pose posed last (a weapon is then placed on the hand its body was
    // just drawn with, without posing it again).
    bool bGlobals = false;
    PoseKey globalsKey{};
    std::vector<Matrix4> globals;
    // The bone frame worked out last from those matrices: the next holder of the same pose asks for the
    // same bone.
    const ModelData* pBoneData = nullptr;
    int nBoneNode = -1;
    Matrix4 boneFrame;
    // The palettes of the bodies' poses: a motion record played at a time on a skeleton, as the pose's
    // request and PaletteOf found them this frame (the walkers of a crowd play a few poses, in no order),
    // in slots by the time, the clip's handle and the skeleton.
    struct BodyPose {
        uint64_t qwEpoch = 0;  // no frame's
        AnimRecord record{};
        DWORD dwTime = 0;
        uint64_t qwSkeleton = 0;
        PoseRequest request;
        int nPalette = -1;
    };
    static constexpr int BODY_POSE_SLOTS = 16;
    BodyPose bodyPoses[BODY_POSE_SLOTS];
    static int BodyPoseSlot(const AnimRecord& record, DWORD time, uint64_t skeleton) {
        const uint32_t mixed = time ^ (record.dwHandle << 7) ^ static_cast<uint32_t>(skeleton ^ (skeleton >> 32));
        return static_cast<int>((mixed * 0x9E3779B1u) >> 28);
    }
    // The slot of that pose, and whether it holds it this frame.
    BodyPose& BodyPoseOf(const AnimRecord& record, DWORD time, uint64_t skeleton, bool* held) {
        BodyPose& pose = bodyPoses[BodyPoseSlot(record, time, skeleton)];
        *held = pose.qwEpoch == qwEpoch && pose.dwTime == time && pose.qwSkeleton == skeleton &&
                SameRecord(pose.record, record);
        return pose;
    }
};
extern FrameCache s_frame;

// Begins the cache for the renderer's frame of that serial.
[[gnu::noinline]] void BeginFrameCache(uint64_t serial, uint64_t frame);

inline void Refresh(Platform::Renderer* renderer) {
    if (!renderer) return;
    const uint64_t frame = renderer->FrameSerial(), serial = renderer->Serial();
    if (s_frame.qwSerial != serial || s_frame.qwFrame != frame) BeginFrameCache(serial, frame);
}

// The look-up of FrameNow, once a frame.
[[gnu::noinline]] Platform::Renderer* FindFrame(uint64_t stamp, Scene** scene, uint64_t* serial);

// FrameOfScene, inlined for the model's draws.
inline Platform::Renderer* FrameNow(Scene** scene, uint64_t* serial) {
    const uint64_t stamp = Platform::Renderer::DrawingStamp();
    if (stamp != s_frame.qwStamp) return FindFrame(stamp, scene, serial);
    *scene = s_frame.pScene;
    if (serial) *serial = s_frame.qwSerial;
    return s_frame.pDrawing;
}

// The data of an animation handle from any manager (null for none). Within a frame the answer is kept:
// a package cannot go away while a frame is drawn.
const AnimationData* FindClip(DWORD handle, Platform::Renderer* renderer);

// Meshes drawn one after another at one world matrix with one palette and flags, given to the renderer
// in one call (the renderer's per-draw work is then a few stores).
class MeshBatch {
public:
    void Add(Platform::Renderer* renderer, const Matrix4* world, int palette, uint32_t flags,
             const Platform::Renderer::MeshPart& part) {
        if (m_count > 0 && (m_count == CAPACITY || renderer != m_renderer || world != m_world ||
                            palette != m_palette || flags != m_flags))
            Flush();
        m_renderer = renderer;
        m_world = world;
        m_palette = palette;
        m_flags = flags;
        m_parts[m_count++] = part;
    }
    // The meshes of one model in turn, as Add would take each (tinted by colour): one check for them all
    // when they join the meshes waiting.
    void AddAll(Platform::Renderer* renderer, const Matrix4* world, int palette, uint32_t flags,
                const std::vector<Platform::Renderer::MeshPart>& parts, DWORD colour) {
        const int n = static_cast<int>(parts.size());
        if (m_count + n >= CAPACITY || (m_count > 0 && (renderer != m_renderer || world != m_world ||
                                                         palette != m_palette || flags != m_flags))) {
            for (Platform::Renderer::MeshPart part : parts) {
                part.argb = Modulate(part.argb, colour);
                Add(renderer, world, palette, flags, part);
            }
            return;
        }
        m_renderer = renderer;
        m_world = world;
        m_palette = palette;
        m_flags = flags;
        Join(parts, colour);
    }
    // The same for meshes of the renderer, world and flags of those waiting (the parts of one body), as
    // AddAll would join them to those; false, with nothing done, when it would not.
    bool Append(int palette, const std::vector<Platform::Renderer::MeshPart>& parts, DWORD colour) {
        if (m_count == 0 || palette != m_palette || m_count + static_cast<int>(parts.size()) >= CAPACITY) return false;
        Join(parts, colour);
        return true;
    }
    // Before anything else draws, so that the draws keep their order.
    void Flush() {
        if (m_count > 0) m_renderer->DrawMeshes(&m_world->m[0][0], m_palette, m_flags, m_parts, m_count);
        m_count = 0;
    }

private:
    // A model has a mesh or two: copied in place, not through a call.
    void Join(const std::vector<Platform::Renderer::MeshPart>& parts, DWORD colour) {
        Platform::Renderer::MeshPart* out = m_parts + m_count;
        if (colour == 0xFFFFFFFF)
            for (const Platform::Renderer::MeshPart& part : parts) *out++ = part;
        else
            for (const Platform::Renderer::MeshPart& part : parts) *out++ = {part.mesh, part.texture, Modulate(part.argb, colour)};
        m_count += static_cast<int>(parts.size());
    }

    static constexpr int CAPACITY = 32;
    Platform::Renderer* m_renderer = nullptr;
    const Matrix4* m_world = nullptr;  // lives until the flush
    int m_palette = 0;
    uint32_t m_flags = 0;
    int m_count = 0;
    Platform::Renderer::MeshPart m_parts[CAPACITY];
};

// What the parts of one draw share: the renderer and its serial, the view, the reach of the world
// matrix's scale and, for parts that play the body's motion unblended, its pose and palette; and their
// meshes waiting to be drawn together.
struct BodyDraw {
    Platform::Renderer* renderer = nullptr;
    uint64_t qwSerial = 0;
    const Frustum* pFrustum = nullptr;  // null: everything is in view
    float fScale = 1.0f;
    bool bShared = false;  // the parts' pose is the same (one motion record, one time)
    bool bRequest = false;
    PoseRequest request;
    uint64_t qwSkeleton = 0;
    int nPalette = -1;
    const Matrix4* pWorld = nullptr;  // what every part's transform equals
    MeshBatch batch;
};

// The meshes of a body's parts drawn together, as one batch of them (each tinted by the colour), kept
// by the parts: the crowd shares its body models, so bodies of the same parts draw the same list. Known
// by the parts, the model data each held and the upload of its meshes, so that a part loaded or
// uploaded again since is never drawn by it.
struct KnownBody {
    static constexpr int MAX_PARTS = 8;
    static constexpr int MAX_MESHES = 31;  // the meshes one batch takes
    int nCount = -1;  // none
    Model* apParts[MAX_PARTS] = {};
    const ModelData* apData[MAX_PARTS] = {};
    uint64_t aqwUpload[MAX_PARTS] = {};
    float fReach = 0.0f;  // the largest reach of a part about the body's origin
    DWORD dwColour = 0;
    uint64_t qwSerial = 0;  // the renderer's the meshes are on
    int nMeshes = 0;
    int nDrawn = 0;  // the parts given
    Platform::Renderer::MeshPart aMeshes[MAX_MESHES];

    // The tag of a body's parts (count at most MAX_PARTS) in a colour: bodies of the same parts tinted
    // otherwise keep theirs too. Never 0.
    static uint64_t Tag(Model* const* parts, int count, DWORD colour) {
        uint64_t h = static_cast<uint64_t>(count) ^ (static_cast<uint64_t>(colour) << 8);
        for (int i = 0; i < count; ++i) h = (h ^ (reinterpret_cast<uintptr_t>(parts[i]) >> 6)) * 0x9E3779B97F4A7C15ull;
        return h | 1;
    }
};

// The bodies kept, found by their tags (on four cache lines: a crowd shows a few dozen looks, drawn in no
// order); a body kept anew takes the place of the one kept longest ago.
struct alignas(64) KnownBodies {
    static constexpr int COUNT = 32;
    uint64_t aqwTag[COUNT] = {};
    int nNext = 0;
    KnownBody aBody[COUNT];

    KnownBody* Find(uint64_t tag) {
        for (int i = 0; i < COUNT; ++i)
            if (aqwTag[i] == tag) return &aBody[i];
        return nullptr;
    }
    KnownBody* Replace(uint64_t tag) {
        const int i = nNext;
        nNext = (nNext + 1) % COUNT;
        aqwTag[i] = tag;
        return &aBody[i];
    }
};
extern KnownBodies s_knownBodies;

// The largest axis scale of a world matrix: a scaled model (a ground or water tile is the unit shape
// scaled) reaches as far as it takes it.
inline float ReachScale(const Matrix4& world) {
    float scale2 = 0.0f;
    for (int r = 0; r < 3; ++r)
        scale2 = std::max(scale2, Vector3(world.m[r][0], world.m[r][1], world.m[r][2]).LengthSq());
    return std::sqrt(scale2);
}

class alignas(64) CModel final : public Model {
public:
    CModel() { _ComponentReference(this); }
    BOOL Load(const char* folder, const char* file) override;
    BOOL LoadAnimation(const char* folder, const char* file) override;
    void ResetAnimation() override;
    void SetAnimation(const AnimRecord* motion) override { m_pAnimation = motion; }

    // The hit motion plays over the current one for the blend time, fading in and out; the next Render
    // (or bone query) uses it once.
    BOOL BlendAnimation(const AnimRecord* motion, DWORD time, DWORD blendTime) override;
    DWORD GetAnimationLength() override;
    void SetFrame(DWORD time) override;
    void SetDrawn(BOOL drawn) override { m_bDrawn = drawn != 0; }
    void SetColour(DWORD colour) override { m_dwColour = colour; }
    void SetTransform(const Vector3& position, const Quaternion& rotation) override;
    void SetWorldMatrix(const Matrix4& world) override { m_matWorld = world; }
    int Render(DWORD time, int mode, int b) override;

    // In a frame, the parts are drawn with one look-up of the frame and the view, and their shared pose
    // asked for once; outside one (or for another kind of model) each draws as its own Render does.
    int RenderParts(Model* const* parts, int count, const Matrix4& world, const AnimRecord* motion, DWORD time,
                    DWORD colour, int mode) override;

    Vector3 GetBoundBox() override;
    Matrix4 GetBoneMatrix(const char* bone, DWORD time) override { return BoneFrame(bone, time); }

    // Held on a body of this kind, it is placed and drawn without the calls between.
    int RenderOnBone(Model* body, const char* bone, const Matrix4& world, DWORD time, DWORD colour,
                     Matrix4* placed) override;

    void GetAnimatedMatrix(Matrix4* out, DWORD time) override;
    BOOL IntersectRay(const Vector3* origin, const Vector3* direction, int flag) override;
    BOOL IsVisible() override;
    int HitTest(int arg) override { return 0; }
    int RenderShadow(const Matrix4& world, const AnimRecord* motion, DWORD time, DWORD colour) override;
    const char* GetFileName() override { return m_strFile.c_str(); }
    Matrix4 GetWorldMatrix() override { return m_matWorld; }
    DWORD GetColour() override { return m_dwColour; }
    const AnimRecord* GetAnimation() override { return m_pAnimation; }
    int GetRenderCount() override { return m_nRenderCount; }
    DWORD GetLastRenderTime() override { return m_dwLastRenderTime; }
    int GetLastRenderMode() override { return m_nLastRenderMode; }

private:
    // The part as a model of this kind; null for another kind (or none).
    static CModel* OfThisKind(Model* part) {
        // The class is this package's own: its type's record is one object, known by its address.
        return part && &typeid(*part) == &typeid(CModel) ? static_cast<CModel*>(part) : nullptr;
    }

    // The node of a bone, the one asked last found with one comparison (the callers name their bones by
    // the same few strings).
    int NodeOf(const char* bone);

    // Whether the body kept is of these parts as they are now, uploaded to the renderer of that serial
    // and tinted by the colour; blending: a part has a blend waiting.
    static bool Matches(const KnownBody& known, Model* const* parts, int count, DWORD colour, uint64_t serial,
                        bool* blending);

    // Whether the body's parts draw as one batch well inside the view: every one of this kind, with its
    // meshes on the renderer, of one skeleton, their meshes few enough for one batch (and one at least).
    static bool Keepable(Model* const* parts, int count, uint64_t serial);

    // Keeps a body Keepable found so.
    static void Remember(KnownBody* known, Model* const* parts, int count, float reach, DWORD colour,
                         uint64_t serial);

    // A kept body well inside the view, none of its parts blending: each part is left as its draw would
    // leave it, and the meshes are drawn as the parts' batch would draw them.
    static int DrawKnown(const KnownBody& known, BodyDraw* body, Model* const* parts, int count,
                         const AnimRecord* motion, DWORD time, DWORD colour, int mode);

    // A bone's matrix in the model's space at the time (GetBoneMatrix).
    Matrix4 BoneFrame(const char* bone, DWORD time);

    // What every Render records; whether a blend was waiting for it (it serves this one).
    bool BeginRender(DWORD time, int mode) {
        Rendered(time, mode);
        return std::exchange(m_bBlend, false);
    }
    void Rendered(DWORD time, int mode) {
        ++m_nRenderCount;
        m_dwLastRenderTime = time;
        m_nLastRenderMode = mode;
        m_dwPoseTime = time;
    }

    // Draws the loaded model at the transform set last when it is in view: 1 when drawn.
    [[gnu::always_inline]] int Draw(BodyDraw* body, DWORD time, int mode, bool blend);

    const AnimRecord* CurrentAnimation() const {
        if (m_pAnimation) return m_pAnimation;
        return m_bOwnAnimation ? &m_ownAnimation : nullptr;
    }

    // refreshed: the frame's cache is known to be the renderer's current frame.
    PoseRequest Request(DWORD time, bool blend, Platform::Renderer* renderer, bool refreshed = false) const;

    static PoseRequest RequestOf(const AnimRecord* record, DWORD time, Platform::Renderer* renderer,
                                 bool refreshed = false);

    // This frame's palette of the pose, shared with every part posed the same way in the frame.
    int PaletteOf(Platform::Renderer* renderer, const PoseRequest& request, bool refreshed = false);

    // The palette of the body's pose (its motion, set last, at the time) for this model's skeleton, as
    // PaletteOf finds it for the pose's request; the request is the body's from then on.
    int BodyPalette(BodyDraw* body, DWORD time, Platform::Renderer* renderer);

    // This frame's palette of the model unanimated (as PaletteOf finds it), kept by the model: a weapon
    // asks for it between its holders' bodies, whose poses then stay the last asked for.
    int StillPalette(Platform::Renderer* renderer);

    // scale: ReachScale of the transform set last.
    bool InView(const Frustum* frustum, float scale) const;

    // What a body's draw reads and writes of every part each frame comes first, on the model's first
    // cache line, the world matrix on the second.
    DWORD m_dwColour = 0xFFFFFFFF;
    std::shared_ptr<ModelData> m_data;
    const AnimRecord* m_pAnimation = nullptr;
    DWORD m_dwPoseTime = 0;
    int m_nRenderCount = 0;
    DWORD m_dwLastRenderTime = 0;
    int m_nLastRenderMode = 1;
    float m_fOriginReach = 0.0f;
    bool m_bDrawn = false;
    bool m_bBlend = false;
    alignas(64) Matrix4 m_matWorld;
    DWORD m_dwFrameTime = 0;
    float m_fReach = 0.0f;
    Vector3 m_vCentre;
    std::string m_strFile;
    AnimRecord m_ownAnimation{};
    bool m_bOwnAnimation = false;
    AnimRecord m_blend{};
    DWORD m_dwBlendTime = 0, m_dwBlendLength = 0;
    std::vector<Matrix4> m_vecGlobals, m_vecPalette;
    const char* m_pLastBone = nullptr;
    int m_nLastBone = -1;
    uint64_t m_qwStillEpoch = ~0ull, m_qwStillSkeleton = 0;  // the epoch of none: never a frame's
    int m_nStillPalette = -1;
};

}  // namespace graphics3d::model
