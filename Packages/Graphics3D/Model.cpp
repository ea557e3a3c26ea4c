// The model: a shared model file (ModelData.h) drawn through the scene's renderer, skinned on the GPU
// with the pose of the animation set last. Parts of one creature share their skeleton: the pose of a
// frame is worked out once and its palette serves every part drawn with the same animation and time.
#include "Graphics3D.h"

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

namespace graphics3d {
namespace {

// An own animation whose frames no manager could give plays this long.
constexpr AnimRecord DEFAULT_OWN_ANIMATION{0, MODEL_FRAMES_PER_SECOND - 1, MODEL_FRAMES_PER_SECOND, 0};

// "folder/file": the file may begin with a separator and may hold sub-folders.
std::string JoinPath(const char* folder, const char* file) {
    std::string name = file ? file : "";
    size_t skip = 0;
    while (skip < name.size() && (name[skip] == '/' || name[skip] == '\\')) ++skip;
    name.erase(0, skip);
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + name;
}

DWORD ModulateChannel(DWORD a, DWORD b, int shift) {
    const DWORD ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    return ((ca * cb + 127) / 255) << shift;
}

DWORD Modulate(DWORD a, DWORD b) {
    if (b == 0xFFFFFFFF) return a;  // white leaves every channel as it is
    return ModulateChannel(a, b, 24) | ModulateChannel(a, b, 16) | ModulateChannel(a, b, 8) | ModulateChannel(a, b, 0);
}

DWORD FrameCount(const AnimRecord& record) {
    if (record.dwFrameCount) return record.dwFrameCount;
    return record.dwEndFrame >= record.dwStartFrame ? record.dwEndFrame - record.dwStartFrame + 1 : 0;
}

// The clip frame of a range at a time: looping over the range's length, or held at its last frame.
float RangeFrame(const AnimRecord& record, DWORD time, bool loop) {
    const double length = static_cast<double>(FrameCount(record)) * 1000.0 / MODEL_FRAMES_PER_SECOND;
    double t = static_cast<double>(time);
    if (loop && length > 0.0) t = std::fmod(t, length);
    const double frame = record.dwStartFrame + t * MODEL_FRAMES_PER_SECOND / 1000.0;
    return static_cast<float>(std::min(frame, static_cast<double>(std::max(record.dwEndFrame, record.dwStartFrame))));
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
};
FrameCache s_frame;

[[gnu::noinline]] void BeginFrameCache(uint64_t serial, uint64_t frame) {
    s_frame.qwStamp = 0;
    ++s_frame.qwEpoch;
    s_frame.qwSerial = serial;
    s_frame.qwFrame = frame;
    s_frame.pScene = nullptr;
    s_frame.clips.clear();
    s_frame.poses.Clear();
    s_frame.bLast = false;
    s_frame.bLastRequest = false;
    s_frame.bGlobals = false;
    s_frame.pBoneData = nullptr;
}

inline void Refresh(Platform::Renderer* renderer) {
    if (!renderer) return;
    const uint64_t frame = renderer->FrameSerial(), serial = renderer->Serial();
    if (s_frame.qwSerial != serial || s_frame.qwFrame != frame) BeginFrameCache(serial, frame);
}

bool SameRecord(const AnimRecord& a, const AnimRecord& b) {
    return a.dwStartFrame == b.dwStartFrame && a.dwEndFrame == b.dwEndFrame && a.dwFrameCount == b.dwFrameCount &&
           a.dwHandle == b.dwHandle;
}

}  // namespace

namespace {

// The look-up of FrameNow, once a frame.
[[gnu::noinline]] Platform::Renderer* FindFrame(uint64_t stamp, Scene** scene, uint64_t* serial) {
    Platform::Renderer* renderer = Platform::Renderer::Drawing();
    if (!renderer) return nullptr;
    Refresh(renderer);
    if (!s_frame.pScene) {
        SceneAccess access;
        if (!access.Get() || access.GetRenderer() != renderer) return nullptr;
        s_frame.pScene = access.Get();
    }
    s_frame.qwStamp = stamp;
    s_frame.pDrawing = renderer;
    *scene = s_frame.pScene;
    if (serial) *serial = s_frame.qwSerial;
    return s_frame.pDrawing;
}

// FrameOfScene, inlined for this file's draws.
inline Platform::Renderer* FrameNow(Scene** scene, uint64_t* serial) {
    const uint64_t stamp = Platform::Renderer::DrawingStamp();
    if (stamp != s_frame.qwStamp) return FindFrame(stamp, scene, serial);
    *scene = s_frame.pScene;
    if (serial) *serial = s_frame.qwSerial;
    return s_frame.pDrawing;
}

}  // namespace

// The renderer and scene of the frame being drawn, looked up once a frame; null outside a frame of the
// scene's renderer.
Platform::Renderer* FrameOfScene(Scene** scene, uint64_t* serial) { return FrameNow(scene, serial); }

namespace {

// The data of an animation handle from any manager (null for none). Within a frame the answer is kept:
// a package cannot go away while a frame is drawn.
const AnimationData* FindClip(DWORD handle, Platform::Renderer* renderer) {
    if (!handle) return nullptr;
    if (renderer) {
        Refresh(renderer);
        for (const auto& [known, data] : s_frame.clips)
            if (known == handle) return data;
    }
    const AnimationData* data = nullptr;
    if (AnimationMgr* manager = MakeComponentAs<AnimationMgr>("AnimationMgr")) {
        data = manager->GetAnimation(handle);
        manager->Release();
    }
    if (renderer) s_frame.clips.emplace_back(handle, data);
    return data;
}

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
KnownBodies s_knownBodies;

// The largest axis scale of a world matrix: a scaled model (a ground or water tile is the unit shape
// scaled) reaches as far as it takes it.
inline float ReachScale(const Matrix4& world) {
    float scale2 = 0.0f;
    for (int r = 0; r < 3; ++r)
        scale2 = std::max(scale2, Vector3(world.m[r][0], world.m[r][1], world.m[r][2]).LengthSq());
    return std::sqrt(scale2);
}

// Whether a sphere lies inside every plane with room to spare: then so does every sphere within it, and
// the margin covers the rounding of the distances either way.
// Every body drawn asks it: with SSE four planes at a time, each sum formed in the same order as the
// plain loop's.
bool WellInside(const Frustum& frustum, const Vector3& centre, float radius) {
    const float size = 1.0f + std::fabs(centre.x) + std::fabs(centre.y) + std::fabs(centre.z) + radius;
#if defined(__SSE2__)
    const Frustum::PlaneLanes lanes = frustum.Distances(centre);
    const __m128 r = _mm_set1_ps(radius), sz = _mm_set1_ps(size), k = _mm_set1_ps(1e-4f), sign = _mm_set1_ps(-0.0f);
    const auto short_of = [&](int group) {
        const __m128 margin = _mm_mul_ps(k, _mm_add_ps(sz, _mm_andnot_ps(sign, lanes.d[group])));
        return _mm_cmplt_ps(lanes.distance[group], _mm_add_ps(r, margin));
    };
    return _mm_movemask_ps(_mm_or_ps(short_of(0), short_of(1))) == 0;
#else
    for (const Plane& plane : frustum.m_aPlane)
        if (plane.Distance(centre) < radius + 1e-4f * (size + std::fabs(plane.d))) return false;
    return true;
#endif
}

class alignas(64) CModel final : public Model {
public:
    CModel() { _ComponentReference(this); }

    BOOL Load(const char* folder, const char* file) override {
        if (!file || !*file) return 0;
        const std::string path = JoinPath(folder, file);
        std::shared_ptr<ModelData> data = LoadModelData(path);
        if (!data) return 0;
        m_data = std::move(data);
        m_pLastBone = nullptr;
        m_nLastBone = -1;
        m_strFile = path;
        // The view test's sphere about the bind pose: a margin of half its size, for poses reaching past it.
        m_vCentre = (m_data->vMin + m_data->vMax) * 0.5f;
        m_fReach = (m_data->vMax - m_data->vMin).Length() * 0.75f;
        // How far a transform scaled by 1 can take that sphere's points from the model's origin: its
        // centre moves at most the sum of its coordinates' sizes.
        m_fOriginReach = std::fabs(m_vCentre.x) + std::fabs(m_vCentre.y) + std::fabs(m_vCentre.z) + m_fReach;
        return 1;
    }

    BOOL LoadAnimation(const char* folder, const char* file) override {
        const std::string path = JoinPath(folder, file);
        if (!file || !*file || !Platform::FileExists(path)) return 0;
        AnimRecord own = DEFAULT_OWN_ANIMATION;
        if (AnimationMgr* manager = MakeComponentAs<AnimationMgr>("AnimationMgr")) {
            AnimRecord* record = manager->Load(folder, file);
            if (record) {
                own = *record;
                manager->FreeRecord(record);
            }
            manager->Release();
            if (!record) return 0;
        }
        m_ownAnimation = own;
        m_bOwnAnimation = true;
        return 1;
    }

    void ResetAnimation() override {
        m_bOwnAnimation = false;
        m_pAnimation = nullptr;
    }

    void SetAnimation(const AnimRecord* motion) override { m_pAnimation = motion; }

    // The hit motion plays over the current one for the blend time, fading in and out; the next Render
    // (or bone query) uses it once.
    BOOL BlendAnimation(const AnimRecord* motion, DWORD time, DWORD blendTime) override {
        const bool running = time < blendTime;
        m_bBlend = running && motion;
        if (m_bBlend) {
            m_blend = *motion;
            m_dwBlendTime = time;
            m_dwBlendLength = blendTime;
        }
        return running ? 1 : 0;
    }

    DWORD GetAnimationLength() override {
        const AnimRecord* record = CurrentAnimation();
        if (!record) return 0;
        return static_cast<DWORD>(static_cast<unsigned long long>(FrameCount(*record)) * 1000 / MODEL_FRAMES_PER_SECOND);
    }

    void SetFrame(DWORD time) override {
        m_dwFrameTime = time;
        m_dwPoseTime = time;
    }
    void SetDrawn(BOOL drawn) override { m_bDrawn = drawn != 0; }
    void SetColour(DWORD colour) override { m_dwColour = colour; }
    void SetTransform(const Vector3& position, const Quaternion& rotation) override {
        m_matWorld = Matrix4::World(position, rotation);
    }
    void SetWorldMatrix(const Matrix4& world) override { m_matWorld = world; }

    int Render(DWORD time, int mode, int b) override {
        const bool blend = BeginRender(time, mode);
        if (!m_data) return 0;
        BodyDraw body;
        Scene* scene = nullptr;
        body.renderer = FrameNow(&scene, &body.qwSerial);
        SceneAccess access(body.renderer == nullptr);  // outside a frame: looked up for this draw
        if (!body.renderer) {
            body.renderer = access.GetRenderer();
            scene = access.Get();
            if (!body.renderer) return 0;
            body.qwSerial = body.renderer->Serial();
        }
        if (scene) {
            body.pFrustum = scene->GetFrustum();
            body.fScale = ReachScale(m_matWorld);
        }
        body.pWorld = &m_matWorld;
        const int drawn = Draw(&body, time, mode, blend);
        body.batch.Flush();
        return drawn;
    }

    // In a frame, the parts are drawn with one look-up of the frame and the view, and their shared pose
    // asked for once; outside one (or for another kind of model) each draws as its own Render does.
    int RenderParts(Model* const* parts, int count, const Matrix4& world, const AnimRecord* motion, DWORD time,
                    DWORD colour, int mode) override {
        BodyDraw body;
        Scene* scene = nullptr;
        body.renderer = FrameNow(&scene, &body.qwSerial);
        if (!body.renderer) return Model::RenderParts(parts, count, world, motion, time, colour, mode);
        body.pFrustum = scene->GetFrustum();
        body.fScale = ReachScale(world);
        body.pWorld = &world;
        body.bShared = motion != nullptr;  // without one, each part plays its own animation
        const uint64_t tag = motion && count <= KnownBody::MAX_PARTS ? KnownBody::Tag(parts, count, colour) : 0;
        KnownBody* known = tag ? s_knownBodies.Find(tag) : nullptr;
        bool blending = false;
        const bool matched = known && Matches(*known, parts, count, colour, body.qwSerial, &blending);
        // A body well inside the view needs no test for each part.
        float reach = 0.0f;
        if (matched)
            reach = known->fReach;
        else
            for (int i = 0; i < count; ++i)
                if (const CModel* model = OfThisKind(parts[i])) reach = std::max(reach, model->m_fOriginReach);
        if (body.pFrustum && WellInside(*body.pFrustum, world.GetTranslation(), reach * body.fScale))
            body.pFrustum = nullptr;
        if (matched && !blending && !body.pFrustum) return DrawKnown(*known, &body, parts, count, motion, time, colour, mode);
        int drawn = 0;
        bool first = true;
        for (int i = 0; i < count; ++i) {
            Model* part = parts[i];
            if (!part) continue;
            const bool isFirst = std::exchange(first, false);
            CModel* model = OfThisKind(part);
            if (!model) {
                body.batch.Flush();
                drawn += RenderPart(part, world, motion, time, colour, mode, isFirst);
                continue;
            }
            model->m_pAnimation = motion;
            model->m_matWorld = world;
            if (isFirst) model->m_dwFrameTime = time;
            model->m_dwColour = colour;
            const bool blend = model->BeginRender(time, mode);
            if (ModelData* data = model->m_data.get()) {
                // Posed as the part before it, in a body well inside the view, a part joins its meshes
                // to those waiting as its Draw would, without its checks.
                if (!blend && !body.pFrustum && body.nPalette >= 0 && body.qwSkeleton == data->qwSkeleton &&
                    body.batch.Append(body.nPalette, data->Upload(body.renderer, body.qwSerial)->vecParts, colour))
                    ++drawn;
                else if (model->Draw(&body, time, mode, blend))
                    ++drawn;
            }
            model->m_bDrawn = true;
        }
        body.batch.Flush();
        if (tag && !matched && Keepable(parts, count, body.qwSerial))
            Remember(known ? known : s_knownBodies.Replace(tag), parts, count, reach, colour, body.qwSerial);
        return drawn;
    }

    Vector3 GetBoundBox() override {
        if (!m_data) return Vector3();
        const Vector3 size = m_data->vMax - m_data->vMin;
        return Vector3(size.x, size.z, size.y);
    }

    Matrix4 GetBoneMatrix(const char* bone, DWORD time) override { return BoneFrame(bone, time); }

    // Held on a body of this kind, it is placed and drawn without the calls between.
    int RenderOnBone(Model* body, const char* bone, const Matrix4& world, DWORD time, DWORD colour,
                     Matrix4* placed) override {
        CModel* holder = OfThisKind(body);
        if (!holder) return Model::RenderOnBone(body, bone, world, time, colour, placed);
        m_matWorld = holder->BoneFrame(bone, time) * world;
        if (placed) *placed = m_matWorld;
        m_dwColour = colour;
        return CModel::Render(time, 1, 1);
    }

    void GetAnimatedMatrix(Matrix4* out, DWORD time) override {
        if (!out) return;
        *out = Matrix4::Identity();
        const AnimRecord* record = CurrentAnimation();
        if (!record || !record->dwHandle) return;
        SceneAccess scene;
        const AnimationData* clip = FindClip(record->dwHandle, scene.GetRenderer());
        if (!clip || clip->vecTracks.empty() || clip->vecTracks[0].vecKeys.empty()) return;
        const float frame = RangeFrame(*record, time, false);
        // The node the clip moves first; a model without it takes the track's pose as the node's.
        const int node = m_data ? m_data->FindNode(clip->vecTracks[0].strBone.c_str()) : -1;
        if (node >= 0) {
            PoseRequest request;
            request.pClip = clip;
            request.fFrame = frame;
            m_data->Pose(request, &m_vecGlobals);
            *out = m_data->NodeFrame(m_vecGlobals, node);
            return;
        }
        AnimationData single;
        single.vecTracks.push_back(clip->vecTracks[0]);
        ModelData one;
        one.vecNodes.push_back(ModelNode{clip->vecTracks[0].strBone, -1, Matrix4::Identity()});
        PoseRequest request;
        request.pClip = &single;
        request.fFrame = frame;
        one.Pose(request, &m_vecGlobals);
        *out = m_vecGlobals[0];
    }

    BOOL IntersectRay(const Vector3* origin, const Vector3* direction, int flag) override {
        if (!m_data || !origin || !direction) return 0;
        bool ok = false;
        const Matrix4 inverse = m_matWorld.Inverse(&ok);
        if (!ok) return 0;
        SceneAccess scene;
        m_data->Pose(Request(m_dwPoseTime, false, scene.GetRenderer()), &m_vecGlobals);
        m_data->Palette(m_vecGlobals, &m_vecPalette);
        return m_data->IntersectRay(m_vecPalette, inverse.TransformPoint(*origin), inverse.TransformNormal(*direction))
                   ? 1
                   : 0;
    }

    BOOL IsVisible() override {
        if (!m_data) return 0;
        SceneAccess scene;
        if (!scene.Get()) return 1;
        return InView(scene.Get()->GetFrustum(), ReachScale(m_matWorld)) ? 1 : 0;
    }

    int HitTest(int arg) override { return 0; }

    int RenderShadow(const Matrix4& world, const AnimRecord* motion, DWORD time, DWORD colour) override {
        if (!m_data) return 0;
        SceneAccess scene;
        Platform::Renderer* renderer = scene.GetRenderer();
        if (!renderer) return 0;
        const ModelData::Gpu* gpu = m_data->Upload(renderer);
        const AnimRecord* record = motion ? motion : (m_bOwnAnimation ? &m_ownAnimation : nullptr);
        const int palette = PaletteOf(renderer, RequestOf(record, time, renderer));
        if (palette < 0) return 0;
        MeshBatch batch;
        for (Platform::MeshId mesh : gpu->vecMeshes)
            batch.Add(renderer, &world, palette, Platform::DRAW_SHADOW | Platform::DRAW_UNLIT,
                      Platform::Renderer::MeshPart{mesh, 0, colour});
        batch.Flush();
        return 1;
    }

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
    int NodeOf(const char* bone) {
        if (!bone) return -1;
        if (bone == m_pLastBone && m_nLastBone >= 0 && size_t(m_nLastBone) < m_data->vecNodes.size() &&
            m_data->vecNodes[size_t(m_nLastBone)].strName == bone)
            return m_nLastBone;
        const int node = m_data->FindNode(bone);
        m_pLastBone = node >= 0 ? bone : nullptr;
        m_nLastBone = node;
        return node;
    }

    // Whether the body kept is of these parts as they are now, uploaded to the renderer of that serial
    // and tinted by the colour; blending: a part has a blend waiting.
    static bool Matches(const KnownBody& known, Model* const* parts, int count, DWORD colour, uint64_t serial,
                        bool* blending) {
        if (known.nCount != count || known.dwColour != colour || known.qwSerial != serial) return false;
        bool blend = false;
        for (int i = 0; i < count; ++i) {
            if (parts[i] != known.apParts[i]) return false;
            if (!parts[i]) continue;
            const CModel* model = OfThisKind(parts[i]);
            if (!model || model->m_data.get() != known.apData[i] ||
                known.apData[i]->Uploaded().qwUpload != known.aqwUpload[i])
                return false;
            blend |= model->m_bBlend;
        }
        *blending = blend;
        return true;
    }

    // Whether the body's parts draw as one batch well inside the view: every one of this kind, with its
    // meshes on the renderer, of one skeleton, their meshes few enough for one batch (and one at least).
    static bool Keepable(Model* const* parts, int count, uint64_t serial) {
        int meshes = 0, held = 0;
        uint64_t skeleton = 0;
        for (int i = 0; i < count; ++i) {
            if (!parts[i]) continue;
            const CModel* model = OfThisKind(parts[i]);
            const ModelData* data = model ? model->m_data.get() : nullptr;
            if (!data || data->Uploaded().qwSerial != serial || (held++ > 0 && data->qwSkeleton != skeleton)) return false;
            skeleton = data->qwSkeleton;
            meshes += static_cast<int>(data->Uploaded().vecParts.size());
        }
        return held > 0 && meshes <= KnownBody::MAX_MESHES;
    }

    // Keeps a body Keepable found so.
    static void Remember(KnownBody* known, Model* const* parts, int count, float reach, DWORD colour,
                         uint64_t serial) {
        int meshes = 0, held = 0;
        for (int i = 0; i < count; ++i) {
            known->apParts[i] = parts[i];
            if (!parts[i]) continue;
            const ModelData* data = static_cast<const CModel*>(parts[i])->m_data.get();
            for (const Platform::Renderer::MeshPart& part : data->Uploaded().vecParts)
                known->aMeshes[meshes++] = {part.mesh, part.texture, Modulate(part.argb, colour)};
            known->apData[i] = data;
            known->aqwUpload[i] = data->Uploaded().qwUpload;
            ++held;
        }
        known->fReach = reach;
        known->dwColour = colour;
        known->qwSerial = serial;
        known->nMeshes = meshes;
        known->nDrawn = held;
        known->nCount = count;
    }

    // A kept body well inside the view, none of its parts blending: each part is left as its draw would
    // leave it, and the meshes are drawn as the parts' batch would draw them.
    static int DrawKnown(const KnownBody& known, BodyDraw* body, Model* const* parts, int count,
                         const AnimRecord* motion, DWORD time, DWORD colour, int mode) {
        CModel* first = nullptr;
        int after = count;  // the parts after the first
        const Matrix4 world = *body->pWorld;  // read once for every part
        for (int i = 0; i < count; ++i) {
            if (!parts[i]) continue;
            CModel* model = static_cast<CModel*>(parts[i]);
            model->m_pAnimation = motion;
            model->m_matWorld = world;
            if (!first) {
                first = model;
                after = i + 1;
                model->m_dwFrameTime = time;
            }
            model->m_dwColour = colour;
            model->Rendered(time, mode);  // no blend waits
            model->m_bDrawn = true;
        }
        const int palette = first->BodyPalette(body, time, body->renderer);
        if (palette >= 0) {
            const uint32_t flags = mode == 0 ? static_cast<uint32_t>(Platform::DRAW_HIGHLIGHT) : 0u;
            if (known.nMeshes > 0)
                body->renderer->DrawMeshes(&body->pWorld->m[0][0], palette, flags, known.aMeshes, known.nMeshes);
            return known.nDrawn;
        }
        // Without a palette each part asks for it again, as its own draw would.
        int drawn = 0;
        for (int i = after; i < count; ++i)
            if (parts[i]) drawn += static_cast<CModel*>(parts[i])->Draw(body, time, mode, false);
        body->batch.Flush();
        return drawn;
    }

    // A bone's matrix in the model's space at the time (GetBoneMatrix).
    Matrix4 BoneFrame(const char* bone, DWORD time) {
        const int node = m_data ? NodeOf(bone) : -1;
        if (node < 0) return Matrix4::Identity();
        Scene* frameScene = nullptr;
        Platform::Renderer* renderer = FrameNow(&frameScene, nullptr);
        if (!renderer) {
            SceneAccess scene;
            m_data->Pose(Request(time, m_bBlend, scene.GetRenderer()), &m_vecGlobals);
            return m_data->NodeFrame(m_vecGlobals, node);
        }
        // The skeleton's nodes are posed alike whether the rest are posed too or not.
        const PoseRequest request = Request(time, m_bBlend, renderer, true);
        if (s_frame.bGlobals && static_cast<size_t>(node) < m_data->nSkeleton &&
            s_frame.globalsKey == PoseKey{m_data->qwSkeleton, request}) {
            if (s_frame.pBoneData != m_data.get() || s_frame.nBoneNode != node) {
                s_frame.boneFrame = m_data->NodeFrame(s_frame.globals, node);
                s_frame.pBoneData = m_data.get();
                s_frame.nBoneNode = node;
            }
            return s_frame.boneFrame;
        }
        m_data->Pose(request, &m_vecGlobals);
        return m_data->NodeFrame(m_vecGlobals, node);
    }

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
    [[gnu::always_inline]] int Draw(BodyDraw* body, DWORD time, int mode, bool blend) {
        if (!InView(body->pFrustum, body->fScale)) return 0;
        Platform::Renderer* renderer = body->renderer;
        const ModelData::Gpu* gpu = m_data->Upload(renderer, body->qwSerial);
        // A pose and its palette are the same for every part posed alike in the frame.
        const bool shared = body->bShared && !blend;
        int palette = -1;
        if (shared && body->nPalette >= 0 && body->qwSkeleton == m_data->qwSkeleton) {
            palette = body->nPalette;
        } else if (shared) {
            palette = BodyPalette(body, time, renderer);
            if (palette >= 0) {
                body->qwSkeleton = m_data->qwSkeleton;
                body->nPalette = palette;
            }
        } else if (!blend && !CurrentAnimation()) {
            palette = StillPalette(renderer);
        } else {
            palette = PaletteOf(renderer, Request(time, blend, renderer, true), true);
        }
        if (palette < 0) return 0;
        const uint32_t flags = mode == 0 ? static_cast<uint32_t>(Platform::DRAW_HIGHLIGHT) : 0u;
        body->batch.AddAll(renderer, body->pWorld, palette, flags, gpu->vecParts, m_dwColour);
        return 1;
    }

    const AnimRecord* CurrentAnimation() const {
        if (m_pAnimation) return m_pAnimation;
        return m_bOwnAnimation ? &m_ownAnimation : nullptr;
    }

    // refreshed: the frame's cache is known to be the renderer's current frame.
    PoseRequest Request(DWORD time, bool blend, Platform::Renderer* renderer, bool refreshed = false) const {
        PoseRequest request = RequestOf(CurrentAnimation(), time, renderer, refreshed);
        if (blend && m_dwBlendLength > 0) {
            request.pBlendClip = FindClip(m_blend.dwHandle, renderer);
            request.fBlendFrame = RangeFrame(m_blend, m_dwBlendTime, false);
            const float t = static_cast<float>(m_dwBlendTime) / static_cast<float>(m_dwBlendLength);
            request.fBlendWeight = std::sin(3.14159265f * std::clamp(t, 0.0f, 1.0f));
        }
        return request;
    }

    static PoseRequest RequestOf(const AnimRecord* record, DWORD time, Platform::Renderer* renderer,
                                 bool refreshed = false) {
        PoseRequest request;
        if (!record) return request;
        // Within a frame the parts of a creature ask the same, one after another.
        if (renderer) {
            if (!refreshed) Refresh(renderer);
            if (s_frame.bLastRequest && s_frame.dwLastTime == time && SameRecord(s_frame.lastRecord, *record))
                return s_frame.lastRequest;
        }
        request.pClip = FindClip(record->dwHandle, renderer);
        request.fFrame = RangeFrame(*record, time, true);
        if (renderer) {
            s_frame.bLastRequest = true;
            s_frame.lastRecord = *record;
            s_frame.dwLastTime = time;
            s_frame.lastRequest = request;
        }
        return request;
    }

    // This frame's palette of the pose, shared with every part posed the same way in the frame.
    int PaletteOf(Platform::Renderer* renderer, const PoseRequest& request, bool refreshed = false) {
        if (!refreshed) Refresh(renderer);
        const PoseKey key{m_data->qwSkeleton, request};
        if (s_frame.bLast && s_frame.last == key) return s_frame.nLastPalette;
        const uint64_t hash = PoseTable::Hash(key);
        int palette = s_frame.poses.Find(key, hash);
        if (palette < 0) {
            // The room first: the renderer asks for its lines as it hands it out, and they arrive while
            // the pose is worked out (a crowd's palettes lie where the frame's rasterising has been).
            float* matrices = nullptr;
            palette = renderer->NewPalette(static_cast<int>(m_data->PosedNodes(m_data->nSkeleton)), &matrices);
            if (palette < 0) return palette;
            m_data->Pose(request, &m_vecGlobals, m_data->nSkeleton);
            static_assert(alignof(Matrix4) == alignof(float));
            m_data->Palette(m_vecGlobals, reinterpret_cast<Matrix4*>(matrices));
            s_frame.poses.Add(key, hash, palette);
            // Kept for the frame (the model's own matrices are only a scratch space).
            std::swap(s_frame.globals, m_vecGlobals);
            s_frame.globalsKey = key;
            s_frame.pBoneData = nullptr;
            s_frame.bGlobals = true;
        }
        s_frame.bLast = true;
        s_frame.last = key;
        s_frame.nLastPalette = palette;
        return palette;
    }

    // The palette of the body's pose (its motion, set last, at the time) for this model's skeleton, as
    // PaletteOf finds it for the pose's request; the request is the body's from then on.
    int BodyPalette(BodyDraw* body, DWORD time, Platform::Renderer* renderer) {
        const AnimRecord& record = *m_pAnimation;
        FrameCache::BodyPose& known = s_frame.bodyPoses[FrameCache::BodyPoseSlot(record, time, m_data->qwSkeleton)];
        if (known.qwEpoch == s_frame.qwEpoch && known.dwTime == time && known.qwSkeleton == m_data->qwSkeleton &&
            SameRecord(known.record, record)) {
            if (!body->bRequest) body->request = known.request;
            body->bRequest = true;
            return known.nPalette;
        }
        if (!body->bRequest) body->request = Request(time, false, renderer, true);
        body->bRequest = true;
        const int palette = PaletteOf(renderer, body->request, true);
        if (palette >= 0) known = {s_frame.qwEpoch, record, time, m_data->qwSkeleton, body->request, palette};
        return palette;
    }

    // This frame's palette of the model unanimated (as PaletteOf finds it), kept by the model: a weapon
    // asks for it between its holders' bodies, whose poses then stay the last asked for.
    int StillPalette(Platform::Renderer* renderer) {
        if (m_qwStillEpoch == s_frame.qwEpoch && m_qwStillSkeleton == m_data->qwSkeleton) return m_nStillPalette;
        const int palette = PaletteOf(renderer, PoseRequest{}, true);
        if (palette >= 0) {
            m_qwStillEpoch = s_frame.qwEpoch;
            m_qwStillSkeleton = m_data->qwSkeleton;
            m_nStillPalette = palette;
        }
        return palette;
    }

    // scale: ReachScale of the transform set last.
    bool InView(const Frustum* frustum, float scale) const {
        if (!frustum) return true;
        return frustum->CheckSphere(m_matWorld.TransformPoint(m_vCentre), m_fReach * scale) != 0;
    }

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

}  // namespace

IComponent* CreateModel() { return new (std::nothrow) CModel; }

}  // namespace graphics3d
