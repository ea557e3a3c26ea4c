// The model: a box read from a model file of this format (text, '#' starts a comment line):
//
//   VDMODEL 1
//   box <min x> <min y> <min z> <max x> <max y> <max z>     model space, z up (optional)
//   colour <AARRGGBB in hex>                               (optional)
//
// drawn as a shaded box with the camera that the scene applied last.
#include "Graphics3D.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <new>
#include <sstream>
#include <string>
#include <vector>
#include "Common/Interface/AnimationMgr.h"
#include "Common/Interface/Model.h"
#include "Platform/Files.h"
#include "Platform/Render.h"
#include "SceneAccess.h"

namespace graphics3d {
namespace {

constexpr char MODEL_HEADER[] = "VDMODEL";
constexpr int MODEL_VERSION = 1;
const Vector3 DEFAULT_BOX_MIN(-0.4f, -0.4f, 0.0f);
const Vector3 DEFAULT_BOX_MAX(0.4f, 0.4f, 1.8f);
constexpr DWORD DEFAULT_COLOUR = 0xFFB4B4B4;
// An own animation whose frames no manager could give plays this long.
constexpr AnimRecord DEFAULT_OWN_ANIMATION{0, MODEL_FRAMES_PER_SECOND - 1, MODEL_FRAMES_PER_SECOND, 0};
const Vector3 LIGHT_DIRECTION = Vector3(0.4f, -0.5f, 0.75f).Normalized();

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
    return ModulateChannel(a, b, 24) | ModulateChannel(a, b, 16) | ModulateChannel(a, b, 8) | ModulateChannel(a, b, 0);
}

DWORD Shade(DWORD argb, float light) {
    auto channel = [&](int shift) {
        float c = static_cast<float>((argb >> shift) & 0xFF) * light;
        return static_cast<DWORD>(std::clamp(c, 0.0f, 255.0f)) << shift;
    };
    return (argb & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

struct ModelFile {
    Vector3 vMin = DEFAULT_BOX_MIN;
    Vector3 vMax = DEFAULT_BOX_MAX;
    DWORD dwColour = DEFAULT_COLOUR;
};

bool ParseModel(const std::string& text, ModelFile* out) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    std::string header;
    int version = 0;
    if (!(in >> header >> version) || header != MODEL_HEADER || version != MODEL_VERSION) return false;
    std::string line;
    std::getline(in, line);
    ModelFile model;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string keyword;
        if (!(fields >> keyword) || keyword[0] == '#') continue;
        if (keyword == "box") {
            Vector3 a, b;
            if (!(fields >> a.x >> a.y >> a.z >> b.x >> b.y >> b.z)) return false;
            model.vMin = Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
            model.vMax = Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
        } else if (keyword == "colour") {
            unsigned long colour = 0;
            if (!(fields >> std::hex >> colour)) return false;
            model.dwColour = static_cast<DWORD>(colour);
        }
        // Other keywords belong to later versions of the format and are skipped.
    }
    *out = model;
    return true;
}

// The six faces of a box as corner indexes (bit 0 x, bit 1 y, bit 2 z: 1 is the maximum), with their
// outward normals.
struct BoxFace {
    int corner[4];
    Vector3 normal;
};
constexpr BoxFace BOX_FACES[6] = {
    {{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 5, 7, 3}, {1, 0, 0}}, {{0, 4, 5, 1}, {0, -1, 0}},
    {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 6, 7, 5}, {0, 0, 1}},
};

class CModel : public Model {
public:
    CModel() { _ComponentReference(this); }

    BOOL Load(const char* folder, const char* file) override {
        const std::string path = JoinPath(folder, file);
        std::string text;
        ModelFile parsed;
        if (!file || !*file || !Platform::ReadWholeFile(path, &text) || !ParseModel(text, &parsed)) return 0;
        m_file = parsed;
        m_strFile = path;
        m_bLoaded = true;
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

    BOOL BlendAnimation(const AnimRecord* motion, DWORD time, DWORD blendTime) override {
        return time < blendTime ? 1 : 0;
    }

    DWORD GetAnimationLength() override {
        const AnimRecord* record = CurrentAnimation();
        if (!record) return 0;
        const DWORD frames = record->dwFrameCount ? record->dwFrameCount
                                                  : (record->dwEndFrame >= record->dwStartFrame
                                                         ? record->dwEndFrame - record->dwStartFrame + 1
                                                         : 0);
        return static_cast<DWORD>(static_cast<unsigned long long>(frames) * 1000 / MODEL_FRAMES_PER_SECOND);
    }

    void SetFrame(DWORD time) override { m_dwFrameTime = time; }
    void SetDrawn(BOOL drawn) override { m_bDrawn = drawn; }
    void SetColour(DWORD colour) override { m_dwColour = colour; }
    void SetTransform(const Vector3& position, const Quaternion& rotation) override {
        m_matWorld = Matrix4::World(position, rotation);
    }
    void SetWorldMatrix(const Matrix4& world) override { m_matWorld = world; }

    int Render(DWORD time, int mode, int b) override {
        ++m_nRenderCount;
        m_dwLastRenderTime = time;
        m_nLastRenderMode = mode;
        if (!m_bLoaded) return 0;
        SceneAccess scene;
        Platform::Renderer* renderer = scene.GetRenderer();
        if (!renderer) return 0;
        return DrawBox(scene.Get(), renderer, mode) ? 1 : 0;
    }

    Vector3 GetBoundBox() override {
        const Vector3 size = m_file.vMax - m_file.vMin;
        return Vector3(size.x, size.z, size.y);
    }

    Matrix4 GetBoneMatrix(const char* bone, DWORD time) override { return Matrix4::Identity(); }

    void GetAnimatedMatrix(Matrix4* out, DWORD time) override {
        if (!out) return;
        *out = Matrix4::Identity();
        const AnimRecord* record = CurrentAnimation();
        if (!record || !record->dwHandle) return;
        AnimationMgr* manager = MakeComponentAs<AnimationMgr>("AnimationMgr");
        if (!manager) return;
        const AnimationData* data = manager->GetAnimation(record->dwHandle);
        if (data && !data->vecTracks.empty() && !data->vecTracks[0].vecKeys.empty())
            *out = PoseAt(data->vecTracks[0], RangeFrame(*record, time, false));
        manager->Release();
    }

    BOOL IntersectRay(const Vector3* origin, const Vector3* direction, int flag) override {
        if (!m_bLoaded || !origin || !direction) return 0;
        bool ok = false;
        const Matrix4 inverse = m_matWorld.Inverse(&ok);
        if (!ok) return 0;
        const Vector3 o = inverse.TransformPoint(*origin);
        const Vector3 d = inverse.TransformNormal(*direction);
        float tNear = 0.0f, tFar = 1.0e30f;
        const float oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z};
        const float lo[3] = {m_file.vMin.x, m_file.vMin.y, m_file.vMin.z};
        const float hi[3] = {m_file.vMax.x, m_file.vMax.y, m_file.vMax.z};
        for (int axis = 0; axis < 3; ++axis) {
            if (std::fabs(da[axis]) < 1.0e-9f) {
                if (oa[axis] < lo[axis] || oa[axis] > hi[axis]) return 0;
                continue;
            }
            float t0 = (lo[axis] - oa[axis]) / da[axis], t1 = (hi[axis] - oa[axis]) / da[axis];
            if (t0 > t1) std::swap(t0, t1);
            tNear = std::max(tNear, t0);
            tFar = std::min(tFar, t1);
            if (tNear > tFar) return 0;
        }
        return 1;
    }

    BOOL IsVisible() override {
        if (!m_bLoaded) return 0;
        SceneAccess scene;
        if (!scene.Get()) return 1;
        const Vector3 centre = m_matWorld.TransformPoint((m_file.vMin + m_file.vMax) * 0.5f);
        const float radius = (m_file.vMax - m_file.vMin).Length() * 0.5f;
        return scene.Get()->GetFrustum()->CheckSphere(centre, radius) ? 1 : 0;
    }

    int HitTest(int arg) override { return 0; }

    const char* GetFileName() override { return m_strFile.c_str(); }
    Matrix4 GetWorldMatrix() override { return m_matWorld; }
    DWORD GetColour() override { return m_dwColour; }
    const AnimRecord* GetAnimation() override { return m_pAnimation; }
    int GetRenderCount() override { return m_nRenderCount; }
    DWORD GetLastRenderTime() override { return m_dwLastRenderTime; }
    int GetLastRenderMode() override { return m_nLastRenderMode; }

private:
    // The frame of the range at that time: looping, or held at the last frame.
    static float RangeFrame(const AnimRecord& record, DWORD time, bool loop) {
        const float start = static_cast<float>(record.dwStartFrame);
        const float end = static_cast<float>(std::max(record.dwEndFrame, record.dwStartFrame));
        float frame = start + static_cast<float>(time) * MODEL_FRAMES_PER_SECOND / 1000.0f;
        if (frame > end) frame = loop && end > start ? start + std::fmod(frame - start, end - start) : end;
        return frame;
    }

    // A track's key pose at a frame: positions interpolated straight, rotations along the shorter arc.
    static Matrix4 PoseAt(const AnimTrack& track, float frame) {
        const std::vector<AnimKey>& keys = track.vecKeys;
        size_t next = 0;
        while (next < keys.size() && static_cast<float>(keys[next].dwFrame) < frame) ++next;
        if (next == 0) return Matrix4::World(keys.front().vPosition, keys.front().qRotation);
        if (next == keys.size()) return Matrix4::World(keys.back().vPosition, keys.back().qRotation);
        const AnimKey& a = keys[next - 1];
        const AnimKey& b = keys[next];
        const float span = static_cast<float>(b.dwFrame - a.dwFrame);
        const float t = span > 0.0f ? (frame - static_cast<float>(a.dwFrame)) / span : 1.0f;
        return Matrix4::World(a.vPosition + (b.vPosition - a.vPosition) * t,
                              Quaternion::Slerp(a.qRotation, b.qRotation, t));
    }

    const AnimRecord* CurrentAnimation() const {
        if (m_pAnimation) return m_pAnimation;
        return m_bOwnAnimation ? &m_ownAnimation : nullptr;
    }

    bool DrawBox(Scene* scene, Platform::Renderer* renderer, int mode) {
        Vector3 world[8], screen[8];
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner((i & 1) ? m_file.vMax.x : m_file.vMin.x, (i & 2) ? m_file.vMax.y : m_file.vMin.y,
                                 (i & 4) ? m_file.vMax.z : m_file.vMin.z);
            world[i] = m_matWorld.TransformPoint(corner);
            screen[i] = scene->WorldToScreen(world[i]);
            // Behind the eye or beyond the far plane: not drawn at all, rather than drawn torn.
            if (!(screen[i].z >= 0.0f && screen[i].z <= 1.0f)) return false;
        }
        const Vector3 eye = scene->GetFrustum()->m_vEye;
        DWORD colour = Modulate(m_file.dwColour, m_dwColour);
        if (mode == 0) colour = Shade(colour, 1.35f);
        const AppliedLight& light = GetAppliedLight();
        const Vector3 toLight =
            light.owner && light.direction.Length() > 0.0f ? (-light.direction).Normalized() : LIGHT_DIRECTION;
        std::vector<Platform::Vertex2D> vertices;
        vertices.reserve(36);
        for (const BoxFace& face : BOX_FACES) {
            const Vector3 normal = m_matWorld.TransformNormal(face.normal).Normalized();
            Vector3 centre;
            for (int c : face.corner) centre += world[c] * 0.25f;
            if (normal.Dot(centre - eye) >= 0.0f) continue;  // facing away
            const DWORD shaded = Shade(colour, 0.45f + 0.55f * std::max(0.0f, normal.Dot(toLight)));
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int k : order) {
                const Vector3& p = screen[face.corner[k]];
                vertices.push_back({p.x, p.y, shaded, 0.0f, 0.0f});
            }
        }
        if (vertices.empty()) return false;
        renderer->DrawTriangles(vertices);
        return true;
    }

    ModelFile m_file;
    std::string m_strFile;
    bool m_bLoaded = false;
    AnimRecord m_ownAnimation{};
    bool m_bOwnAnimation = false;
    const AnimRecord* m_pAnimation = nullptr;
    DWORD m_dwFrameTime = 0;
    BOOL m_bDrawn = 0;
    DWORD m_dwColour = 0xFFFFFFFF;
    Matrix4 m_matWorld;
    int m_nRenderCount = 0;
    DWORD m_dwLastRenderTime = 0;
    int m_nLastRenderMode = 1;
};

}  // namespace

IComponent* CreateModel() { return new (std::nothrow) CModel; }

}  // namespace graphics3d
