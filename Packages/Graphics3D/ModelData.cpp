/*
 * Turns glTF binary files into models shared by path, and works out their poses, skinning palettes
 * and ray hits. LoadModelData returns a model still in use or has Parse fill a new one: ParseGltf
 * copies nodes, meshes and pictures out of assimp's scene, then Finish derives the inverse bind
 * matrices, skeleton hash and bounds. To draw, Pose gives each node's matrix in model space and
 * Palette joins these with the inverse bind matrices from Finish. UploadTo puts meshes and
 * textures on a renderer and notes its serial and thread, which the destructor checks before
 * freeing them.
 */
#include "ModelData.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/GltfMaterial.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <thread>
#include <unordered_map>
#include "Common/PackageLog.h"
#include "Packages/GltfCheck/GltfCheck.h"
#include "Platform/Files.h"
#include "Platform/PictureHeader.h"
#include "SceneAccess.h"

namespace graphics3d {
namespace {

constexpr char GLTF_MAGIC[] = "glTF";
constexpr long long MAX_FILE_SIZE = 64LL << 20;
constexpr size_t MAX_VERTICES = 1u << 20;
constexpr int MAX_PICTURE_SIDE = 4096;

// glTF's space (y up, the front +z, the left +x) to this one (z up, the front +y, the left -x).
constexpr Matrix4 FROM_GLTF{-1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};

// The translation, in a4, b4 and c4, lands in the last row.
Matrix4 FromAssimp(const aiMatrix4x4& a) {
    // assimp's matrices are for column vectors: the transpose is for row vectors.
    return {a.a1, a.b1, a.c1, a.d1, a.a2, a.b2, a.c2, a.d2, a.a3, a.b3, a.c3, a.d3, a.a4, a.b4, a.c4, a.d4};
}

// One infinity or NaN would spread to every node below through the products, so a file holding one
// is refused.
bool Finite(const Matrix4& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

DWORD ToArgb(const aiColor4D& c) {
    auto channel = [](float v) { return static_cast<DWORD>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (channel(c.a) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

// Takes the hash so far, so that several pieces can be chained into one; their order matters.
uint64_t Mix(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;  // FNV-1a
    return hash;
}

// A track's pose at a frame: positions straight, unit rotations along the shorter arc (the clip's own
// arcs when it has them); held before the first and after the last key, whose rotation a file may give
// short of unit length.
void Sample(const AnimTrack& track, float frame, Vector3* position, Quaternion* rotation) {
    // There must be at least one key and they must be in frame order. TracksOf leaves out tracks
    // without keys, so front and back exist.
    const std::vector<AnimKey>& keys = track.vecKeys;
    // Finds the first key after the frame; the one before it is then the last key at or before the
    // frame.
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](float f, const AnimKey& k) { return f < static_cast<float>(k.dwFrame); });
    if (next == keys.begin()) {
        *position = keys.front().vPosition;
        *rotation = keys.front().qRotation.Normalized();
        return;
    }
    if (next == keys.end()) {
        *position = keys.back().vPosition;
        *rotation = keys.back().qRotation.Normalized();
        return;
    }
    const AnimKey& a = *(next - 1);
    const AnimKey& b = *next;
    const float span = static_cast<float>(b.dwFrame - a.dwFrame);
    // With keys at 10 and 20, frame 12.5 gives t = 0.25.
    const float t = span > 0.0f ? (frame - static_cast<float>(a.dwFrame)) / span : 1.0f;
    *position = a.vPosition + (b.vPosition - a.vPosition) * t;
    // Arc i leads from key i to key i + 1, so a full set has one arc fewer than there are keys.
    // With any other number the arc is worked out here.
    const size_t from = static_cast<size_t>(next - keys.begin()) - 1;
    const QuaternionArc arc =
        track.vecArcs.size() + 1 == keys.size() ? track.vecArcs[from] : QuaternionArc::Of(a.qRotation, b.qRotation);
    *rotation = arc.At(a.qRotation, b.qRotation, t);
}

// A node's matrix where the blend clip moves it, from its own clip's track too when it has one (-1:
// none). Apart from the pose's loop, which most poses, of one clip, go through alone.
[[gnu::noinline]] Matrix4 BlendedLocal(const PoseRequest& request, int track, int blendTrack) {
    // A node that the blend clip alone moves takes that clip's pose whole, whatever the weight.
    Vector3 position, p;
    Quaternion rotation, q;
    Sample(request.pBlendClip->vecTracks[blendTrack], request.fBlendFrame, &p, &q);
    if (track < 0) return Matrix4::World(p, q);
    Sample(request.pClip->vecTracks[track], request.fFrame, &position, &rotation);
    // At weight 0.25 a position of 0 blended towards 8 comes out as 2.
    const float w = std::clamp(request.fBlendWeight, 0.0f, 1.0f);
    return Matrix4::World(position + (p - position) * w, Quaternion::Slerp(rotation, q, w));  // unit, as Slerp gives it
}

// The pictures of embedded textures ("*n"), decoded once.
bool ReadPicture(const aiTexture* texture, ModelPicture* out) {
    if (!texture) return false;
    // With height 0 assimp holds a whole picture file in pcData, and mWidth is its length in
    // bytes.
    if (texture->mHeight == 0) {
        // A picture file: only the raster kinds whose header tells their size, and that size checked before
        // anything is decoded (the vector and other kinds the picture library also reads are no model's).
        int width = 0, height = 0;
        if (!Platform::PictureSize(texture->pcData, texture->mWidth, &width, &height) || width > MAX_PICTURE_SIDE ||
            height > MAX_PICTURE_SIDE)
            return false;
        // The size is checked again on what the decoder gave, which need not agree with the
        // header.
        return Platform::DecodePicture(texture->pcData, texture->mWidth, &out->vecArgb, &out->nWidth, &out->nHeight) &&
               out->nWidth <= MAX_PICTURE_SIDE && out->nHeight <= MAX_PICTURE_SIDE;
    }
    // Otherwise pcData holds plain texels. The limit comes before the resize and caps it at 4096 *
    // 4096 = 16777216 pixels.
    if (texture->mWidth > static_cast<unsigned>(MAX_PICTURE_SIDE) || texture->mHeight > static_cast<unsigned>(MAX_PICTURE_SIDE))
        return false;
    out->nWidth = static_cast<int>(texture->mWidth);
    out->nHeight = static_cast<int>(texture->mHeight);
    out->vecArgb.resize(static_cast<size_t>(out->nWidth) * out->nHeight);
    for (size_t i = 0; i < out->vecArgb.size(); ++i) {
        const aiTexel& t = texture->pcData[i];
        out->vecArgb[i] = (uint32_t{t.a} << 24) | (uint32_t{t.r} << 16) | (uint32_t{t.g} << 8) | t.b;
    }
    return true;
}

// The links are weak, so a model ends with its last user. A link that has run out stays until its
// path is loaded again. The mutex guards the map.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<ModelData>> models;
};

// It holds no model, only weak links, so it may end with the package: what it still links is freed then.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

// Runs on whichever thread lets go of the last shared_ptr. Serial 0 means the model was never
// uploaded.
ModelData::~ModelData() {
    // Only the thread that draws may free what the renderer holds; elsewhere it goes with the renderer.
    if (m_gpu.qwSerial == 0 || std::this_thread::get_id() != m_gpu.drawingThread) return;
    SceneAccess scene;
    Platform::Renderer* renderer = scene.GetRenderer();
    if (!renderer || renderer->Serial() != m_gpu.qwSerial) return;  // gone with its renderer
    for (Platform::MeshId mesh : m_gpu.vecMeshes) renderer->FreeMesh(mesh);
    for (Platform::TextureId texture : m_gpu.vecTextures) renderer->FreeTexture(texture);
}

// Meant for a new object: nodes, meshes and pictures are appended to what is there, and a failure
// leaves them half filled.
bool ModelData::Parse(const std::string& bytes, std::string* reason) {
    // The terminator is left out of the comparison, so four bytes count; shorter input fails here.
    if (bytes.compare(0, sizeof GLTF_MAGIC - 1, GLTF_MAGIC) != 0) {
        *reason = "not a model file";
        return false;
    }
    if (!ParseGltf(bytes, reason)) return false;
    Finish();
    return true;
}

bool ModelData::ParseGltf(const std::string& bytes, std::string* reason) {
    if (!Graphics::CheckGltf(bytes, reason)) return false;
    Assimp::Importer importer;
    // Later code leans on these steps: faces become triangles, kinds of primitive are split into
    // separate meshes, and missing normals are made.
    const unsigned steps = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_LimitBoneWeights |
                           aiProcess_GenNormals | aiProcess_SortByPType | aiProcess_ValidateDataStructure;
    // The importer owns the scene and frees it on return, so whatever the model keeps must be
    // copied out of it.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), steps, "glb");
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        *reason = importer.GetErrorString();
        if (reason->empty()) *reason = "not a glTF model";
        return false;
    }
    // Runs parallel to vecNodes: sources[i] is the assimp node of vecNodes[i]. Entry 0 is null,
    // for the added root, so loops over it begin at 1.
    std::vector<const aiNode*> sources;
    if (!ReadNodes(*scene, &sources, reason)) return false;
    // Parents stand before their children, so one pass finds each parent's matrix ready.
    std::vector<Matrix4> bind(vecNodes.size());
    for (size_t i = 0; i < vecNodes.size(); ++i)
        bind[i] = vecNodes[i].nParent < 0 ? vecNodes[i].matLocal : vecNodes[i].matLocal * bind[vecNodes[i].nParent];
    MarkHolders(*scene, sources);

    std::map<int, int> pictureOf;  // embedded texture -> picture
    size_t vertexTotal = 0;
    // Meshes are read per node that holds them: one used by two nodes is read twice, placed by
    // each node, and its vertices count twice towards the limit.
    for (size_t n = 1; n < sources.size(); ++n) {
        const aiNode* node = sources[n];
        for (unsigned k = 0; k < node->mNumMeshes; ++k) {
            if (node->mMeshes[k] >= scene->mNumMeshes) continue;
            const aiMesh* source = scene->mMeshes[node->mMeshes[k]];
            // Passes over meshes of points or lines.
            if (!(source->mPrimitiveTypes & aiPrimitiveType_TRIANGLE) || source->mNumVertices == 0) continue;
            vertexTotal += source->mNumVertices;
            if (vertexTotal > MAX_VERTICES) {
                *reason = "too many vertices";
                return false;
            }
            ModelMesh mesh;
            if (!ReadMesh(*source, n, bind, &mesh, reason)) return false;
            // Left out before ReadMaterial, so no picture is decoded for a mesh without triangles.
            if (mesh.vecIndices.empty()) continue;
            ReadMaterial(*scene, *source, &mesh, &pictureOf);
            vecMeshes.push_back(std::move(mesh));
        }
    }
    // A file with no mesh at all is accepted as a bare skeleton; one whose meshes all dropped out
    // is refused.
    if (vecMeshes.empty() && scene->mNumMeshes > 0) {
        *reason = "no drawable mesh";
        return false;
    }
    return true;
}

bool ModelData::ReadNodes(const aiScene& scene, std::vector<const aiNode*>* sources, std::string* reason) {
    // The nodes depth first (parents before children, a subtree before the next sibling, so that nodes
    // that merely hold meshes come after the skeleton), under a root that turns glTF's space into this one.
    vecNodes.push_back(ModelNode{"", -1, FROM_GLTF});
    m_matFromFile = FROM_GLTF;
    std::vector<std::pair<const aiNode*, int>> pending{{scene.mRootNode, 0}};
    sources->assign(1, nullptr);
    while (!pending.empty()) {
        const auto [node, parent] = pending.back();
        pending.pop_back();
        const Matrix4 local = FromAssimp(node->mTransformation);
        if (!Finite(local)) {
            *reason = "bad node transform";
            return false;
        }
        vecNodes.push_back(ModelNode{node->mName.C_Str(), parent, local});
        sources->push_back(node);
        // The added root counts too. ReadVertex stores node numbers in one byte, so MAX_BONES must
        // not go above 256.
        if (vecNodes.size() > static_cast<size_t>(Platform::Renderer::MAX_BONES)) {
            *reason = "too many nodes";
            return false;
        }
        const int self = static_cast<int>(vecNodes.size()) - 1;
        // Pushed last to first, because the stack hands out the newest entry: with children A and
        // B, A and its whole subtree are taken before B.
        for (unsigned c = node->mNumChildren; c-- > 0;) pending.emplace_back(node->mChildren[c], self);
    }
    return true;
}

void ModelData::MarkHolders(const aiScene& scene, const std::vector<const aiNode*>& sources) {
    // Nodes that hold meshes, have no children and are no mesh's bone are not part of the skeleton.
    m_vecHolder.assign(vecNodes.size(), false);
    for (size_t n = 1; n < sources.size(); ++n) m_vecHolder[n] = sources[n]->mNumMeshes > 0 && sources[n]->mNumChildren == 0;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m)
        for (unsigned b = 0; b < scene.mMeshes[m]->mNumBones; ++b) {
            // FindNode gives the first node of a name, so with duplicates the later ones keep
            // their mark.
            const int joint = FindNode(scene.mMeshes[m]->mBones[b]->mName.C_Str());
            if (joint >= 0) m_vecHolder[joint] = false;
        }
}

bool ModelData::ReadMesh(const aiMesh& source, size_t node, const std::vector<Matrix4>& bind, ModelMesh* mesh,
                         std::string* reason) const {
    // assimp lists weights by bone, so they are gathered by vertex before any vertex can be
    // written.
    std::vector<VertexWeights> weights;
    if (!ReadWeights(source, node, bind, &weights, reason)) return false;
    mesh->vecVertices.resize(source.mNumVertices);
    for (unsigned i = 0; i < source.mNumVertices; ++i) ReadVertex(source, i, node, weights[i], &mesh->vecVertices[i]);
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices != 3) continue;
        for (int j = 0; j < 3; ++j) {
            // Checked once here, so that IntersectRay can use the indices without a test.
            if (face.mIndices[j] >= source.mNumVertices) {
                *reason = "bad face";
                return false;
            }
            mesh->vecIndices.push_back(face.mIndices[j]);
        }
    }
    return true;
}

bool ModelData::ReadWeights(const aiMesh& source, size_t node, const std::vector<Matrix4>& bind,
                            std::vector<VertexWeights>* weights, std::string* reason) const {
    weights->resize(source.mNumVertices);
    // The start value places a vertex by the mesh's node. It stays for meshes without bones and
    // for vertices that no bone claims.
    for (VertexWeights& w : *weights) w.toBind = bind[node];
    if (source.mNumBones == 0) return true;
    // Weight 0 marks a free slot; being the lightest, free slots are filled first.
    for (VertexWeights& w : *weights) w.top.fill({0.0f, 0});
    for (unsigned b = 0; b < source.mNumBones; ++b) {
        const aiBone* bone = source.mBones[b];
        const int joint = FindNode(bone->mName.C_Str());
        if (joint < 0) {
            *reason = std::string("bone without a node: ") + bone->mName.C_Str();
            return false;
        }
        // Takes a vertex from mesh space through the bone's own space to the bone's bind place in
        // the model. Vertices are therefore stored in the model's bind pose, which the inverse
        // bind matrices expect.
        const Matrix4 toBind = FromAssimp(bone->mOffsetMatrix) * bind[joint];
        for (unsigned i = 0; i < bone->mNumWeights; ++i) {
            const aiVertexWeight& vw = bone->mWeights[i];
            // Written as a negated comparison so that NaN weights drop out along with zero and
            // negative ones.
            if (vw.mVertexId >= source.mNumVertices || !(vw.mWeight > 0.0f)) continue;
            auto& top = (*weights)[vw.mVertexId].top;
            // Keeps the heaviest weights: when 0.5, 0.3, 0.1 and 0.05 are held, a new 0.2 takes
            // the place of 0.05.
            auto lightest = std::min_element(top.begin(), top.end());
            if (vw.mWeight <= lightest->first) continue;
            // Must be decided before the slot is overwritten, or the weight would be compared with
            // itself. The heaviest bone's matrix places the vertex; on a tie the earlier bone
            // keeps it.
            const bool heaviest = std::all_of(top.begin(), top.end(), [&](const auto& t) { return vw.mWeight > t.first; });
            *lightest = {vw.mWeight, joint};
            if (heaviest) (*weights)[vw.mVertexId].toBind = toBind;
        }
    }
    return true;
}

void ModelData::ReadVertex(const aiMesh& source, unsigned i, size_t node, const VertexWeights& weights,
                           Platform::MeshVertex* out) {
    Platform::MeshVertex& v = *out;
    const Matrix4& toBind = weights.toBind;
    const aiVector3D& p = source.mVertices[i];
    const Vector3 position = toBind.TransformPoint(Vector3(p.x, p.y, p.z));
    // Straight up, for meshes that bring no normals.
    Vector3 normal(0, 0, 1);
    if (source.mNormals) {
        const aiVector3D& q = source.mNormals[i];
        normal = toBind.TransformNormal(Vector3(q.x, q.y, q.z)).Normalized();
    }
    v.position[0] = position.x, v.position[1] = position.y, v.position[2] = position.z;
    v.normal[0] = normal.x, v.normal[1] = normal.y, v.normal[2] = normal.z;
    if (source.mTextureCoords[0]) {
        // assimp counts v from the bottom; the pictures' rows run from the top.
        v.uv[0] = source.mTextureCoords[0][i].x;
        v.uv[1] = 1.0f - source.mTextureCoords[0][i].y;
    }
    float sum = 0.0f;
    if (source.mNumBones > 0)
        for (const auto& t : weights.top) sum += t.first;
    if (!(sum > 0.0f)) {  // without bones, or no bone moves it: the vertex stays with the mesh's node
        v.bones[0] = static_cast<uint8_t>(node);
        v.weights[0] = 255;
        return;
    }
    // Weights become bytes that add up to 255. Four of 0.25 round to 64 each, 256 in all, so the
    // first is set to 64 + 255 - 256 = 63. The clamp keeps that correction within a byte.
    int given = 0;
    for (int j = 0; j < 4; ++j) {
        v.bones[j] = static_cast<uint8_t>(weights.top[j].second);
        v.weights[j] = static_cast<uint8_t>(std::lround(weights.top[j].first / sum * 255.0f));
        given += v.weights[j];
    }
    v.weights[0] = static_cast<uint8_t>(std::clamp(v.weights[0] + 255 - given, 0, 255));
}

void ModelData::ReadMaterial(const aiScene& scene, const aiMesh& source, ModelMesh* mesh,
                             std::map<int, int>* pictureOf) {
    if (source.mMaterialIndex >= scene.mNumMaterials) return;
    const aiMaterial* material = scene.mMaterials[source.mMaterialIndex];
    aiColor4D colour(1, 1, 1, 1);
    // The base colour is preferred and the diffuse colour stands in for it; with neither, the mesh
    // keeps its default.
    if (aiGetMaterialColor(material, AI_MATKEY_BASE_COLOR, &colour) == AI_SUCCESS ||
        aiGetMaterialColor(material, AI_MATKEY_COLOR_DIFFUSE, &colour) == AI_SUCCESS)
        mesh->dwColour = ToArgb(colour);
    aiString path;
    if (material->GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS &&
        material->GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS)
        return;
    const aiTexture* embedded = scene.GetEmbeddedTexture(path.C_Str());
    int index = -1;
    // The index is found by comparing pointers. A picture that is not embedded gives -1, and the
    // mesh goes without one.
    for (unsigned t = 0; embedded && t < scene.mNumTextures; ++t)
        if (scene.mTextures[t] == embedded) index = static_cast<int>(t);
    if (index < 0) return;
    auto known = pictureOf->find(index);
    // Meshes with the same texture share one picture. One that cannot be decoded does not fail the
    // model; it is not noted either, so the next mesh using it tries again.
    if (known == pictureOf->end()) {
        ModelPicture picture;
        if (ReadPicture(embedded, &picture)) {
            vecPictures.push_back(std::move(picture));
            known = pictureOf->emplace(index, static_cast<int>(vecPictures.size()) - 1).first;
        }
    }
    if (known != pictureOf->end()) mesh->nPicture = known->second;
}

// Runs once the nodes and meshes are complete, since each result below is derived from them.
void ModelData::Finish() {
    m_vecInverseBind.resize(vecNodes.size());
    std::vector<Matrix4> bind(vecNodes.size());
    for (size_t i = 0; i < vecNodes.size(); ++i) {
        const ModelNode& node = vecNodes[i];
        // Vectors are rows here, so the node's own matrix stands left of its parent's.
        bind[i] = node.nParent < 0 ? node.matLocal : node.matLocal * bind[node.nParent];
        m_vecInverseBind[i] = bind[i].Inverse();
    }
    // The skeleton ends with its last node that is not a mere holder, or the last a vertex is bound to.
    m_vecHolder.resize(vecNodes.size(), false);
    nSkeleton = 1;
    // The last node that is no holder wins: of root, hip, leg and a holder, three nodes count.
    for (size_t i = 0; i < vecNodes.size(); ++i)
        if (!m_vecHolder[i]) nSkeleton = i + 1;
    // A mesh without bones is bound to its holder, so in that example the holder at index 3 raises
    // the count to 4.
    for (const ModelMesh& mesh : vecMeshes)
        for (const Platform::MeshVertex& v : mesh.vecVertices)
            for (int j = 0; j < 4; ++j)
                if (v.weights[j]) nSkeleton = std::max<size_t>(nSkeleton, v.bones[j] + 1u);
    // Names, parents and local matrices go in, so equal hashes stand for skeletons that pose
    // alike. Holders past the end are left out, so parts that differ just there still match.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < nSkeleton; ++i) {
        const ModelNode& node = vecNodes[i];
        // The terminating zero is hashed too and marks where a name ends.
        hash = Mix(hash, node.strName.data(), node.strName.size() + 1);
        hash = Mix(hash, &node.nParent, sizeof node.nParent);
        hash = Mix(hash, &node.matLocal, sizeof node.matLocal);
    }
    qwSkeleton = hash;
    // The first vertex starts the box, so that it does not wrongly take in the origin; without
    // vertices both corners keep their initial values.
    bool any = false;
    for (const ModelMesh& mesh : vecMeshes)
        for (const Platform::MeshVertex& v : mesh.vecVertices) {
            const Vector3 p(v.position[0], v.position[1], v.position[2]);
            vMin = any ? Vector3(std::min(vMin.x, p.x), std::min(vMin.y, p.y), std::min(vMin.z, p.z)) : p;
            vMax = any ? Vector3(std::max(vMax.x, p.x), std::max(vMax.y, p.y), std::max(vMax.z, p.z)) : p;
            any = true;
        }
}

// Gives the first node of that name, or -1 for null and unknown names.
int ModelData::FindNode(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < vecNodes.size(); ++i)
        if (vecNodes[i].strName == name) return static_cast<int>(i);
    return -1;
}

// One entry per node: the index of its track, or -1. Matching names is slow, so the result is kept
// by clip. Pose holds two of these references at once, so the map must be of a kind whose elements
// stay put as it grows.
const std::vector<int>& ModelData::TracksOf(const AnimationData* clip) const {
    auto known = m_mapTracks.find(clip);
    if (known != m_mapTracks.end()) return known->second;
    std::vector<int> tracks(vecNodes.size(), -1);
    for (size_t t = 0; t < clip->vecTracks.size(); ++t) {
        // Sample needs at least one key, so an empty track counts as none.
        if (clip->vecTracks[t].vecKeys.empty()) continue;
        // When two tracks bear one name the first is used; nodes without a name get none.
        for (size_t i = 0; i < vecNodes.size(); ++i)
            if (tracks[i] < 0 && !vecNodes[i].strName.empty() && vecNodes[i].strName == clip->vecTracks[t].strBone)
                tracks[i] = static_cast<int>(t);
    }
    return m_mapTracks.emplace(clip, std::move(tracks)).first->second;
}

void ModelData::Pose(const PoseRequest& request, std::vector<Matrix4>* globals, size_t count) const {
    count = PosedNodes(count);
    globals->resize(count);
    const std::vector<int>* tracks = request.pClip ? &TracksOf(request.pClip) : nullptr;
    // At weight 0 the blend clip is left out entirely, even for nodes that it alone moves.
    const bool blending = request.pBlendClip && request.fBlendWeight > 0.0f;
    const std::vector<int>* blendTracks = blending ? &TracksOf(request.pBlendClip) : nullptr;
    // The local matrices first, with their parents.
    int few[64];
    // Up to 64 nodes use the array on the stack and the vector stays empty, so a usual pose
    // allocates nothing for the parents.
    std::vector<int> many(count > std::size(few) ? count : 0);
    int* parents = many.empty() ? few : many.data();
    Matrix4* out = globals->data();
    for (size_t i = 0; i < count; ++i) {
        const ModelNode& node = vecNodes[i];
        parents[i] = node.nParent;
        const int track = tracks ? (*tracks)[i] : -1;
        const int blendTrack = blendTracks ? (*blendTracks)[i] : -1;
        // Asked first, because BlendedLocal also takes in the node's own track.
        if (blendTrack >= 0) {
            out[i] = BlendedLocal(request, track, blendTrack);
        } else if (track >= 0) {
            Vector3 position;
            Quaternion rotation;
            Sample(request.pClip->vecTracks[track], request.fFrame, &position, &rotation);
            out[i] = Matrix4::World(position, rotation);  // unit, as Sample gives it
        } else {
            // A node without a track rests in the file's own local matrix.
            out[i] = node.matLocal;
        }
    }
    // Then each node's into its parent's, down the tree in one pass.
    MultiplyDown(globals->data(), parents, count);
}

void ModelData::Palette(const std::vector<Matrix4>& globals, std::vector<Matrix4>* palette) const {
    palette->resize(globals.size());
    Palette(globals, palette->data());
}

void ModelData::Palette(const std::vector<Matrix4>& globals, Matrix4* palette) const {
    // The inverse bind matrix takes a vertex into its bone's space, and the global matrix takes it
    // out to the pose; in the bind pose the two cancel out. The target needs room for as many
    // matrices as globals holds.
    MultiplyEach(m_vecInverseBind.data(), globals.data(), palette, globals.size());
}

// The ray must be in the model's space. Stops at the first triangle hit, which need not be the
// nearest, so it answers just whether there is a hit.
bool ModelData::IntersectRay(const std::vector<Matrix4>& palette, const Vector3& origin, const Vector3& direction) const {
    auto skinned = [&](const Platform::MeshVertex& v) {
        const Vector3 p(v.position[0], v.position[1], v.position[2]);
        Vector3 sum;
        // Mirrors the skinning on the processor, with 255 as full weight. Bones past the end of a
        // shortened palette add nothing.
        for (int j = 0; j < 4; ++j)
            if (v.weights[j] && v.bones[j] < palette.size())
                sum += palette[v.bones[j]].TransformPoint(p) * (static_cast<float>(v.weights[j]) / 255.0f);
        return sum;
    };
    for (const ModelMesh& mesh : vecMeshes) {
        for (size_t f = 0; f + 2 < mesh.vecIndices.size(); f += 3) {
            const Vector3 a = skinned(mesh.vecVertices[mesh.vecIndices[f]]);
            const Vector3 b = skinned(mesh.vecVertices[mesh.vecIndices[f + 1]]);
            const Vector3 c = skinned(mesh.vecVertices[mesh.vecIndices[f + 2]]);
            // Moeller-Trumbore, both faces.
            const Vector3 e1 = b - a, e2 = c - a;
            const Vector3 pv = direction.Cross(e2);
            const float det = e1.Dot(pv);
            // The ray runs along the triangle's plane, or the triangle has no area; dividing would
            // give no usable result.
            if (std::fabs(det) < 1.0e-12f) continue;
            const float inv = 1.0f / det;
            const Vector3 tv = origin - a;
            const float u = tv.Dot(pv) * inv;
            // u and w are the hit's shares along e1 and e2. For corners (0,0,0), (1,0,0), (0,1,0)
            // and a ray from (0.25,0.25,1) along (0,0,-1), both are 0.25 and the distance is 1: a
            // hit.
            if (u < 0.0f || u > 1.0f) continue;
            const Vector3 qv = tv.Cross(e1);
            const float w = direction.Dot(qv) * inv;
            if (w < 0.0f || u + w > 1.0f) continue;
            // A negative distance lies behind the ray's origin. Just the sign counts, so the
            // direction need not be of unit length.
            if (e2.Dot(qv) * inv >= 0.0f) return true;
        }
    }
    return false;
}

const ModelData::Gpu* ModelData::UploadTo(Platform::Renderer* renderer, uint64_t serial) {
    // Whatever an earlier renderer held went with it.
    static std::atomic<uint64_t> s_uploads{0};
    Gpu gpu;
    gpu.qwSerial = serial;
    // Counted across all models, so no two uploads share a number; CModel::Matches relies on it to
    // notice data that was uploaded again or replaced.
    gpu.qwUpload = ++s_uploads;
    gpu.drawingThread = std::this_thread::get_id();
    // One texture per picture in the same order, so that nPicture indexes both lists.
    for (const ModelPicture& picture : vecPictures)
        gpu.vecTextures.push_back(renderer->CreateTexture(picture.nWidth, picture.nHeight, picture.vecArgb.data()));
    for (const ModelMesh& mesh : vecMeshes)
        gpu.vecMeshes.push_back(renderer->CreateMesh(mesh.vecVertices.data(), static_cast<int>(mesh.vecVertices.size()),
                                                     mesh.vecIndices.data(), static_cast<int>(mesh.vecIndices.size())));
    for (size_t i = 0; i < vecMeshes.size(); ++i) {
        const ModelMesh& mesh = vecMeshes[i];
        const Platform::TextureId texture = mesh.nPicture >= 0 ? gpu.vecTextures[size_t(mesh.nPicture)] : 0;
        gpu.vecParts.push_back(Platform::Renderer::MeshPart{gpu.vecMeshes[i], texture, mesh.dwColour});
    }
    // Replaces the record in place: a pointer returned earlier then shows the new upload.
    m_gpu = std::move(gpu);
    return &m_gpu;
}

std::shared_ptr<ModelData> LoadModelData(const std::string& path) {
    const std::string onDisk = Platform::ResolvePath(path);
    Registry& registry = TheRegistry();
    {
        // Held for the lookup and not while a file is parsed. Two threads that load one path
        // together may therefore both parse it; each gets a working model and the later one stays
        // registered.
        std::lock_guard lock(registry.mutex);
        auto known = registry.models.find(onDisk);
        if (known != registry.models.end())
            if (std::shared_ptr<ModelData> data = known->second.lock()) return data;
    }
    std::string bytes, reason;
    // The size is asked before anything is read, so a file above 64 MiB never reaches memory.
    const long long size = Platform::FileSize(onDisk);
    auto data = std::make_shared<ModelData>();
    if (size < 0) {
        reason = "missing";
    } else if (size > MAX_FILE_SIZE) {
        reason = "too large";
    } else if (!Platform::ReadWholeFile(onDisk, &bytes)) {
        reason = "unreadable";
    } else if (data->Parse(bytes, &reason)) {
        std::lock_guard lock(registry.mutex);
        // Just successful loads are entered, so a file that failed is read again at the next
        // request.
        registry.models[onDisk] = data;
        return data;
    }
    WritePackageLogOnce(("Model " + path).c_str(), "Model: cannot load %s: %s", path.c_str(), reason.c_str());
    return nullptr;
}

}  // namespace graphics3d
