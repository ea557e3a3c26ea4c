// The models' fixture: the Scene, Graphics3D and Graphics packages from the stage, a scene on the
// fixture's window looking north at the origin from (0, -8, 1), and glTF files written into a current
// folder of the test's own.
#pragma once
#include <memory>
#include <string>

#include "Common/Interface/AnimationMgr.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Scene.h"
#include "GltfWriter.h"
#include "RenderSupport.h"
#include "support/Folders.h"
#include "support/Packages.h"

namespace render_test {

// The figure of these tests, in the game's space: a body on "Bip01" and an arm hanging from the
// shoulder on "Bip01 R UpperArm", red; facing +y.
constexpr float SHOULDER_X = 0.5f, SHOULDER_Z = 1.5f;

inline gltf::Document Figure(bool withMeshes) {
    gltf::Document doc;
    const int root = doc.AddNode("Bip01", -1);
    const int arm = doc.AddNode("Bip01 R UpperArm", root, gltf::FromGame(gltf::Vec3{SHOULDER_X, 0, SHOULDER_Z}));
    if (!withMeshes) return doc;
    doc.skinJoints = {root, arm};
    gltf::Mesh body;
    body.skinned = true;
    body.colour[0] = 0.2f, body.colour[1] = 0.2f, body.colour[2] = 1.0f;
    gltf::AddGameBox(&body, {-0.3f, -0.2f, 0.0f}, {0.3f, 0.2f, 1.6f}, 0);
    gltf::Mesh limb;
    limb.skinned = true;
    limb.colour[0] = 1.0f, limb.colour[1] = 0.0f, limb.colour[2] = 0.0f;
    gltf::AddGameBox(&limb, {0.4f, -0.1f, 0.5f}, {0.6f, 0.1f, 1.5f}, 1);
    doc.meshes = {body, limb};
    const int holder = doc.AddNode("Figure", -1);
    doc.nodes[holder].mesh = 0;
    const int holder2 = doc.AddNode("Arm", -1);
    doc.nodes[holder2].mesh = 1;
    return doc;
}

// The arm raised sideways over one second (frames 0 to 30): a turn about the game's y axis.
inline std::string RaiseClip() {
    gltf::Document doc = Figure(false);
    gltf::Channel turn;
    turn.node = 1;
    turn.rotation = true;
    turn.times = {0.0f, 1.0f};
    turn.rotations = {gltf::Quat{}, gltf::FromGame(gltf::AxisAngle({0, 1, 0}, -1.5707964f))};
    doc.animations.push_back(gltf::Animation{"raise", {turn}});
    return gltf::Write(doc);
}

inline std::string Box(float x0, float y0, float z0, float x1, float y1, float z1, float r, float g, float b) {
    gltf::Document doc;
    gltf::Mesh mesh;
    mesh.colour[0] = r, mesh.colour[1] = g, mesh.colour[2] = b;
    gltf::AddGameBox(&mesh, {x0, y0, z0}, {x1, y1, z1});
    doc.meshes.push_back(mesh);
    doc.AddNode("Box", -1);
    doc.nodes[0].mesh = 0;
    return gltf::Write(doc);
}

inline auto* const g_pPackages =
    ::testing::AddGlobalTestEnvironment(new support::StagePackages({"Graphics", "Graphics3D", "Scene"}));

class ModelDraw : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(m_dir.Path().empty());
        m_pInFolder = std::make_unique<support::InFolder>(m_dir.Path());
        m_pScene = MakeComponentAs<Scene>("Scene");
        ASSERT_NE(m_pScene, nullptr);
        ASSERT_EQ(m_pScene->Init(m_hWnd, W, H, 0, 0), 1);
        m_view = Matrix4::LookAt(Vector3(0, -8, 1), Vector3(0, 0, 1), Vector3(0, 0, 1));
        m_pScene->SetViewProjection(m_view, m_projection, RECT{0, 0, W, H});
        m_pScene->SetAmbientLight(1.0f, 1.0f, 1.0f);
        r->SetLight3D(0, nullptr);
        m_pModel = MakeComponentAs<Model>("Model");
        ASSERT_NE(m_pModel, nullptr);
        m_pAnimations = MakeComponentAs<AnimationMgr>("AnimationMgr");
        ASSERT_NE(m_pAnimations, nullptr);
    }
    void TearDown() override {
        if (m_pAnimations) m_pAnimations->Release();
        if (m_pModel) m_pModel->Release();
        if (m_pScene) m_pScene->Release();
        m_pInFolder.reset();
        RenderFixture::TearDown();
    }
    bool Write(const std::string& name, const std::string& bytes) {
        EXPECT_FALSE(bytes.empty()) << name;
        return m_dir.Write(name, bytes);
    }
    // The figure as the fixture's model with its raise clip, from "Body"; null when either fails.
    AnimRecord* LoadRaisedFigure() {
        if (!Write("Body/Figure.mod", gltf::Write(Figure(true))) || !Write("Body/raise.ani", RaiseClip()) ||
            m_pModel->Load("Body", "Figure.mod") != 1)
            return nullptr;
        return m_pAnimations->Load("Body", "raise.ani");
    }
    // One frame with the model drawn at that time.
    void DrawAt(DWORD time) {
        ASSERT_NE(m_pScene->BeginScene(), 0);
        EXPECT_EQ(m_pModel->Render(time, 1, 1), 1);
        m_pScene->EndScene();
        Frame();
    }
    uint32_t At(const Vector3& world) {
        int x, y;
        ScreenOf(world, &x, &y);
        return Pixel(x, y);
    }
    static bool Red(uint32_t rgb) { return Channel(rgb, 16) > 0xC0 && Channel(rgb, 8) < 0x40 && Channel(rgb, 0) < 0x40; }

    support::TempFolder m_dir{"vd-render"};
    std::unique_ptr<support::InFolder> m_pInFolder;
    Scene* m_pScene = nullptr;
    Model* m_pModel = nullptr;
    AnimationMgr* m_pAnimations = nullptr;
};

// The same, for models the makers staged: In("Folder") is that folder of the stage.
class StagedModelDraw : public ModelDraw {
protected:
    void SetUp() override {
        ModelDraw::SetUp();
        if (HasFatalFailure()) return;
        m_stage = support::StageFolder();
    }
    std::string In(const char* folder) const { return m_stage + "/" + folder; }
    std::string m_stage;
};

}  // namespace render_test
