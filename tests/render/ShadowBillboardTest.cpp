// Shadows (a blob at the creature's matrix, and its casters flattened along the light onto the ground)
// darker than the ground beside them, their caster sets per position, and the spirit's billboard.
#include <cstring>
#include <vector>

#include "Common/Interface/Billboard.h"
#include "Common/Interface/Shadow.h"
#include "ModelFixture.h"

namespace render_test {
namespace {

// Fixture that puts a shadow over a wide ground surface, with a camera high enough to see both.
// SetUp gives the ground and the figure their own models; the tests then draw ground, figure and
// shadow in a begun scene, present it and compare pixels at world points. The model under test,
// the scene and At come from the base class, so its SetUp has to run first.
class ShadowDraw : public ModelDraw {
protected:
    void SetUp() override {
        ModelDraw::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // lines below would run on a scene or model that was never made.
        if (HasFatalFailure()) return;
        // From the south, above.
        m_view = Matrix4::LookAt(Vector3(0, -8, 6), Vector3(0, 0, 0), Vector3(0, 0, 1));
        // The scene gets the same matrices that the fixture keeps in m_view and m_projection.
        // World points are turned into pixels from the kept ones, so changing one without the
        // other would sample the wrong places.
        m_pScene->SetViewProjection(m_view, m_projection, RECT{0, 0, W, H});
        ASSERT_TRUE(Write("Object/ground.mod", Box(-6, -6, -0.2f, 6, 6, 0, 1, 1, 1)));
        ASSERT_TRUE(Write("Body/Figure.mod", gltf::Write(Figure(true))));
        m_pGround = MakeComponentAs<Model>("Model");
        ASSERT_NE(m_pGround, nullptr);
        ASSERT_EQ(m_pGround->Load("Object", "ground.mod"), 1);
        m_pShadow = MakeComponentAs<Shadow>("Shadow");
        ASSERT_NE(m_pShadow, nullptr);
        ASSERT_EQ(m_pModel->Load("Body", "Figure.mod"), 1);
        // The figure stands at the world origin unturned; the sample points of the projected
        // shadow are chosen for that place.
        m_pModel->SetTransform(Vector3(), Quaternion());
    }
    // SetUp may have stopped at any of its assertions, hence the null checks. What this class made
    // goes back before the base class takes its own things down.
    void TearDown() override {
        if (m_pShadow) m_pShadow->Release();
        if (m_pGround) m_pGround->Release();
        ModelDraw::TearDown();
    }
    // Collects the figure as the one caster for a position. Begin and End must name the same
    // position, because the position is the key under which the set is later found by Project and
    // GetCasterCount.
    void Collect(const Vector3& position) {
        m_pShadow->BeginCasters(position);
        m_pShadow->AddCaster(m_pModel);
        m_pShadow->EndCasters(position);
        m_pShadow->Update(0);
    }
    Model* m_pGround = nullptr;
    Shadow* m_pShadow = nullptr;
};

TEST_F(ShadowDraw, ABlobDarkensTheGroundUnderTheCreature) {
    m_pShadow->SetType(Shadow::TYPE_CHARACTER);
    ASSERT_EQ(m_pShadow->Init(0), 1);
    EXPECT_EQ(m_pShadow->IsProjected(), 0);
    const Vector3 place(-2, 1, 0);
    ASSERT_NE(m_pScene->BeginScene(), 0);
    m_pGround->Render(0, 1, 1);
    // The blob is drawn after the ground and 0.1 above it, so the two surfaces do not lie in the
    // same plane.
    m_pShadow->Render(Matrix4::World(place + Vector3(0, 0, 0.1f), Quaternion()));
    m_pScene->EndScene();
    Frame();
    // Both samples have the same y and mirrored x, 2 and -2, so they differ by the blob and not by
    // their distance from the camera. Brightness runs up to 765; with a ground of 720, for
    // example, the shaded pixel has to stay below 480.
    const int ground = Brightness(At(Vector3(2, 1, 0))), under = Brightness(At(place));
    EXPECT_GT(ground, 600);
    EXPECT_LT(under, ground * 2 / 3);
    EXPECT_EQ(Brightness(At(place + Vector3(0.7f, 0, 0))), ground);  // only as wide as a creature
}

// The blob's vertices are those of its quad drawn at the creature's matrix scaled to the creature's size
// (Matrix4::Scaling times the matrix), to the bit: turned, at the origin, with zeros of either sign.
TEST_F(ShadowDraw, ABlobIsItsQuadAtTheScaledMatrixToTheBit) {
    // The reference quad is two units wide and centred on the origin, so scaling it by a radius
    // gives a square reaching that radius each way. Texture coordinates follow from the corners:
    // -1 becomes 0 and 1 becomes 1.
    std::vector<Platform::MeshVertex> corners(4);
    const float at[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        corners[size_t(i)] = Platform::MeshVertex{{at[i][0], at[i][1], 0}, {0, 0, 1}, {(at[i][0] + 1) * 0.5f, (at[i][1] + 1) * 0.5f},
                                                  {0, 0, 0, 0}, {255, 0, 0, 0}};
    }
    const Platform::MeshId quad = Mesh(corners);
    ASSERT_NE(quad, 0);
    struct Case {
        const char* what;
        Matrix4 matrix;
    };
    const Case cases[] = {
        {"unturned", Matrix4::World(Vector3(-2, 1, 0.1f), Quaternion())},
        {"at the origin", Matrix4::World(Vector3(0, 0, 0), Quaternion())},
        {"turned back", Matrix4::World(Vector3(3.5f, -2.25f, 0.1f), Quaternion(0, 0, -0.6f, 0.8f))},
        {"half round", Matrix4::World(Vector3(-0.0f, 0, -0.0f), Quaternion(0, 0, 1, 0))},
        {"tilted", Matrix4::World(Vector3(1, 2, 3), Quaternion(0.1f, -0.2f, 0.3f, 0.927f))},
        {"negative zeros", Matrix4{-0.0f, 1, -0.0f, 0, -1, -0.0f, 0, -0.0f, 0, -0.0f, 1, 0, -0.0f, -0.0f, -0.0f, 1}},
        {"the identity", Matrix4()},
    };
    // Records the vertices of one frame made by the given draw. The capture is requested before
    // the frame begins and its target must live until EndScene. EXPECT is used because a fatal
    // assertion cannot return from a lambda that yields a value.
    auto capture = [&](auto draw) {
        Platform::FrameCapture frame;
        r->CaptureNextFrame(&frame);
        EXPECT_NE(m_pScene->BeginScene(), 0);
        draw();
        m_pScene->EndScene();
        return frame.vertices;
    };
    for (const int type : {int(Shadow::TYPE_CHARACTER), int(Shadow::TYPE_MONSTER)}) {
        m_pShadow->SetType(type);
        ASSERT_EQ(m_pShadow->Init(0), 1);
        const float radius = type == Shadow::TYPE_MONSTER ? 0.8f : 0.5f;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const auto blob = capture([&] { m_pShadow->Render(c.matrix); });
            // Points are row vectors here, so the scaling on the left acts first. With radius 0.8
            // the corner (1, 1, 0) becomes (0.8, 0.8, 0) and is then turned and moved, while the
            // translation itself stays unscaled.
            const Matrix4 plain = Matrix4::Scaling(Vector3(radius, radius, 1)) * c.matrix;
            const auto expected = capture([&] {
                r->DrawMesh(quad, &plain.m[0][0], 0, 0x8C000000, 0, Platform::DRAW_SHADOW | Platform::DRAW_UNLIT);
            });
            // Equal sizes are required before the loop, which indexes both captures with one
            // counter. Six vertices are the two triangles of a quad.
            ASSERT_EQ(blob.size(), expected.size());
            ASSERT_EQ(blob.size(), 6u);
            for (size_t i = 0; i < blob.size(); ++i) {
                // Bytes are compared because == treats 0.0 and -0.0 as equal, which would hide the
                // very difference the signed zero cases look for.
                EXPECT_EQ(std::memcmp(blob[i].clip, expected[i].clip, sizeof blob[i].clip), 0) << i;
                EXPECT_EQ(std::memcmp(blob[i].world, expected[i].world, sizeof blob[i].world), 0) << i;
                EXPECT_EQ(std::memcmp(blob[i].normal, expected[i].normal, sizeof blob[i].normal), 0) << i;
                EXPECT_EQ(blob[i].flags, expected[i].flags) << i;
            }
        }
    }
}

TEST_F(ShadowDraw, AProjectedShadowFallsAlongTheLightFromTheCollectedCasters) {
    m_pShadow->SetType(Shadow::TYPE_MONSTER);
    ASSERT_EQ(m_pShadow->Init(1), 1);
    EXPECT_EQ(m_pShadow->IsProjected(), 1);
    // The light from the west, one unit down for each unit east.
    const Matrix4 flatten{1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    // The third row adds a point's height to its x and the result has no height: (0, 0, 1.2) lands
    // on (1.2, 0, 0). The figure's shadow therefore reaches the eastern sample, while the western
    // one stays lit.
    m_pScene->SetShadowMatrix(flatten);
    const Vector3 place;
    const Vector3 shadowed(1.2f, 0, 0), lit(-1.2f, 0, 0);
    // Both passes make the same calls inside the frame; only the collection before it differs, so
    // any darkening comes from the casters.
    for (bool collected : {false, true}) {
        if (collected) Collect(place);
        ASSERT_NE(m_pScene->BeginScene(), 0);
        m_pGround->Render(0, 1, 1);
        m_pModel->Render(0, 1, 1);
        // Project asks for the set by the position it was collected under. In the first pass there
        // is none, and the following Render must leave the ground as it was.
        m_pShadow->Project(place, 0.0f);
        m_pShadow->Render(m_pScene->GetFrustum()->m_matShadow);
        m_pScene->EndScene();
        Frame();
        const int bright = Brightness(At(lit));
        EXPECT_GT(bright, 600);
        if (collected)
            EXPECT_LT(Brightness(At(shadowed)), bright * 2 / 3);
        else
            EXPECT_EQ(Brightness(At(shadowed)), bright);  // no casters, no shadow
    }
    // The sets belong to their frame: drawn once presented, they are not drawn again.
    ASSERT_NE(m_pScene->BeginScene(), 0);
    m_pGround->Render(0, 1, 1);
    m_pShadow->Render(m_pScene->GetFrustum()->m_matShadow);
    m_pScene->EndScene();
    Frame();
    EXPECT_EQ(Brightness(At(shadowed)), Brightness(At(lit)));
}

TEST_F(ShadowDraw, CasterSetsArePerPositionAndFrame) {
    m_pShadow->SetType(Shadow::TYPE_CHARACTER);
    ASSERT_EQ(m_pShadow->Init(1), 1);
    // This second model never loads a file; it still counts as a caster, since the test is about
    // bookkeeping and not drawing.
    Model* mount = MakeComponentAs<Model>("Model");
    ASSERT_NE(mount, nullptr);
    const Vector3 first(1, 2, 0), second(5, 5, 0);
    m_pShadow->BeginCasters(first);
    m_pShadow->AddCaster(m_pModel);
    m_pShadow->AddCaster(mount);
    // Null is ignored: three calls are made in this collection, yet the count below is 2.
    m_pShadow->AddCaster(nullptr);
    m_pShadow->EndCasters(first);
    m_pShadow->AddCaster(m_pModel);  // outside a collection: nothing
    m_pShadow->BeginCasters(second);
    m_pShadow->AddCaster(m_pModel);
    m_pShadow->EndCasters(second);
    EXPECT_EQ(m_pShadow->GetCasterSetCount(), 2);
    EXPECT_EQ(m_pShadow->GetCasterCount(first), 2);
    EXPECT_EQ(m_pShadow->GetCasterCount(second), 1);
    m_pShadow->BeginCasters(first);  // the same creature again in the same frame
    m_pShadow->EndCasters(first);
    // Collecting again replaces the set instead of adding to it: the count for this position falls
    // from 2 to 0, while the set stays listed beside the second one.
    EXPECT_EQ(m_pShadow->GetCasterCount(first), 0);
    EXPECT_EQ(m_pShadow->GetCasterSetCount(), 2);
    // An empty frame is enough to make the earlier sets stale; they are dropped when the next
    // collection begins.
    ASSERT_NE(m_pScene->BeginScene(), 0);
    m_pScene->EndScene();
    m_pShadow->BeginCasters(second);  // a new frame: the old sets are gone
    m_pShadow->EndCasters(second);
    EXPECT_EQ(m_pShadow->GetCasterSetCount(), 1);
    mount->Release();
}

// A picture of two frames side by side: red, then green, as a 32-bit TGA.
std::string TwoFrameTga() {
    std::string t(18, '\0');
    t[2] = 2;
    t[12] = 2;
    t[14] = 1;
    t[16] = 32;
    t[17] = 0x28;
    // Pixels are stored blue, green, red, alpha. The length is passed explicitly because the zero
    // bytes would otherwise end the string early.
    t += std::string("\x00\x00\xff\xff", 4);
    t += std::string("\x00\xff\x00\xff", 4);
    return t;
}

TEST_F(ShadowDraw, TheBillboardFacesTheCameraAndStepsThroughItsFrames) {
    ASSERT_TRUE(Write("May/may.tga", TwoFrameTga()));
    ASSERT_TRUE(Write("May/may.bbs", "VDBBS 1\n# the spirit\npicture may.tga\nframes 2 100\nsize 2 2\n"));
    // This description names no picture, so loading it has to fail.
    ASSERT_TRUE(Write("May/broken.bbs", "VDBBS 1\nframes 2 100\n"));
    Billboard* board = MakeComponentAs<Billboard>("Billboard");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->Load("broken.bbs"), 0);
    EXPECT_EQ(board->Load("missing.bbs"), 0);
    ASSERT_EQ(board->Load("may.bbs"), 1);
    EXPECT_EQ(board->GetFrameCount(), 2);
    const Vector3 place(0, 0, 1.6f);
    auto centre = [&]() {
        EXPECT_NE(m_pScene->BeginScene(), 0);
        board->Render(place);
        m_pScene->EndScene();
        Frame();
        return At(place);
    };
    EXPECT_EQ(centre(), 0xFF0000u);
    // 150 passes the first frame's 100 and leaves 50 over. The later step of 60 brings that to 110
    // and wraps to frame 0; if the remainder were dropped, 60 alone would leave the board on frame
    // 1.
    board->Update(150);
    EXPECT_EQ(board->GetFrame(), 1);
    EXPECT_EQ(centre(), 0x00FF00u);
    board->Update(60);
    EXPECT_EQ(board->GetFrame(), 0);
    // Faced from the east it still shows whole.
    m_view = Matrix4::LookAt(Vector3(8, 0, 6), Vector3(0, 0, 0), Vector3(0, 0, 1));
    m_pScene->SetViewProjection(m_view, m_projection, RECT{0, 0, W, H});
    EXPECT_EQ(centre(), 0xFF0000u);
    // Seen from the east, y runs across the picture, and 0.8 is inside its half width of 1. A
    // board still turned to the south would be seen edge on and miss this pixel.
    EXPECT_EQ(At(place + Vector3(0, 0.8f, 0)), 0xFF0000u);
    board->Release();
}

}  // namespace
}  // namespace render_test
