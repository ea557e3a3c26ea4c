// A model file's content as the models draw it: a skeleton of nodes, meshes skinned to them in the
// model's space, materials (a colour, or a picture modulated by it) and the bounds. One is shared by
// every Model component that loaded the same file.
//
// Files are glTF 2.0 binary content, read with assimp; glTF's y-up space is turned to this one's z-up,
// the model's front (+z there) facing +y here.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Common/Interface/AnimationMgr.h"
#include "Common/Math3D.h"
#include "Platform/Render.h"
#include "Platform/WinTypes.h"

struct aiMesh;
struct aiNode;
struct aiScene;

namespace graphics3d {

struct ModelNode {
    std::string strName;
    int nParent;       // -1 for the root; parents come before their children
    Matrix4 matLocal;  // the bind pose, relative to the parent (local x parent)
};

struct ModelMesh {
    // Positions and normals in the model's bind pose; bone indexes are node indexes.
    std::vector<Platform::MeshVertex> vecVertices;
    std::vector<uint32_t> vecIndices;
    DWORD dwColour = 0xFFFFFFFF;  // the material's colour
    int nPicture = -1;            // index into ModelData::vecPictures
};

struct ModelPicture {
    int nWidth = 0, nHeight = 0;
    std::vector<uint32_t> vecArgb;
};

// What the skeleton's nodes are posed by: a clip's frame, optionally blended with another's.
struct PoseRequest {
    const AnimationData* pClip = nullptr;
    float fFrame = 0.0f;
    const AnimationData* pBlendClip = nullptr;
    float fBlendFrame = 0.0f;
    float fBlendWeight = 0.0f;  // 0: the first clip alone, 1: the blend clip alone
};

class ModelData {
public:
    ~ModelData();

    std::vector<ModelNode> vecNodes;  // never empty once loaded; at most Renderer::MAX_BONES
    std::vector<ModelMesh> vecMeshes;
    std::vector<ModelPicture> vecPictures;
    Vector3 vMin, vMax;  // bounds of the bind pose
    // The nodes that skin the meshes come first: the skeleton. Models whose skeletons agree (names,
    // parents and bind poses alike) share their poses; nodes after it only hold meshes of their own.
    size_t nSkeleton = 0;
    uint64_t qwSkeleton = 0;

    // Reads a file's bytes; false (with the reason) for anything that is not a glTF model.
    bool Parse(const std::string& bytes, std::string* reason);

    int FindNode(const char* name) const;
    // A posed node's frame in the model's space, with the node's own axes taken in the game's convention
    // (what is fixed to a bone, a weapon, is a model of this space too).
    Matrix4 NodeFrame(const std::vector<Matrix4>& globals, int node) const { return m_matFromFile * globals[node]; }
    // The matrices in the model's space of the first count nodes (all of them: 0) for the request (the
    // bind pose for nodes no clip moves).
    void Pose(const PoseRequest& request, std::vector<Matrix4>* globals, size_t count = 0) const;
    // How many matrices Pose gives for a count.
    size_t PosedNodes(size_t count) const { return count == 0 || count > vecNodes.size() ? vecNodes.size() : count; }
    // The skinning palette of posed nodes: each node's inverse bind pose times its posed matrix.
    void Palette(const std::vector<Matrix4>& globals, std::vector<Matrix4>* palette) const;
    // The same into room for globals.size() matrices.
    void Palette(const std::vector<Matrix4>& globals, Matrix4* palette) const;
    // The nearest hit of a model-space ray (t >= 0) on the mesh skinned by the palette.
    bool IntersectRay(const std::vector<Matrix4>& palette, const Vector3& origin, const Vector3& direction) const;

    // The meshes and pictures on a renderer, made on first use and again for a new renderer.
    struct Gpu {
        uint64_t qwSerial = 0;
        uint64_t qwUpload = 0;  // unique to each upload in the process (0: none yet)
        std::thread::id drawingThread;
        std::vector<Platform::MeshId> vecMeshes;
        std::vector<Platform::TextureId> vecTextures;
        // Each mesh as it is drawn: with its texture and its material's colour.
        std::vector<Platform::Renderer::MeshPart> vecParts;
    };
    const Gpu* Upload(Platform::Renderer* renderer) { return Upload(renderer, renderer->Serial()); }
    // The same with the renderer's Serial() known.
    const Gpu* Upload(Platform::Renderer* renderer, uint64_t serial) {
        return m_gpu.qwSerial == serial ? &m_gpu : UploadTo(renderer, serial);
    }
    // What was uploaded last, on whichever renderer: nothing is made.
    const Gpu& Uploaded() const { return m_gpu; }

private:
    const Gpu* UploadTo(Platform::Renderer* renderer, uint64_t serial);
    // The steps of reading a glTF file: its nodes, those that only hold meshes, each mesh with its bones'
    // weights, vertices and faces, and its material.
    bool ParseGltf(const std::string& bytes, std::string* reason);
    bool ReadNodes(const aiScene& scene, std::vector<const aiNode*>* sources, std::string* reason);
    void MarkHolders(const aiScene& scene, const std::vector<const aiNode*>& sources);
    // Each vertex's four heaviest bones and the matrix that takes it to the bind pose.
    struct VertexWeights {
        std::array<std::pair<float, int>, 4> top{};
        Matrix4 toBind;
    };
    bool ReadMesh(const aiMesh& source, size_t node, const std::vector<Matrix4>& bind, ModelMesh* mesh,
                  std::string* reason) const;
    bool ReadWeights(const aiMesh& source, size_t node, const std::vector<Matrix4>& bind,
                     std::vector<VertexWeights>* weights, std::string* reason) const;
    static void ReadVertex(const aiMesh& source, unsigned i, size_t node, const VertexWeights& weights,
                           Platform::MeshVertex* out);
    void ReadMaterial(const aiScene& scene, const aiMesh& source, ModelMesh* mesh, std::map<int, int>* pictureOf);
    std::vector<bool> m_vecHolder;  // nodes that only hold meshes (set by ParseGltf)
    void Finish();
    // For each clip seen, the track of each node (-1: none).
    const std::vector<int>& TracksOf(const AnimationData* clip) const;

    std::vector<Matrix4> m_vecInverseBind;
    Matrix4 m_matFromFile;  // the file's space to the game's (the root node's turn); its own inverse
    mutable std::map<const AnimationData*, std::vector<int>> m_mapTracks;
    Gpu m_gpu;
};

// The model of a file, read once and shared while any holder keeps it; null (and one log line) when the
// file is missing or not a model. Any thread.
std::shared_ptr<ModelData> LoadModelData(const std::string& path);

}  // namespace graphics3d
