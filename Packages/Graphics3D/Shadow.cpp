// The shadow: a blob (a soft dark patch) or the casters of a creature flattened onto the ground, drawn
// in the renderer's shadow pass so that no pixel darkens twice. A caster set keeps raw model pointers
// for the frame it was collected in only: the creatures collect in their Update and render in the same
// frame, and a held reference would mislead the model caches that count them.
#include "Graphics3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>
#include "Common/Interface/Model.h"
#include "Common/Interface/Shadow.h"
#include "Platform/Render.h"
#include "SceneAccess.h"

namespace graphics3d {
namespace {

constexpr DWORD SHADOW_COLOUR = 0x8C000000;
constexpr int BLOB_SIDE = 32;
constexpr float GROUND_LIFT = 0.02f;
// Where the light comes from when the scene's frustum carries no shadow matrix of its own.
const Vector3 DEFAULT_LIGHT(0.35f, 0.45f, -1.0f);

// Onto z = 0 along the light: p - light * (p.z / light.z), as a row-vector matrix.
Matrix4 Flattening(const Vector3& light) {
    const float z = std::fabs(light.z) > 0.05f ? light.z : -0.05f;
    return {1, 0, 0, 0, 0, 1, 0, 0, -light.x / z, -light.y / z, 0, 0, 0, 0, 0, 1};
}

using Float4 = float __attribute__((vector_size(16)));
// A row read a float at a time: the caller has just stored the matrix so, and a load of the whole row
// would wait for those stores to land.
Float4 RowOf(const Matrix4& matrix, int r) {
#if defined(__SSE2__)
    const __m128 xy = _mm_unpacklo_ps(_mm_load_ss(&matrix.m[r][0]), _mm_load_ss(&matrix.m[r][1]));
    const __m128 zw = _mm_unpacklo_ps(_mm_load_ss(&matrix.m[r][2]), _mm_load_ss(&matrix.m[r][3]));
    return reinterpret_cast<Float4>(_mm_movelh_ps(xy, zw));
#else
    return Float4{matrix.m[r][0], matrix.m[r][1], matrix.m[r][2], matrix.m[r][3]};
#endif
}

// Matrix4::Scaling(radius, radius, 1) * matrix, a blob's place each frame, a row at a time: each lane sums
// the same products in the same order as Matrix4::Multiply does for one element, zeros included, so the
// result is the same to the bit.
Matrix4 BlobWorld(float radius, const Matrix4& matrix) {
    const Float4 row[4] = {RowOf(matrix, 0), RowOf(matrix, 1), RowOf(matrix, 2), RowOf(matrix, 3)};
    const Float4 out[4] = {radius * row[0] + 0.0f * row[1] + 0.0f * row[2] + 0.0f * row[3],
                           0.0f * row[0] + radius * row[1] + 0.0f * row[2] + 0.0f * row[3],
                           0.0f * row[0] + 0.0f * row[1] + 1.0f * row[2] + 0.0f * row[3],
                           0.0f * row[0] + 0.0f * row[1] + 0.0f * row[2] + 1.0f * row[3]};
    Matrix4 world;
    std::memcpy(world.m, out, sizeof out);
    return world;
}

// The blob's quad (the unit square about the origin on the ground) and its soft picture, per renderer.
struct Blob {
    uint64_t serial = 0;
    Platform::MeshId mesh = 0;
    Platform::TextureId texture = 0;
};
Blob s_blob;

// serial: the renderer's Serial().
const Blob* BlobOn(Platform::Renderer* renderer, uint64_t serial) {
    if (s_blob.serial == serial) return &s_blob;
    Blob blob;
    blob.serial = serial;
    std::vector<uint32_t> pixels(BLOB_SIDE * BLOB_SIDE);
    for (int y = 0; y < BLOB_SIDE; ++y)
        for (int x = 0; x < BLOB_SIDE; ++x) {
            const float dx = (x + 0.5f) / BLOB_SIDE * 2 - 1, dy = (y + 0.5f) / BLOB_SIDE * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = std::clamp((1.0f - r) * 2.0f, 0.0f, 1.0f);
            pixels[y * BLOB_SIDE + x] = (static_cast<uint32_t>(a * 255.0f + 0.5f) << 24) | 0xFFFFFF;
        }
    blob.texture = renderer->CreateTexture(BLOB_SIDE, BLOB_SIDE, pixels.data());
    Platform::MeshVertex v[4] = {};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        v[i].position[0] = corners[i][0];
        v[i].position[1] = corners[i][1];
        v[i].normal[2] = 1;
        v[i].uv[0] = (corners[i][0] + 1) * 0.5f;
        v[i].uv[1] = (corners[i][1] + 1) * 0.5f;
        v[i].weights[0] = 255;
    }
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    blob.mesh = renderer->CreateMesh(v, 4, indices, 6);
    s_blob = blob;
    return &s_blob;
}

class CShadow : public Shadow {
public:
    CShadow() { _ComponentReference(this); }

    void SetType(int type) override { m_nType = type; }
    BOOL Init(int option) override {
        m_bProjected = option != 0;
        return 1;
    }
    BOOL IsProjected() override { return m_bProjected ? 1 : 0; }

    void BeginCasters(const Vector3& position) override {
        const uint64_t frame = CurrentFrame();
        std::erase_if(m_vecSets, [&](const Set& s) { return s.frame != frame || s.position == position; });
        m_vecSets.push_back(Set{position, {}, 0, frame});
        m_bCollecting = true;
    }

    void AddCaster(Model* model) override {
        if (!model || !m_bCollecting) return;
        Caster caster{model, model->GetWorldMatrix(), AnimRecord{}, false};
        if (const AnimRecord* motion = model->GetAnimation()) {
            caster.motion = *motion;
            caster.hasMotion = true;
        }
        m_vecSets.back().casters.push_back(caster);
    }

    void EndCasters(const Vector3& position) override {
        if (m_bCollecting) {
            m_vLast = m_vecSets.back().position;
            m_bLast = true;
        }
        m_bCollecting = false;
    }

    void Update(DWORD time) override {
        const int last = m_bLast ? Find(m_vLast) : -1;
        if (last >= 0) m_vecSets[last].time = time;
    }

    void Project(const Vector3& position, float groundHeight) override {
        m_vChosen = position;
        m_bChosen = true;
        m_fGround = groundHeight;
    }

    void Render(const Matrix4& matrix) override {
        // The crowd's shadows of one frame find its renderer as the first one did: FrameOfScene gives the
        // same answer while the drawing stamp stays the same.
        if (s_kept.renderer && Platform::Renderer::DrawingStamp() == s_kept.stamp) {
            RenderOn(s_kept.renderer, s_kept.serial, matrix);
            return;
        }
        Scene* frameScene = nullptr;
        uint64_t serial = 0;
        if (Platform::Renderer* renderer = FrameOfScene(&frameScene, &serial)) {
            s_kept = KeptFrame{Platform::Renderer::DrawingStamp(), renderer, serial};
            RenderOn(renderer, serial, matrix);
            return;
        }
        RenderOutsideFrame(matrix);
    }

    int GetCasterSetCount() override { return static_cast<int>(m_vecSets.size()); }
    int GetCasterCount(const Vector3& position) override {
        const int index = Find(position);
        return index < 0 ? 0 : static_cast<int>(m_vecSets[index].casters.size());
    }

private:
    // Outside a frame of the scene's renderer: the scene looked up for this draw.
    [[gnu::noinline]] void RenderOutsideFrame(const Matrix4& matrix) {
        SceneAccess scene;
        Platform::Renderer* renderer = scene.GetRenderer();
        if (!renderer) {
            m_bChosen = false;  // a choice serves one Render
            return;
        }
        RenderOn(renderer, renderer->Serial(), matrix);
    }

    // serial: the renderer's Serial().
    void RenderOn(Platform::Renderer* renderer, uint64_t serial, const Matrix4& matrix) {
        // A choice serves one Render.
        const bool chosen = std::exchange(m_bChosen, false);
        if (!m_bProjected) {
            const Blob* blob = BlobOn(renderer, serial);
            const float radius = m_nType == TYPE_MONSTER ? 0.8f : 0.5f;
            const Matrix4 world = BlobWorld(radius, matrix);
            renderer->DrawMesh(blob->mesh, &world.m[0][0], 0, SHADOW_COLOUR, blob->texture,
                               Platform::DRAW_SHADOW | Platform::DRAW_UNLIT);
            return;
        }
        const int index = chosen ? Find(m_vChosen) : (m_bLast ? Find(m_vLast) : -1);
        if (index < 0) return;
        const Set& set = m_vecSets[index];
        if (set.frame != CurrentFrame()) return;  // its models may be gone
        const float height = chosen ? m_fGround : set.position.z;
        const Matrix4 flatten = matrix == Matrix4::Identity() ? Flattening(DEFAULT_LIGHT) : matrix;
        const Matrix4 onGround = Matrix4::Translation(Vector3(0, 0, -height)) * flatten *
                                 Matrix4::Translation(Vector3(0, 0, height + GROUND_LIFT));
        for (const Caster& c : set.casters)
            c.model->RenderShadow(c.world * onGround, c.hasMotion ? &c.motion : nullptr, set.time, SHADOW_COLOUR);
    }

    struct Caster {
        Model* model;
        Matrix4 world;
        AnimRecord motion;
        bool hasMotion;
    };
    struct Set {
        Vector3 position;
        std::vector<Caster> casters;
        DWORD time;
        uint64_t frame;
    };

    struct KeptFrame {
        uint64_t stamp;
        Platform::Renderer* renderer;
        uint64_t serial;
    };
    static inline KeptFrame s_kept{0, nullptr, 0};

    static uint64_t CurrentFrame() {
        SceneAccess scene;
        Platform::Renderer* renderer = scene.GetRenderer();
        return renderer ? (renderer->Serial() << 40) ^ renderer->FramesPresented() : 0;
    }

    int Find(const Vector3& position) const {
        for (size_t i = 0; i < m_vecSets.size(); ++i)
            if (m_vecSets[i].position == position) return static_cast<int>(i);
        return -1;
    }

    int m_nType = 0;
    bool m_bProjected = false;
    std::vector<Set> m_vecSets;
    bool m_bCollecting = false, m_bLast = false, m_bChosen = false;
    Vector3 m_vLast, m_vChosen;
    float m_fGround = 0.0f;
};

}  // namespace

IComponent* CreateShadow() { return new (std::nothrow) CShadow; }

}  // namespace graphics3d
