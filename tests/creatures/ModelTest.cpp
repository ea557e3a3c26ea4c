// The Model and Rectangle components: loading the model format, the state holders set, ray tests,
// and drawing through the scene's camera.
#include <vector>

#include "Common/Interface/Model.h"
#include "Common/Interface/Rectangle.h"
#include "CreatureTestSupport.h"
#include "GltfWriter.h"
#include "Platform/Render.h"
#include "Platform/Window.h"

namespace creatures_test {
namespace {

// Gives each test a new Model and a folder for the files it writes. A test writes through m_dir
// and loads by names relative to it, so the model, made in SetUp and released in TearDown, lives
// strictly within the folder's lifetime.
class ModelComponent : public ::testing::Test {
protected:
    void SetUp() override {
        m_pModel = MakeComponentAs<Model>("Model");
        ASSERT_NE(m_pModel, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after SetUp has failed at its assertion, so the pointer can still be
        // null here.
        if (m_pModel) m_pModel->Release();
    }
    CreatureFolder m_dir;
    Model* m_pModel = nullptr;
};

TEST_F(ModelComponent, StartsWithOneReference) { EXPECT_EQ(m_pModel->GetRefCount(), 1); }

TEST_F(ModelComponent, LoadsOnlyModelFiles) {
    const std::string blade = gltf::BoxFile({-0.1f, -0.1f, 0}, {0.1f, 0.1f, 1.2f}, 0xff8090a0);
    m_dir.Write("Equip/Sword.MOD", blade);
    // The text boxes of early stand-ins are no models any more.
    m_dir.Write("Equip/old.mod", "VDMODEL 1\nbox -0.1 -0.1 0 0.1 0.1 1.2\ncolour ff8090a0\n");
    m_dir.Write("Equip/junk.mod", "box 1 1 1 2 2 2\n");
    // The first half of a valid file starts correctly and ends early, so a check of its opening
    // bytes alone would not refuse it.
    m_dir.Write("Equip/short.mod", blade.substr(0, blade.size() / 2));
    EXPECT_EQ(m_pModel->Load("Equip", "missing.mod"), 0);
    EXPECT_EQ(m_pModel->Load("Equip", "old.mod"), 0);
    EXPECT_EQ(m_pModel->Load("Equip", "junk.mod"), 0);
    EXPECT_EQ(m_pModel->Load("Equip", "short.mod"), 0);
    EXPECT_EQ(m_pModel->Load("Equip", ""), 0);
    // None of the five failed loads leaves a name behind, not even those whose file was found and
    // read.
    EXPECT_STREQ(m_pModel->GetFileName(), "");
    // Letter case is ignored, and a leading separator still names the folder's file.
    ASSERT_EQ(m_pModel->Load("equip", "/sword.mod"), 1);
    // The name kept is the caller's spelling joined with a single separator, not the
    // "Equip/Sword.MOD" that was written.
    EXPECT_STREQ(m_pModel->GetFileName(), "equip/sword.mod");
    // The file's z extent comes back as y: the box is 0.2 by 0.2 across and 1.2 along z, which
    // gives (0.2, 1.2, 0.2).
    const Vector3 size = m_pModel->GetBoundBox();  // width, height, depth
    EXPECT_FLOAT_EQ(size.x, 0.2f);
    EXPECT_FLOAT_EQ(size.y, 1.2f);
    EXPECT_FLOAT_EQ(size.z, 0.2f);
}

TEST_F(ModelComponent, RaysHitTheBoxWhereTheTransformPutsIt) {
    m_dir.Write("Monster/m.mod", gltf::BoxFile({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 2}));
    ASSERT_EQ(m_pModel->Load("Monster", "m.mod"), 1);
    const Vector3 position(10.0f, 0.0f, 0.0f);
    m_pModel->SetTransform(position, Quaternion::RotationZ(0.7f));
    EXPECT_EQ(m_pModel->GetWorldMatrix(), Matrix4::World(position, Quaternion::RotationZ(0.7f)));
    // The box is 1 by 1 across and 2 high, so at the new position it covers z 0 to 2 around x 10.
    // Its corners lie about 0.71 from its axis. The rays through the axis therefore hit at
    // whatever angle it is turned, and the one at y 5 misses at every angle.
    struct Case {
        Vector3 origin, direction;
        BOOL hit;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}, 1},      // straight at it
        {{0, 0, 3}, {1, 0, 0}, 0},      // over it
        {{20, 0, 1}, {1, 0, 0}, 0},     // behind the origin
        {{10, 0, 10}, {0, 0, -1}, 1},   // from above
        {{10, 5, 1}, {0, 0, 1}, 0},     // parallel beside it
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_pModel->IntersectRay(&c.origin, &c.direction, 0), c.hit) << c.origin.x << "," << c.origin.z;
    m_pModel->SetWorldMatrix(Matrix4::Translation(Vector3(0, 0, 0)));
    const Vector3 origin(-5, 0, 1), direction(1, 0, 0);
    EXPECT_EQ(m_pModel->IntersectRay(&origin, &direction, 0), 1);
}

TEST_F(ModelComponent, AnimationLengthFollowsTheRecordSetLast) {
    EXPECT_EQ(m_pModel->GetAnimationLength(), 0u);
    // The records read as first frame, last frame, frame count and handle, both ends included: 0
    // to 29 is 30 frames and 10 to 24 is 15. At 30 frames a second these last 1000 and 500 ms.
    const AnimRecord walk{0, 29, 30, 7}, swing{10, 24, 15, 8};
    m_pModel->SetAnimation(&walk);
    EXPECT_EQ(m_pModel->GetAnimationLength(), 1000u);
    m_pModel->SetAnimation(&swing);
    EXPECT_EQ(m_pModel->GetAnimationLength(), 500u);
    // The model gives back the very address it was handed, so a record has to stay alive for as
    // long as it is set.
    EXPECT_EQ(m_pModel->GetAnimation(), &swing);
    m_pModel->SetAnimation(nullptr);
    EXPECT_EQ(m_pModel->GetAnimationLength(), 0u);
    EXPECT_EQ(m_pModel->LoadAnimation("NPC", "missing.ani"), 0);
    // The blend runs while the first number is below the second: 100 of 200 returns 1, and 200 of
    // 200 returns 0 because the end itself no longer counts.
    EXPECT_EQ(m_pModel->BlendAnimation(&walk, 100, 200), 1);
    EXPECT_EQ(m_pModel->BlendAnimation(&walk, 200, 200), 0);
}

TEST_F(ModelComponent, RenderingWithoutAWindowDrawsNothing) {
    m_dir.Write("Object/box.mod", gltf::BoxFile({-0.4f, -0.4f, 0}, {0.4f, 0.4f, 1.8f}));
    ASSERT_EQ(m_pModel->Load("Object", "box.mod"), 1);
    m_pModel->SetColour(0x80ffffff);
    // The result is 0 because nothing reached a screen, yet the call is still counted and its time
    // and mode are kept, as the next checks show.
    EXPECT_EQ(m_pModel->Render(1234, 0, 1), 0);
    EXPECT_EQ(m_pModel->GetRenderCount(), 1);
    EXPECT_EQ(m_pModel->GetLastRenderTime(), 1234u);
    EXPECT_EQ(m_pModel->GetLastRenderMode(), 0);
    EXPECT_EQ(m_pModel->GetColour(), 0x80ffffffu);
    EXPECT_EQ(m_pModel->GetBoneMatrix("Bip01 Spine1", 0), Matrix4::Identity());
}

// Windows and fonts live until the windowing system shuts down, once at the end of the run.
class VideoEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Platform::ShutdownVideo(); }
};
// The variable exists only so that its initialiser runs before main and registers the environment
// in time. The test framework takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const s_pVideo = ::testing::AddGlobalTestEnvironment(new VideoEnvironment);

LRESULT TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Platform::DefWindowProc(hwnd, msg, wParam, lParam);
}

// A headless window with the shared scene looking at the origin from the south.
class ModelDrawing : public ModelComponent {
protected:
    static constexpr int WIDTH = 160, HEIGHT = 120;
    void SetUp() override {
        // The base makes the model first; TearDown mirrors this by calling the base last.
        ModelComponent::SetUp();
        ASSERT_TRUE(Platform::InitVideo());
        Platform::WindowClass wc;
        wc.name = "VDCreaturesModelTest";
        wc.proc = TestWindowProc;
        // CreateWindow finds the class by its name, so the registration has to come before it.
        Platform::RegisterClass(wc);
        m_hWnd = Platform::CreateWindow(wc.name, "model", WS_POPUP, 0, 0, WIDTH, HEIGHT);
        ASSERT_NE(m_hWnd, nullptr);
        m_pScene = MakeComponentAs<Scene>("Scene");
        ASSERT_NE(m_pScene, nullptr);
        ASSERT_EQ(m_pScene->Init(m_hWnd, WIDTH, HEIGHT, 0, 0), 1);
        // The eye stands at y -6 and looks towards +y, slightly downwards. Whatever lies at a y
        // well below -6 is behind it.
        const Matrix4 view = Matrix4::LookAt(Vector3(0, -6, 2), Vector3(0, 0, 1), Vector3(0, 0, 1));
        // The cast keeps the aspect ratio at 1.33; 160 / 120 in integers would be 1. Depths from
        // 0.5 to 100 are in view.
        const Matrix4 projection = Matrix4::Perspective(1.0f, static_cast<float>(WIDTH) / HEIGHT, 0.5f, 100.0f);
        m_pScene->SetViewProjection(view, projection, RECT{0, 0, WIDTH, HEIGHT});
    }
    void TearDown() override {
        // The scene was initialised with the window's handle, so it goes before the window, and
        // the window goes before its class is unregistered.
        if (m_pScene) m_pScene->Release();
        if (m_hWnd) Platform::DestroyWindow(m_hWnd);
        Platform::UnregisterClass("VDCreaturesModelTest");
        ModelComponent::TearDown();
    }
    // Counts the pixels of the last finished frame that are not black. A failed read gives -1,
    // which meets none of the expectations below, so it cannot pass for an empty picture.
    int LitPixels() {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (!m_pScene->GetRenderer()->ReadPixels(&pixels, &w, &h)) return -1;
        int lit = 0;
        // The mask drops the alpha byte, so an opaque black background does not count as lit.
        for (uint32_t p : pixels) lit += (p & 0x00FFFFFF) != 0;
        return lit;
    }
    HWND m_hWnd = nullptr;
    Scene* m_pScene = nullptr;
};

TEST_F(ModelDrawing, DrawsAShadedBoxWhereTheCameraSeesIt) {
    m_dir.Write("Object/box.mod", gltf::BoxFile({-1, -1, 0}, {1, 1, 2}, 0xffc0c0c0));
    ASSERT_EQ(m_pModel->Load("Object", "box.mod"), 1);
    m_pModel->SetTransform(Vector3(), Quaternion());
    EXPECT_TRUE(m_pModel->IsVisible());
    ASSERT_NE(m_pScene->BeginScene(), 0);
    EXPECT_EQ(m_pModel->Render(0, 1, 1), 1);
    m_pScene->EndScene();
    // One twentieth of the 160 x 120 window is 960 pixels.
    EXPECT_GT(LitPixels(), WIDTH * HEIGHT / 20);

    // Behind the camera: nothing, and not visible.
    m_pModel->SetTransform(Vector3(0, -20, 0), Quaternion());
    EXPECT_FALSE(m_pModel->IsVisible());
    ASSERT_NE(m_pScene->BeginScene(), 0);
    EXPECT_EQ(m_pModel->Render(0, 1, 1), 0);
    m_pScene->EndScene();
    // Exactly 0 also shows that the new frame began cleared, without the box drawn in the one
    // before.
    EXPECT_EQ(LitPixels(), 0);
}

TEST_F(ModelDrawing, RectanglesFillTheirPixels) {
    Rectangle* rectangle = MakeComponentAs<Rectangle>("Rectangle");
    ASSERT_NE(rectangle, nullptr);
    // The single reference belongs to this test and not to the fixture, hence the Release at its
    // end.
    EXPECT_EQ(rectangle->GetRefCount(), 1);
    ASSERT_NE(m_pScene->BeginScene(), 0);
    rectangle->Draw(10, 10, 20, 5, 0xffffffff);
    rectangle->Draw(0, 0, 0, 5, 0xffffffff);  // empty: nothing
    m_pScene->EndScene();
    EXPECT_EQ(LitPixels(), 100);
    // The empty rectangle lights no pixel but still counts as a call. The 100 lit pixels are the
    // 20 x 5 of the first one alone.
    EXPECT_EQ(rectangle->GetDrawCount(), 2);
    EXPECT_EQ(rectangle->GetLastColour(), 0xffffffffu);
    rectangle->Release();
}

}  // namespace
}  // namespace creatures_test
