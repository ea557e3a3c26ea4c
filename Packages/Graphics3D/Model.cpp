// The model: a shared model file (ModelData.h) drawn through the scene's renderer, skinned on the GPU
// with the pose of the animation set last. Parts of one creature share their skeleton: the pose of a
// frame is worked out once and its palette serves every part drawn with the same animation and time.
// This file: the component's state, its loading and its queries.
#include "ModelParts.h"

namespace graphics3d::model {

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

}  // namespace

BOOL CModel::Load(const char* folder, const char* file) {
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

BOOL CModel::LoadAnimation(const char* folder, const char* file) {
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

void CModel::ResetAnimation() {
    m_bOwnAnimation = false;
    m_pAnimation = nullptr;
}

BOOL CModel::BlendAnimation(const AnimRecord* motion, DWORD time, DWORD blendTime) {
    const bool running = time < blendTime;
    m_bBlend = running && motion;
    if (m_bBlend) {
        m_blend = *motion;
        m_dwBlendTime = time;
        m_dwBlendLength = blendTime;
    }
    return running ? 1 : 0;
}

DWORD CModel::GetAnimationLength() {
    const AnimRecord* record = CurrentAnimation();
    if (!record) return 0;
    return static_cast<DWORD>(static_cast<unsigned long long>(FrameCount(*record)) * 1000 / MODEL_FRAMES_PER_SECOND);
}

void CModel::SetFrame(DWORD time) {
    m_dwFrameTime = time;
    m_dwPoseTime = time;
}

void CModel::SetTransform(const Vector3& position, const Quaternion& rotation) {
    m_matWorld = Matrix4::World(position, rotation);
}

Vector3 CModel::GetBoundBox() {
    if (!m_data) return Vector3();
    const Vector3 size = m_data->vMax - m_data->vMin;
    return Vector3(size.x, size.z, size.y);
}

BOOL CModel::IntersectRay(const Vector3* origin, const Vector3* direction, int flag) {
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

BOOL CModel::IsVisible() {
    if (!m_data) return 0;
    SceneAccess scene;
    if (!scene.Get()) return 1;
    return InView(scene.Get()->GetFrustum(), ReachScale(m_matWorld)) ? 1 : 0;
}

int CModel::NodeOf(const char* bone) {
    if (!bone) return -1;
    if (bone == m_pLastBone && m_nLastBone >= 0 && size_t(m_nLastBone) < m_data->vecNodes.size() &&
        m_data->vecNodes[size_t(m_nLastBone)].strName == bone)
        return m_nLastBone;
    const int node = m_data->FindNode(bone);
    m_pLastBone = node >= 0 ? bone : nullptr;
    m_nLastBone = node;
    return node;
}

}  // namespace graphics3d::model

namespace graphics3d {

IComponent* CreateModel() { return new (std::nothrow) model::CModel; }

}  // namespace graphics3d
