// Drawing the models: a model or a body of parts in view, in batches of meshes, and their shadows.
#include "ModelParts.h"

namespace graphics3d::model {

namespace {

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

}  // namespace

int CModel::Render(DWORD time, int mode, int b) {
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

int CModel::RenderParts(Model* const* parts, int count, const Matrix4& world, const AnimRecord* motion, DWORD time,
                        DWORD colour, int mode) {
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

int CModel::RenderOnBone(Model* body, const char* bone, const Matrix4& world, DWORD time, DWORD colour,
                         Matrix4* placed) {
    CModel* holder = OfThisKind(body);
    if (!holder) return Model::RenderOnBone(body, bone, world, time, colour, placed);
    m_matWorld = holder->BoneFrame(bone, time) * world;
    if (placed) *placed = m_matWorld;
    m_dwColour = colour;
    return CModel::Render(time, 1, 1);
}

int CModel::RenderShadow(const Matrix4& world, const AnimRecord* motion, DWORD time, DWORD colour) {
    if (!m_data) return 0;
    // In a frame its renderer is known without a look-up of the scene.
    Scene* frameScene = nullptr;
    uint64_t serial = 0;
    Platform::Renderer* renderer = FrameNow(&frameScene, &serial);
    SceneAccess scene(renderer == nullptr);
    if (!renderer) {
        renderer = scene.GetRenderer();
        if (!renderer) return 0;
        serial = renderer->Serial();
    }
    const ModelData::Gpu* gpu = m_data->Upload(renderer, serial);
    const AnimRecord* record = motion ? motion : (m_bOwnAnimation ? &m_ownAnimation : nullptr);
    // A body drawn this frame in that pose has found its palette already.
    bool held = false;
    const FrameCache::BodyPose* body =
        record && frameScene ? &s_frame.BodyPoseOf(*record, time, m_data->qwSkeleton, &held) : nullptr;
    const int palette = held ? body->nPalette : PaletteOf(renderer, RequestOf(record, time, renderer));
    if (palette < 0) return 0;
    MeshBatch batch;
    for (Platform::MeshId mesh : gpu->vecMeshes)
        batch.Add(renderer, &world, palette, Platform::DRAW_SHADOW | Platform::DRAW_UNLIT,
                  Platform::Renderer::MeshPart{mesh, 0, colour});
    batch.Flush();
    return 1;
}

int CModel::DrawKnown(const KnownBody& known, BodyDraw* body, Model* const* parts, int count,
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

inline int CModel::Draw(BodyDraw* body, DWORD time, int mode, bool blend) {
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

bool CModel::InView(const Frustum* frustum, float scale) const {
    if (!frustum) return true;
    return frustum->CheckSphere(m_matWorld.TransformPoint(m_vCentre), m_fReach * scale) != 0;
}

}  // namespace graphics3d::model
