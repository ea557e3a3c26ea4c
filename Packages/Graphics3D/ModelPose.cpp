// The model's poses and their palettes: the request of an animation at a time, posed once a frame for
// every part posed alike, and the bones a weapon is placed on.
#include "ModelParts.h"

namespace graphics3d::model {

void CModel::GetAnimatedMatrix(Matrix4* out, DWORD time) {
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

Matrix4 CModel::BoneFrame(const char* bone, DWORD time) {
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

PoseRequest CModel::Request(DWORD time, bool blend, Platform::Renderer* renderer, bool refreshed) const {
    PoseRequest request = RequestOf(CurrentAnimation(), time, renderer, refreshed);
    if (blend && m_dwBlendLength > 0) {
        request.pBlendClip = FindClip(m_blend.dwHandle, renderer);
        request.fBlendFrame = RangeFrame(m_blend, m_dwBlendTime, false);
        const float t = static_cast<float>(m_dwBlendTime) / static_cast<float>(m_dwBlendLength);
        request.fBlendWeight = std::sin(3.14159265f * std::clamp(t, 0.0f, 1.0f));
    }
    return request;
}

PoseRequest CModel::RequestOf(const AnimRecord* record, DWORD time, Platform::Renderer* renderer,
                              bool refreshed) {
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

int CModel::PaletteOf(Platform::Renderer* renderer, const PoseRequest& request, bool refreshed) {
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

int CModel::BodyPalette(BodyDraw* body, DWORD time, Platform::Renderer* renderer) {
    const AnimRecord& record = *m_pAnimation;
    bool held = false;
    FrameCache::BodyPose& known = s_frame.BodyPoseOf(record, time, m_data->qwSkeleton, &held);
    if (held) {
        if (!body->bRequest) body->request = known.request;
        body->bRequest = true;
        return known.nPalette;
    }
    if (!body->bRequest) body->request = Request(time, false, renderer, true);
    body->bRequest = true;
    const int palette = PaletteOf(renderer, body->request, true);
    if (palette >= 0) {
        // Field by field: a whole new slot built on the stack first is copied by wider loads than its
        // stores, which wait for them.
        known.qwEpoch = s_frame.qwEpoch;
        known.record = record;
        known.dwTime = time;
        known.qwSkeleton = m_data->qwSkeleton;
        known.request = body->request;
        known.nPalette = palette;
    }
    return palette;
}

int CModel::StillPalette(Platform::Renderer* renderer) {
    if (m_qwStillEpoch == s_frame.qwEpoch && m_qwStillSkeleton == m_data->qwSkeleton) return m_nStillPalette;
    const int palette = PaletteOf(renderer, PoseRequest{}, true);
    if (palette >= 0) {
        m_qwStillEpoch = s_frame.qwEpoch;
        m_qwStillSkeleton = m_data->qwSkeleton;
        m_nStillPalette = palette;
    }
    return palette;
}

}  // namespace graphics3d::model
