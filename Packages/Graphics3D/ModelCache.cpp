// What the models keep: the frame's cache of scene, clips and poses, and the bodies kept with their meshes.
#include "ModelParts.h"

namespace graphics3d::model {

FrameCache s_frame;
KnownBodies s_knownBodies;

// Starts the cache anew for one renderer and frame. Scene, clips and poses of the frame before are
// dropped, and the epoch rises with each call, so that work from before it can be told apart.
void BeginFrameCache(uint64_t serial, uint64_t frame) {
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

// Gives null when no renderer is drawing or when the scene belongs to another one. Refresh comes
// before the cached scene is read, so that the scene is looked up afresh once the cache has been
// cleared.
Platform::Renderer* FindFrame(uint64_t stamp, Scene** scene, uint64_t* serial) {
    Platform::Renderer* renderer = Platform::Renderer::Drawing();
    if (!renderer) return nullptr;
    Refresh(renderer);
    if (!s_frame.pScene) {
        SceneAccess access;
        if (!access.Get() || access.GetRenderer() != renderer) return nullptr;
        s_frame.pScene = access.Get();
    }
    // The stamp is set after both checks have passed, so a failed lookup does not mark the frame
    // as found.
    s_frame.qwStamp = stamp;
    s_frame.pDrawing = renderer;
    *scene = s_frame.pScene;
    if (serial) *serial = s_frame.qwSerial;
    return s_frame.pDrawing;
}

// Handle 0 means no clip. With a renderer the answer is kept for the frame, null included, so an
// unknown handle costs one question to the manager; without one the manager is asked each time.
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

// Tells whether a kept body still fits: the same parts in the same places, colour and renderer,
// and for each part the same data and upload. The upload number is compared because an address can
// be used again by other data. A kept data pointer is followed after it has proved equal to one a
// part holds now. *blending is written on success alone.
bool CModel::Matches(const KnownBody& known, Model* const* parts, int count, DWORD colour, uint64_t serial,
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

// At least one part must be present, and each present part must be uploaded to this renderer,
// share one skeleton and fit the mesh limit together with the rest. The first part present sets
// the skeleton the others are held to.
bool CModel::Keepable(Model* const* parts, int count, uint64_t serial) {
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

// The parts must have passed Keepable: the casts are unchecked here, and nothing stops aMeshes
// from running over.
void CModel::Remember(KnownBody* known, Model* const* parts, int count, float reach, DWORD colour,
                      uint64_t serial) {
    int meshes = 0, held = 0;
    for (int i = 0; i < count; ++i) {
        known->apParts[i] = parts[i];
        if (!parts[i]) continue;
        const ModelData* data = static_cast<const CModel*>(parts[i])->m_data.get();
        // The meshes lie in one row across the parts with the body's colour already mixed in,
        // which is why another colour makes Matches fail.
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
    // Five parts with one null give nDrawn 4 and nCount 5.
    known->nDrawn = held;
    known->nCount = count;
}

}  // namespace graphics3d::model

namespace graphics3d {

// The renderer and scene of the frame being drawn, looked up once a frame; null outside a frame of the
// scene's renderer.
Platform::Renderer* FrameOfScene(Scene** scene, uint64_t* serial) { return model::FrameNow(scene, serial); }

}  // namespace graphics3d
