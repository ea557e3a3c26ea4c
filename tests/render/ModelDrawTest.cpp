// Models of glTF files drawn by the Scene's renderer and read back: a skinned limb at two animation
// times, bones following the clip, rays against the posed mesh, depth between models, pictures,
// text over the scene, screenshots, and damaged files.
#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Common/Interface/Rectangle.h"
#include "ModelFixture.h"

namespace render_test {
namespace {

TEST_F(ModelDraw, ASkinnedLimbStandsElsewhereAtAnotherTime) {
    ASSERT_TRUE(Write("Body/High/Figure.mod", gltf::Write(Figure(true))));
    ASSERT_TRUE(Write("Body/Animation/raise.ani", RaiseClip()));
    ASSERT_EQ(m_pModel->Load("Body", "High/figure.MOD"), 1);
    AnimRecord* raise = m_pAnimations->Load("body/animation", "RAISE.ani");
    ASSERT_NE(raise, nullptr);
    EXPECT_EQ(raise->dwStartFrame, 0u);
    EXPECT_EQ(raise->dwEndFrame, 30u);
    m_pModel->SetTransform(Vector3(), Quaternion());
    m_pModel->SetAnimation(raise);
    EXPECT_EQ(m_pModel->GetAnimationLength(), 1033u);

    const Vector3 hanging(SHOULDER_X, 0, 0.8f), raised(1.3f, 0, SHOULDER_Z);
    DrawAt(0);
    EXPECT_TRUE(Red(At(hanging))) << std::hex << At(hanging);
    EXPECT_EQ(At(raised), 0u);
    DrawAt(1000);
    EXPECT_EQ(At(hanging), 0u);
    EXPECT_TRUE(Red(At(raised))) << std::hex << At(raised);
    // Past its length the animation starts again.
    DrawAt(1040);
    EXPECT_TRUE(Red(At(hanging)));
}

TEST_F(ModelDraw, BoneMatricesFollowTheClip) {
    AnimRecord* raise = LoadRaisedFigure();
    ASSERT_NE(raise, nullptr);
    m_pModel->SetAnimation(nullptr);  // the bind pose
    Matrix4 bone = m_pModel->GetBoneMatrix("Bip01 R UpperArm", 500);
    EXPECT_NEAR(bone.GetTranslation().x, SHOULDER_X, 1e-4f);
    EXPECT_NEAR(bone.GetTranslation().z, SHOULDER_Z, 1e-4f);
    m_pModel->SetAnimation(raise);
    struct Case {
        DWORD time;
        Vector3 along;  // where the arm's downward axis points
    } cases[] = {{0, {0, 0, -1}}, {500, {0.7071f, 0, -0.7071f}}, {1000, {1, 0, 0}}};
    for (const Case& c : cases) {
        bone = m_pModel->GetBoneMatrix("Bip01 R UpperArm", c.time);
        const Vector3 down = bone.TransformNormal(Vector3(0, 0, -1));
        EXPECT_NEAR(down.x, c.along.x, 1e-3f) << c.time;
        EXPECT_NEAR(down.z, c.along.z, 1e-3f) << c.time;
        EXPECT_NEAR(bone.GetTranslation().x, SHOULDER_X, 1e-4f);
    }
    EXPECT_EQ(m_pModel->GetBoneMatrix("Bip01 L Finger0", 0), Matrix4::Identity());  // a bone it lacks
    EXPECT_EQ(m_pModel->GetBoneMatrix(nullptr, 0), Matrix4::Identity());
}

// A bone asked for in a frame, where the pose its body was just drawn with serves, is the bone asked for
// outside one.
TEST_F(ModelDraw, BonesInAFrameAreTheBonesOutsideOne) {
    AnimRecord* raise = LoadRaisedFigure();
    ASSERT_NE(raise, nullptr);
    struct Case {
        const char* name;
        const char* bone;
        bool motion, draw, blendBefore, blendAfter;
        DWORD drawTime, boneTime;
    } cases[] = {
        {"after the body's draw", "Bip01 R UpperArm", true, true, false, false, 500, 500},
        {"the root after the draw", "Bip01", true, true, false, false, 700, 700},
        {"without a draw", "Bip01 R UpperArm", true, false, false, false, 500, 500},
        {"at another time than the draw's", "Bip01 R UpperArm", true, true, false, false, 500, 800},
        {"a blend the draw used", "Bip01 R UpperArm", true, true, true, false, 300, 300},
        {"a blend after the draw", "Bip01 R UpperArm", true, true, false, true, 300, 300},
        {"a node holding a mesh only", "Arm", true, true, false, false, 500, 500},
        {"the bind pose", "Bip01 R UpperArm", false, true, false, false, 500, 500},
    };
    // The case's calls, in a frame or not; the bone asked twice, then another, then it again.
    auto bones = [&](const Case& c, bool inFrame) {
        std::vector<Matrix4> seen;
        if (inFrame) {
            EXPECT_NE(m_pScene->BeginScene(), 0);
        }
        const AnimRecord* motion = c.motion ? raise : nullptr;
        m_pModel->SetAnimation(motion);
        if (c.blendBefore) m_pModel->BlendAnimation(raise, 200, 600);
        Model* parts[] = {m_pModel};
        if (c.draw) m_pModel->RenderParts(parts, 1, Matrix4(), motion, c.drawTime, 0xFFFFFFFF, 1);
        if (c.blendAfter) m_pModel->BlendAnimation(raise, 400, 600);
        seen.push_back(m_pModel->GetBoneMatrix(c.bone, c.boneTime));
        seen.push_back(m_pModel->GetBoneMatrix(c.bone, c.boneTime));
        seen.push_back(m_pModel->GetBoneMatrix("Bip01", c.boneTime + 100));
        seen.push_back(m_pModel->GetBoneMatrix(c.bone, c.boneTime));
        if (inFrame) m_pScene->EndScene();
        m_pModel->BlendAnimation(nullptr, 0, 0);
        return seen;
    };
    for (const Case& c : cases) {
        const std::vector<Matrix4> outside = bones(c, false), inside = bones(c, true);
        ASSERT_EQ(inside.size(), outside.size());
        for (size_t i = 0; i < inside.size(); ++i) EXPECT_EQ(inside[i], outside[i]) << c.name << ' ' << i;
        if (c.motion && std::strcmp(c.bone, "Bip01 R UpperArm") == 0) {
            EXPECT_NE(outside[0], Matrix4::Identity()) << c.name;  // posed, not the bind pose
        }
    }
    m_pAnimations->FreeRecord(raise);
}

TEST_F(ModelDraw, RaysHitThePosedMeshOnly) {
    AnimRecord* raise = LoadRaisedFigure();
    ASSERT_NE(raise, nullptr);
    const Vector3 place(10, 20, 0);
    m_pModel->SetTransform(place, Quaternion());
    m_pModel->SetAnimation(raise);
    const Vector3 north(0, 1, 0);
    const Vector3 atHanging = place + Vector3(SHOULDER_X, -5, 0.8f), atRaised = place + Vector3(1.3f, -5, SHOULDER_Z);
    const Vector3 atBody = place + Vector3(0, -5, 1), beside = place + Vector3(3, -5, 1);
    m_pModel->SetFrame(0);
    EXPECT_EQ(m_pModel->IntersectRay(&atHanging, &north, 0), 1);
    EXPECT_EQ(m_pModel->IntersectRay(&atRaised, &north, 0), 0);
    EXPECT_EQ(m_pModel->IntersectRay(&atBody, &north, 0), 1);
    EXPECT_EQ(m_pModel->IntersectRay(&beside, &north, 0), 0);
    const Vector3 south(0, -1, 0);
    EXPECT_EQ(m_pModel->IntersectRay(&atBody, &south, 0), 0);  // it lies behind the ray's start
    m_pModel->SetFrame(1000);
    EXPECT_EQ(m_pModel->IntersectRay(&atHanging, &north, 0), 0);
    EXPECT_EQ(m_pModel->IntersectRay(&atRaised, &north, 0), 1);
}

TEST_F(ModelDraw, ANearerModelHidesAFartherOneWhateverTheOrder) {
    ASSERT_TRUE(Write("Monster/near.mod", Box(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 1.5f, 0, 1, 0)));
    ASSERT_TRUE(Write("Monster/far.mod", Box(-1, -1, 0, 1, 1, 2, 1, 0, 0)));
    Model* far = MakeComponentAs<Model>("Model");
    ASSERT_NE(far, nullptr);
    ASSERT_EQ(m_pModel->Load("Monster", "near.mod"), 1);
    ASSERT_EQ(far->Load("Monster", "far.mod"), 1);
    m_pModel->SetTransform(Vector3(0, 0, 0), Quaternion());
    far->SetTransform(Vector3(0, 4, 0), Quaternion());
    for (bool nearFirst : {true, false}) {
        ASSERT_NE(m_pScene->BeginScene(), 0);
        if (nearFirst) m_pModel->Render(0, 1, 1);
        far->Render(0, 1, 1);
        if (!nearFirst) m_pModel->Render(0, 1, 1);
        m_pScene->EndScene();
        Frame();
        const uint32_t centre = At(Vector3(0, 0, 1));
        EXPECT_GT(Channel(centre, 8), 0xC0) << nearFirst;
        EXPECT_LT(Channel(centre, 16), 0x40) << nearFirst;
        EXPECT_TRUE(Red(At(Vector3(0.9f, 4, 1.8f)))) << nearFirst;
    }
    EXPECT_EQ(far->GetRefCount(), 1);
    far->Release();
}

TEST_F(ModelDraw, PicturesColourTheirFaces) {
    gltf::Document doc;
    gltf::Mesh mesh;
    mesh.picture = 0;
    gltf::AddGameBox(&mesh, {-1, -1, 0}, {1, 1, 2});
    doc.meshes.push_back(mesh);
    doc.pictures.push_back(gltf::Picture{2, 2, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}});
    doc.AddNode("Box", -1);
    doc.nodes[0].mesh = 0;
    ASSERT_TRUE(Write("Object/green.mod", gltf::Write(doc)));
    ASSERT_EQ(m_pModel->Load("Object", "green.mod"), 1);
    m_pModel->SetTransform(Vector3(), Quaternion());
    m_pModel->SetColour(0xFFFFFFFF);
    DrawAt(0);
    EXPECT_EQ(At(Vector3(0, 0, 1)), 0x00FF00u);
    // The modulation colour of the next Render only.
    m_pModel->SetColour(0xFF808080);
    DrawAt(0);
    EXPECT_NEAR(Channel(At(Vector3(0, 0, 1)), 8), 0x80, 2);
}

// A picture a model cannot use leaves its faces in their own colour: a kind no model's picture is (the
// vector one the picture library reads too, whose reader loses memory on damaged files), and a header
// announcing more than the largest side.
TEST_F(ModelDraw, PicturesOfForeignKindsOrTooLargeAreNotDecoded) {
    std::string huge = gltf::detail::Png(gltf::Picture{1, 1, {0xFF00FF00}});
    huge[16] = 0, huge[17] = 0, huge[18] = 0x50, huge[19] = 0;  // 20480 pixels wide
    const std::string files[] = {
        "<svg width=\"F\" height=\"4\"><rect x=\"0\" y=\"0\" width=\"\"gihe 2ht=\"2\" fill=\"red\"/></svg>",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\"><rect width=\"2\" height=\"2\" "
        "fill=\"#00ff00\"/></svg>",
        huge,
    };
    int n = 0;
    for (const std::string& file : files) {
        const std::string name = "foreign" + std::to_string(n++) + ".mod";
        gltf::Document doc;
        gltf::Mesh mesh;
        mesh.picture = 0;
        mesh.colour[0] = 1, mesh.colour[1] = 0, mesh.colour[2] = 0;
        gltf::AddGameBox(&mesh, {-1, -1, 0}, {1, 1, 2});
        doc.meshes.push_back(mesh);
        gltf::Picture picture;
        picture.file = file;
        doc.pictures.push_back(picture);
        doc.AddNode("Box", -1);
        doc.nodes[0].mesh = 0;
        ASSERT_TRUE(Write("Object/" + name, gltf::Write(doc)));
        ASSERT_EQ(m_pModel->Load("Object", name.c_str()), 1) << name;
        m_pModel->SetTransform(Vector3(), Quaternion());
        m_pModel->SetColour(0xFFFFFFFF);
        DrawAt(0);
        EXPECT_EQ(At(Vector3(0, 0, 1)), 0xFF0000u) << name;
    }
}

TEST_F(ModelDraw, TextAndRectanglesLieOverTheModels) {
    ASSERT_TRUE(Write("Object/box.mod", Box(-3, -1, -2, 3, 1, 4, 1, 0, 0)));
    ASSERT_EQ(m_pModel->Load("Object", "box.mod"), 1);
    m_pModel->SetTransform(Vector3(), Quaternion());
    Rectangle* label = MakeComponentAs<Rectangle>("Rectangle");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(m_pScene->BeginScene(), 0);
    label->Draw(10, 10, 30, 12, 0xFF0000FF);
    m_pScene->DrawText(50, 50, 0xFFFFFFFF, "Aldric");
    EXPECT_EQ(m_pModel->Render(0, 1, 1), 1);
    m_pScene->EndScene();
    label->Release();
    Frame();
    EXPECT_EQ(Pixel(20, 15), 0x0000FFu);
    int white = 0;
    for (int y = 50; y < 64; ++y)
        for (int x = 50; x < 90; ++x) white += Channel(Pixel(x, y), 0) > 0xC0;
    EXPECT_GT(white, 10);
}

TEST_F(ModelDraw, AScreenshotIsABmpInCaptureAndNeverReplacesOne) {
    ASSERT_TRUE(Write("Object/box.mod", Box(-1, -1, 0, 1, 1, 2, 1, 0, 0)));
    ASSERT_EQ(m_pModel->Load("Object", "box.mod"), 1);
    DrawAt(0);
    const char* name = "Capture/Vorlane0000001.bmp";
    ASSERT_EQ(m_pScene->SaveScreenshot(name, Platform::GetLocalTime()), 1);
    const std::string bytes = m_dir.Read(name);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // An independent reader accepts it with the frame's size.
    const std::string out = m_dir / "identify.txt";
    ASSERT_EQ(std::system((std::string(VD_IDENTIFY) + " -format '%m %w %h' " + (m_dir / name) + " > " + out).c_str()), 0);
    const std::string seen = m_dir.Read("identify.txt");
    EXPECT_EQ(seen.substr(0, 3), "BMP") << seen;  // BMP or BMP3, by its header's version
    EXPECT_NE(seen.find(" " + std::to_string(W) + " " + std::to_string(H)), std::string::npos) << seen;
    EXPECT_EQ(m_pScene->SaveScreenshot(name, Platform::GetLocalTime()), 0);
    EXPECT_EQ(m_dir.Read(name), bytes);
}

// The draws of a frame, as the renderer packed them.
struct Drawn {
    std::vector<Platform::FrameCapture::Vertex> vertices;
    std::vector<std::array<int, 6>> runs;
    int draws = 0;

    void Take(const Platform::FrameCapture& capture) {
        vertices = capture.vertices;
        for (const auto& run : capture.runs)
            runs.push_back({run.first, run.count, run.texture, run.lighting, run.pass, run.blends ? 1 : 0});
    }
};

// Two frames drew the same, vertex for vertex.
void ExpectSameDraws(const Drawn& drawn, const Drawn& reference, const char* name) {
    EXPECT_EQ(drawn.draws, reference.draws) << name;
    EXPECT_EQ(drawn.runs, reference.runs) << name;
    ASSERT_EQ(drawn.vertices.size(), reference.vertices.size()) << name;
    EXPECT_TRUE(drawn.vertices.empty() ||
                std::memcmp(drawn.vertices.data(), reference.vertices.data(),
                            drawn.vertices.size() * sizeof(Platform::FrameCapture::Vertex)) == 0)
        << name;
}

// The state a part's holders can read back.
struct PartState {
    Matrix4 world;
    DWORD colour;
    const AnimRecord* animation;
    int renders;
    DWORD lastTime;
    int lastMode;
};

TEST_F(ModelDraw, PartsOfABodyDrawAsEachPartsOwnCallsWould) {
    // Two figures sharing their skeleton, a box of another and one far outside the view.
    AnimRecord* raise = LoadRaisedFigure();
    ASSERT_NE(raise, nullptr);
    ASSERT_TRUE(Write("Body/box.mod", Box(-0.2f, -0.6f, 0.2f, 0.2f, -0.3f, 0.6f, 0, 1, 0)));
    ASSERT_TRUE(Write("Body/far.mod", Box(40, -1, 0, 41, 1, 1, 1, 1, 0)));
    Model* figure = MakeComponentAs<Model>("Model");
    Model* box = MakeComponentAs<Model>("Model");
    Model* far = MakeComponentAs<Model>("Model");
    ASSERT_TRUE(figure && box && far);
    ASSERT_EQ(figure->Load("Body", "Figure.mod"), 1);
    ASSERT_EQ(box->Load("Body", "box.mod"), 1);
    ASSERT_EQ(far->Load("Body", "far.mod"), 1);
    ASSERT_EQ(box->LoadAnimation("Body", "raise.ani"), 1);  // its own animation, when the body gives none
    // With the far box the body reaches out of the view; without it, it lies well inside.
    const std::vector<Model*> bodies[] = {{m_pModel, nullptr, box, far, figure, m_pModel},
                                          {nullptr, m_pModel, box, figure, m_pModel}};
    struct Case {
        const char* name;
        bool motion, blend, inFrame;
        int mode;
        DWORD colour;
        Matrix4 world;
    } cases[] = {
        {"a motion", true, false, true, 1, 0xFFFFFFFF, Matrix4::World(Vector3(0.5f, 0, 0), Quaternion())},
        {"highlighted and tinted", true, false, true, 0, 0xFF80C040, Matrix4()},
        {"their own animations", false, false, true, 1, 0xFFFFFFFF, Matrix4()},
        {"a blend on one part", true, true, true, 1, 0xFFFFFFFF, Matrix4::Scaling(Vector3(1.5f, 1.5f, 1.5f))},
        {"beside the view", true, false, true, 1, 0xFFFFFFFF, Matrix4::World(Vector3(-3.7f, 0, 0), Quaternion())},
        {"outside a frame", true, false, false, 1, 0xFFFFFFFF, Matrix4()},
    };
    // One frame of the parts, each through its own calls or all through one; what was drawn and left.
    auto draw = [&](const Case& c, const std::vector<Model*>& parts, bool together, std::vector<PartState>* states) {
        const int count = static_cast<int>(parts.size());
        Drawn drawn;
        Platform::FrameCapture capture;
        for (Model* part : parts)
            if (part) {  // what an earlier holder left
                part->SetAnimation(nullptr);
                part->SetColour(0xFF102030);
                part->SetTransform(Vector3(0, 2, 0), Quaternion());
            }
        if (c.blend) figure->BlendAnimation(raise, 200, 600);
        const AnimRecord* motion = c.motion ? raise : nullptr;
        int result = 0;
        if (c.inFrame) {
            r->CaptureNextFrame(&capture);
            EXPECT_NE(m_pScene->BeginScene(), 0);
        }
        result = together ? m_pModel->RenderParts(parts.data(), count, c.world, motion, 700, c.colour, c.mode)
                          : m_pModel->Model::RenderParts(parts.data(), count, c.world, motion, 700, c.colour, c.mode);
        if (c.inFrame) {
            drawn.draws = r->MeshDrawsThisFrame();
            m_pScene->EndScene();
        }
        for (Model* part : {m_pModel, box, far, figure})
            states->push_back(PartState{part->GetWorldMatrix(), part->GetColour(), part->GetAnimation(),
                                        part->GetRenderCount(), part->GetLastRenderTime(), part->GetLastRenderMode()});
        drawn.vertices = capture.vertices;
        for (const auto& run : capture.runs)
            drawn.runs.push_back({run.first, run.count, run.texture, run.lighting, run.pass, run.blends ? 1 : 0});
        return std::make_pair(result, drawn);
    };
    for (const Case& c : cases) {
        for (const std::vector<Model*>& parts : bodies) {
            std::vector<PartState> alone, together;
            const auto [expected, reference] = draw(c, parts, false, &alone);
            const auto [result, drawn] = draw(c, parts, true, &together);
            EXPECT_EQ(result, expected) << c.name << ' ' << parts.size();
            EXPECT_EQ(drawn.draws, reference.draws) << c.name << ' ' << parts.size();
            EXPECT_EQ(drawn.runs, reference.runs) << c.name << ' ' << parts.size();
            ASSERT_EQ(drawn.vertices.size(), reference.vertices.size()) << c.name << ' ' << parts.size();
            EXPECT_TRUE(drawn.vertices.empty() ||
                        std::memcmp(drawn.vertices.data(), reference.vertices.data(),
                                    drawn.vertices.size() * sizeof(Platform::FrameCapture::Vertex)) == 0)
                << c.name << ' ' << parts.size();
            ASSERT_EQ(together.size(), alone.size());
            const Model* drawnParts[] = {m_pModel, box, far, figure};
            for (size_t i = 0; i < alone.size(); ++i) {
                EXPECT_EQ(together[i].renders - alone[i].renders, std::count(parts.begin(), parts.end(), drawnParts[i]))
                    << c.name << " part " << i;
                EXPECT_EQ(together[i].world, alone[i].world) << c.name << " part " << i;
                EXPECT_EQ(together[i].colour, alone[i].colour) << c.name << " part " << i;
                EXPECT_EQ(together[i].animation, alone[i].animation) << c.name << " part " << i;
                EXPECT_EQ(together[i].lastTime, alone[i].lastTime) << c.name << " part " << i;
                EXPECT_EQ(together[i].lastMode, alone[i].lastMode) << c.name << " part " << i;
            }
            if (c.inFrame) EXPECT_FALSE(reference.vertices.empty()) << c.name << ' ' << parts.size();
            if (c.inFrame) EXPECT_LT(expected, 5) << c.name << ' ' << parts.size();  // the far box is never in view
        }
    }
    for (Model* part : {figure, box, far}) part->Release();
    m_pAnimations->FreeRecord(raise);
}

// A body placed across the view's edges, nearer and farther: drawn through one call, its parts are
// tested against the view where a part's own draw would test it, and draw the same.
TEST_F(ModelDraw, BodiesAcrossTheViewsEdgesDrawAsTheirPartsOwnCallsWould) {
    AnimRecord* raise = LoadRaisedFigure();
    ASSERT_NE(raise, nullptr);
    ASSERT_TRUE(Write("Body/box.mod", Box(-0.2f, -0.6f, 0.2f, 0.2f, -0.3f, 0.6f, 0, 1, 0)));
    Model* box = MakeComponentAs<Model>("Model");
    Model* figure = MakeComponentAs<Model>("Model");  // of the same skeleton
    ASSERT_TRUE(box && figure);
    ASSERT_EQ(box->Load("Body", "box.mod"), 1);
    ASSERT_EQ(figure->Load("Body", "Figure.mod"), 1);
    Model* parts[] = {box, m_pModel, figure, m_pModel};
    // The bodies play a few poses in turn (period), or each its own (0); blend: the figure part plays a
    // blend, the parts after it posed as the one before it.
    struct Case {
        const char* name;
        Vector3 from, step;
        Quaternion turn;
        float scale;
        int period;
        bool blend;
    } cases[] = {
        {"across the left and right edges", {-7, 0, 0}, {0.25f, 0, 0}, Quaternion(), 1.0f, 0, false},
        {"across the bottom and top", {0, 0, -5}, {0, 0, 0.25f}, Quaternion(), 1.0f, 3, false},
        {"through the near plane", {0.3f, -8.6f, 0.5f}, {0, 0.05f, 0}, Quaternion(), 1.0f, 0, false},
        {"turned and scaled across the edges", {-10, 2, 0}, {0.35f, 0, 0}, Quaternion::RotationZ(0.7f), 1.7f, 5, false},
        {"many poses in turn", {-7, 0, 0}, {0.25f, 0, 0}, Quaternion(), 1.0f, 23, false},
        {"a blend on one part", {-15, 8, 0}, {0.55f, 0, 0}, Quaternion(), 1.0f, 4, true},
    };
    constexpr int STEPS = 56;
    // One frame of the bodies, each through its parts' own calls or through one.
    auto draw = [&](const Case& c, bool together) {
        Drawn drawn;
        Platform::FrameCapture capture;
        r->CaptureNextFrame(&capture);
        EXPECT_NE(m_pScene->BeginScene(), 0);
        for (int i = 0; i < STEPS; ++i) {
            const Vector3 at = c.from + c.step * float(i);
            const Matrix4 world = Matrix4::Scaling(Vector3(c.scale, c.scale, c.scale)) * Matrix4::World(at, c.turn);
            const DWORD time = 40u * DWORD(c.period ? i % c.period : i);
            if (c.blend) figure->BlendAnimation(raise, 200, 600);
            const int result = together ? m_pModel->RenderParts(parts, 4, world, raise, time, 0xFFFFFFFF, 1)
                                        : m_pModel->Model::RenderParts(parts, 4, world, raise, time, 0xFFFFFFFF, 1);
            drawn.runs.push_back({i, result, 0, 0, 0, 0});  // what each body's call answered
        }
        drawn.draws = r->MeshDrawsThisFrame();
        m_pScene->EndScene();
        drawn.Take(capture);
        return drawn;
    };
    for (const Case& c : cases) {
        const Drawn reference = draw(c, false), drawn = draw(c, true);
        ExpectSameDraws(drawn, reference, c.name);
        // Some bodies are in view and some are not.
        const auto answered = [&](int drawnParts) {
            return std::count_if(reference.runs.begin(), reference.runs.begin() + STEPS,
                                 [&](const std::array<int, 6>& run) { return run[1] == drawnParts; });
        };
        EXPECT_GT(answered(0) + answered(1) + answered(2) + answered(3), 0) << c.name;
        EXPECT_GT(answered(4), 0) << c.name;
    }
    box->Release();
    figure->Release();
    m_pAnimations->FreeRecord(raise);
}

// Bodies of the same parts drawn again and again in a frame (a crowd shares its body models), between
// them tinted otherwise, highlighted, blending, at the view's edge, with a part loaded again or twice
// in one body: each draws and leaves its parts as their own calls would.
TEST_F(ModelDraw, BodiesOfTheSamePartsDrawAsTheirPartsOwnCallsWould) {
    AnimRecord* raise = LoadRaisedFigure();
    ASSERT_NE(raise, nullptr);
    gltf::Document paleFile = Figure(true);  // the figure's skeleton with other colours
    paleFile.meshes[0].colour[0] = 0.9f, paleFile.meshes[1].colour[1] = 0.8f;
    ASSERT_TRUE(Write("Body/pale.mod", gltf::Write(paleFile)));
    ASSERT_TRUE(Write("Body/box.mod", Box(-0.2f, -0.6f, 0.2f, 0.2f, -0.3f, 0.6f, 0, 1, 0)));
    Model* other = MakeComponentAs<Model>("Model");
    Model* pale = MakeComponentAs<Model>("Model");
    Model* box = MakeComponentAs<Model>("Model");
    Model* keeper = MakeComponentAs<Model>("Model");  // keeps the pale file's model while the part loads another
    ASSERT_TRUE(other && pale && box && keeper);
    ASSERT_EQ(other->Load("Body", "Figure.mod"), 1);
    ASSERT_EQ(pale->Load("Body", "pale.mod"), 1);
    ASSERT_EQ(box->Load("Body", "box.mod"), 1);
    ASSERT_EQ(keeper->Load("Body", "pale.mod"), 1);
    Model* const models[] = {m_pModel, other, pale, box};
    const std::vector<Model*> one = {m_pModel, nullptr, pale, other}, two = {pale, m_pModel},
                               mixed = {m_pModel, box}, twice = {m_pModel, pale, m_pModel};
    enum Before { NOTHING, BLEND, RELOAD, LOAD_BACK };
    struct Step {
        const char* name;
        const std::vector<Model*>* parts;
        float x;
        DWORD colour;
        int mode;
        Before before;
    };
    std::vector<Step> steps = {
        {"a body", &one, 0.0f, 0xFFFFFFFF, 1, NOTHING},
        {"another kind", &two, 1.0f, 0xFFFFFFFF, 1, NOTHING},
        {"the body again", &one, -1.0f, 0xFFFFFFFF, 1, NOTHING},
        {"a blend waiting", &one, 0.3f, 0xFFFFFFFF, 1, BLEND},
        {"the other kind again", &two, 0.5f, 0xFFFFFFFF, 1, NOTHING},
        {"tinted", &one, 0.2f, 0xFF80C040, 1, NOTHING},
        {"tinted again", &one, -0.2f, 0xFF80C040, 1, NOTHING},
        {"at the view's edge", &one, -7.4f, 0xFF80C040, 1, NOTHING},
        {"highlighted", &one, 0.4f, 0xFF80C040, 0, NOTHING},
        {"two skeletons", &mixed, 0.1f, 0xFFFFFFFF, 1, NOTHING},
        {"two skeletons again", &mixed, -0.1f, 0xFFFFFFFF, 1, NOTHING},
        {"a part twice", &twice, 0.6f, 0xFFFFFFFF, 1, NOTHING},
        {"a part twice again", &twice, -0.6f, 0xFFFFFFFF, 1, NOTHING},
        {"a part loaded again", &one, 0.7f, 0xFFFFFFFF, 1, RELOAD},
        {"and back", &one, -0.7f, 0xFFFFFFFF, 1, LOAD_BACK},
        {"the body once more", &one, 0.8f, 0xFFFFFFFF, 1, NOTHING},
    };
    // More kinds of bodies than are kept, each drawn twice in turn.
    std::vector<std::vector<Model*>> kinds;
    for (int k = 0; k < 12; ++k) {
        std::vector<Model*> parts(size_t(1 + k % 4), nullptr);
        for (size_t i = 0; i < parts.size(); ++i) parts[i] = (k + int(i)) % 3 == 0 ? m_pModel : (k + int(i)) % 3 == 1 ? pale : other;
        if (k >= 6) parts.insert(parts.begin() + k % 2, nullptr);
        kinds.push_back(parts);
    }
    for (int pass = 0; pass < 2; ++pass)
        for (const std::vector<Model*>& kind : kinds)
            steps.push_back({"one of many kinds", &kind, 0.05f * float(&kind - kinds.data()) - 0.3f, 0xFFFFFFFF, 1, NOTHING});
    // The steps, twice over in one frame, each body through its parts' own calls or through one; what
    // each answered and left.
    auto draw = [&](bool together, std::vector<PartState>* states) {
        Drawn drawn;
        Platform::FrameCapture capture;
        for (Model* part : models) {  // what an earlier holder left
            part->SetAnimation(nullptr);
            part->SetColour(0xFF102030);
            part->SetTransform(Vector3(0, 2, 0), Quaternion());
        }
        r->CaptureNextFrame(&capture);
        EXPECT_NE(m_pScene->BeginScene(), 0);
        for (Model* part : models) EXPECT_EQ(part->Render(0, 1, 1), 1);  // at a time of this frame
        for (int round = 0; round < 2; ++round)
            for (const Step& step : steps) {
                const int before = r->MeshDrawsThisFrame();
                if (step.before == BLEND) pale->BlendAnimation(raise, 200, 600);
                if (step.before == RELOAD) {
                    EXPECT_EQ(pale->Load("Body", "Figure.mod"), 1);
                }
                if (step.before == LOAD_BACK) {
                    EXPECT_EQ(pale->Load("Body", "pale.mod"), 1);
                }
                const Matrix4 world = Matrix4::World(Vector3(step.x, 8, 0), Quaternion::RotationZ(0.2f * float(round)));
                const DWORD time = 100u + 150u * DWORD(round);
                Model* const* parts = step.parts->data();
                const int count = static_cast<int>(step.parts->size());
                const int result = together
                                       ? m_pModel->RenderParts(parts, count, world, raise, time, step.colour, step.mode)
                                       : m_pModel->Model::RenderParts(parts, count, world, raise, time, step.colour, step.mode);
                drawn.runs.push_back({round, result, r->MeshDrawsThisFrame() - before, 0, 0, 0});
                for (Model* part : models)
                    states->push_back(PartState{part->GetWorldMatrix(), part->GetColour(), part->GetAnimation(),
                                                part->GetRenderCount(), part->GetLastRenderTime(),
                                                part->GetLastRenderMode()});
            }
        drawn.draws = r->MeshDrawsThisFrame();
        m_pScene->EndScene();
        drawn.Take(capture);
        return drawn;
    };
    std::vector<PartState> alone, together;
    const Drawn reference = draw(false, &alone);
    const Drawn drawn = draw(true, &together);
    ExpectSameDraws(drawn, reference, "bodies of the same parts");
    for (size_t i = 0; i < std::min(drawn.runs.size(), reference.runs.size()); ++i)
        EXPECT_EQ(drawn.runs[i], reference.runs[i]) << i;
    ASSERT_EQ(together.size(), alone.size());
    const size_t perStep = std::size(models);
    for (size_t i = 0; i < alone.size(); ++i) {
        const Step& step = steps[(i / perStep) % std::size(steps)];
        EXPECT_EQ(together[i].renders - together[i % perStep].renders, alone[i].renders - alone[i % perStep].renders)
            << step.name << " part " << i % perStep;
        EXPECT_EQ(together[i].world, alone[i].world) << step.name << " part " << i % perStep;
        EXPECT_EQ(together[i].colour, alone[i].colour) << step.name << " part " << i % perStep;
        EXPECT_EQ(together[i].animation, alone[i].animation) << step.name << " part " << i % perStep;
        EXPECT_EQ(together[i].lastTime, alone[i].lastTime) << step.name << " part " << i % perStep;
        EXPECT_EQ(together[i].lastMode, alone[i].lastMode) << step.name << " part " << i % perStep;
    }
    // Every step drew some of its parts.
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_GT(reference.runs[i][1], 0) << steps[i].name;
    for (Model* model : {other, pale, box, keeper}) model->Release();
    m_pAnimations->FreeRecord(raise);
}

// A crowd's poses in one frame, each asked for again after all the others (as shadows come after every
// body): each is drawn again as it was drawn first, whichever order the poses come in.
TEST_F(ModelDraw, EveryPoseOfACrowdIsFoundAgainInItsFrame) {
    AnimRecord* raise = LoadRaisedFigure();
    ASSERT_NE(raise, nullptr);
    constexpr int POSES = 150;
    Model* const parts[] = {m_pModel};
    auto frame = [&](int rounds) {
        Platform::FrameCapture capture;
        r->CaptureNextFrame(&capture);
        EXPECT_NE(m_pScene->BeginScene(), 0);
        for (int round = 0; round < rounds; ++round)
            for (int k = 0; k < POSES; ++k) {
                const int i = round % 2 ? POSES - 1 - k : (k * 37) % POSES;
                EXPECT_EQ(m_pModel->RenderParts(parts, 1, Matrix4::Translation(Vector3(0, 8, 0)), raise, DWORD(7 * i), 0xFFFFFFFF, 1), 1);
            }
        m_pScene->EndScene();
        // The frame's skinned vertices, in an order of their own.
        std::vector<std::array<float, 7>> vertices;
        for (const Platform::FrameCapture::Vertex& v : capture.vertices)
            vertices.push_back({v.clip[0], v.clip[1], v.clip[2], v.clip[3], v.world[0], v.world[1], v.world[2]});
        std::sort(vertices.begin(), vertices.end());
        return vertices;
    };
    const auto once = frame(1), twice = frame(2);
    ASSERT_FALSE(once.empty());
    std::vector<std::array<float, 7>> doubled;
    for (const auto& v : once) doubled.insert(doubled.end(), 2, v);
    EXPECT_EQ(twice, doubled);
    // And the poses were many: the moving arm stands somewhere else in each.
    std::vector<std::array<float, 7>> distinct = once;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GT(distinct.size(), 4 * once.size() / POSES);
    m_pAnimations->FreeRecord(raise);
}

// A model's shadow in a frame is posed as it would be with no body drawn before it, whatever the bodies
// of that frame and the frames before played: the same motion and time, another time, another range of
// the clip, another colour, frame after frame.
TEST_F(ModelDraw, AShadowIsPosedAsItsOwnMotionAndTimeWhateverItsBodyPlayed) {
    AnimRecord* raise = LoadRaisedFigure();
    ASSERT_NE(raise, nullptr);
    AnimRecord late = *raise;  // the second half of the raise, looped
    late.dwStartFrame = 15;
    late.dwFrameCount = 0;
    Model* const parts[] = {m_pModel};
    const Matrix4 world = Matrix4::Translation(Vector3(0, 2, 0));
    const Matrix4 flat{1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0.01f, 1};
    // The shadow pass's vertices of a frame: the body drawn first, or not at all.
    auto shadowOf = [&](const AnimRecord* bodyMotion, DWORD bodyTime, DWORD colour, const AnimRecord* motion,
                        DWORD time, bool body) {
        Platform::FrameCapture capture;
        r->CaptureNextFrame(&capture);
        EXPECT_NE(m_pScene->BeginScene(), 0);
        if (body) EXPECT_EQ(m_pModel->RenderParts(parts, 1, world, bodyMotion, bodyTime, colour, 1), 1);
        EXPECT_EQ(m_pModel->RenderShadow(world * flat, motion, time, 0x8C000000), 1);
        m_pScene->EndScene();
        std::vector<std::array<float, 7>> vertices;
        for (const Platform::FrameCapture::Run& run : capture.runs)
            if (run.pass == Platform::FrameCapture::SHADOW)
                for (int i = run.first; i < run.first + run.count; ++i) {
                    const Platform::FrameCapture::Vertex& v = capture.vertices[size_t(i)];
                    vertices.push_back({v.clip[0], v.clip[1], v.clip[2], v.clip[3], v.world[0], v.world[1], v.world[2]});
                }
        return vertices;
    };
    struct Case {
        const char* name;
        const AnimRecord* bodyMotion;
        DWORD bodyTime, colour;
        const AnimRecord* motion;
        DWORD time;
    } cases[] = {
        {"as its body", raise, 200, 0xFFFFFFFF, raise, 200},
        {"its body later", raise, 700, 0xFFFFFFFF, raise, 700},
        {"its body at another time", raise, 300, 0xFFFFFFFF, raise, 600},
        {"its body in another range", &late, 400, 0xFFFFFFFF, raise, 400},
        {"in the body's other range", &late, 400, 0xFFFFFFFF, &late, 400},
        {"its body tinted", raise, 500, 0xFF80C040, raise, 500},
        {"back to the start", raise, 200, 0xFFFFFFFF, raise, 200},
        {"without a motion", raise, 200, 0xFFFFFFFF, nullptr, 200},
    };
    std::vector<std::array<float, 7>> seen[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto alone = shadowOf(c.bodyMotion, c.bodyTime, c.colour, c.motion, c.time, false);
        seen[i] = shadowOf(c.bodyMotion, c.bodyTime, c.colour, c.motion, c.time, true);
        ASSERT_FALSE(alone.empty()) << c.name;
        EXPECT_EQ(seen[i], alone) << c.name;
    }
    // And the poses differ where the times do: the arm's shadow moves.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[6]);
    // Shadows at many times beside one of their body's (some of them kept beside it by the frame).
    for (DWORD k = 1; k <= 32; ++k)
        EXPECT_EQ(shadowOf(raise, 300, 0xFFFFFFFF, raise, 300 + 7 * k, true),
                  shadowOf(raise, 300, 0xFFFFFFFF, raise, 300 + 7 * k, false))
            << k;
    m_pAnimations->FreeRecord(raise);
}

// A weapon or shield held on a bone of a body, through one call, draws and is left as the calls it
// stands for would: bodies posed alike and not, a bone asked before its body's draw, a bone the body
// lacks, a blend waiting on the body, a held model with its own animation, in a frame and outside one.
TEST_F(ModelDraw, HeldModelsDrawAsTheirOwnCallsWould) {
    AnimRecord* raise = LoadRaisedFigure();
    ASSERT_NE(raise, nullptr);
    ASSERT_TRUE(Write("Body/sword.mod", Box(-0.05f, -0.05f, -0.8f, 0.05f, 0.05f, 0.1f, 1, 1, 0)));
    Model* other = MakeComponentAs<Model>("Model");  // a second holder of the figure's file
    Model* sword = MakeComponentAs<Model>("Model");
    Model* shield = MakeComponentAs<Model>("Model");
    ASSERT_TRUE(other && sword && shield);
    ASSERT_EQ(other->Load("Body", "Figure.mod"), 1);
    ASSERT_EQ(sword->Load("Body", "sword.mod"), 1);
    ASSERT_EQ(shield->Load("Body", "sword.mod"), 1);
    ASSERT_EQ(shield->LoadAnimation("Body", "raise.ani"), 1);
    struct Hold {
        Model* body;
        bool drawBody, blend;
        const char* bone;
        DWORD time;
        Vector3 at;
    };
    const std::vector<Hold> holds = {
        {m_pModel, true, false, "Bip01 R UpperArm", 300, {-1.5f, 0, 0}},
        {other, true, false, "Bip01 R UpperArm", 300, {-0.5f, 0, 0}},  // posed alike
        {m_pModel, true, false, "Bip01 R UpperArm", 300, {0.5f, 1, 0}},
        {m_pModel, true, false, "Bip01", 300, {1.0f, 2, 0}},           // another bone of that pose
        {other, true, false, "Bip01 R UpperArm", 800, {1.5f, 0, 0}},  // posed otherwise
        {m_pModel, false, false, "Bip01 R UpperArm", 500, {0, 3, 0}},  // no body drawn at that time
        {other, true, true, "Bip01 R UpperArm", 400, {-1, 4, 0}},      // a blend on the body
        {m_pModel, true, false, "Bip01 L Finger0", 300, {2, 1, 0}},    // a bone it lacks
        {m_pModel, true, false, "Bip01 R UpperArm", 300, {-2, 2, 0}},
    };
    struct Case {
        const char* name;
        Model* held;
        bool inFrame;
        DWORD colour;
    } cases[] = {
        {"a weapon", sword, true, 0xFFFFFFFF},
        {"a tinted weapon", sword, true, 0xFF80C040},
        {"a shield with its own animation", shield, true, 0xFFFFFFFF},
        {"a weapon outside a frame", sword, false, 0xFFFFFFFF},
    };
    // The holds of one frame, the held model placed through one call or through the calls it stands for.
    auto draw = [&](const Case& c, bool together, std::vector<Matrix4>* placed, std::vector<PartState>* states) {
        Drawn drawn;
        Platform::FrameCapture capture;
        c.held->SetColour(0xFF102030);
        c.held->SetTransform(Vector3(0, 2, 0), Quaternion());
        if (c.inFrame) {
            r->CaptureNextFrame(&capture);
            EXPECT_NE(m_pScene->BeginScene(), 0);
        }
        for (const Hold& h : holds) {
            const Matrix4 world = Matrix4::World(h.at, Quaternion::RotationZ(0.3f));
            Model* body[] = {h.body};
            if (h.blend) h.body->BlendAnimation(raise, 200, 600);
            if (h.drawBody) h.body->RenderParts(body, 1, world, raise, h.time, 0xFFFFFFFF, 1);
            if (h.blend) h.body->BlendAnimation(raise, 250, 600);
            h.body->SetAnimation(raise);
            Matrix4 at(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 9, 9, 9, 1);
            const int result = together ? c.held->RenderOnBone(h.body, h.bone, world, h.time, c.colour, &at)
                                        : c.held->Model::RenderOnBone(h.body, h.bone, world, h.time, c.colour, &at);
            placed->push_back(at);
            drawn.runs.push_back({result, 0, 0, 0, 0, 0});
            h.body->BlendAnimation(nullptr, 0, 0);
        }
        if (c.inFrame) {
            drawn.draws = r->MeshDrawsThisFrame();
            m_pScene->EndScene();
        }
        for (Model* part : {m_pModel, other, c.held})
            states->push_back(PartState{part->GetWorldMatrix(), part->GetColour(), part->GetAnimation(),
                                        part->GetRenderCount(), part->GetLastRenderTime(), part->GetLastRenderMode()});
        drawn.Take(capture);
        return drawn;
    };
    for (const Case& c : cases) {
        std::vector<Matrix4> placedAlone, placedTogether;
        std::vector<PartState> alone, together;
        const Drawn reference = draw(c, false, &placedAlone, &alone);
        const Drawn drawn = draw(c, true, &placedTogether, &together);
        EXPECT_EQ(placedTogether, placedAlone) << c.name;
        ExpectSameDraws(drawn, reference, c.name);
        ASSERT_EQ(together.size(), alone.size());
        const Model* models[] = {m_pModel, other, c.held};
        for (size_t i = 0; i < alone.size(); ++i) {
            const auto renders = i == 2 ? holds.size() : std::count_if(holds.begin(), holds.end(), [&](const Hold& h) {
                return h.drawBody && h.body == models[i];
            });
            EXPECT_EQ(together[i].renders - alone[i].renders, int(renders)) << c.name << ' ' << i;
            EXPECT_EQ(together[i].world, alone[i].world) << c.name << ' ' << i;
            EXPECT_EQ(together[i].colour, alone[i].colour) << c.name << ' ' << i;
            EXPECT_EQ(together[i].animation, alone[i].animation) << c.name << ' ' << i;
            EXPECT_EQ(together[i].lastTime, alone[i].lastTime) << c.name << ' ' << i;
            EXPECT_EQ(together[i].lastMode, alone[i].lastMode) << c.name << ' ' << i;
        }
        if (c.inFrame) {
            EXPECT_FALSE(reference.vertices.empty()) << c.name;
        }
        // The held model hangs from the arm, turned with it: not at the body's own place.
        EXPECT_NE(placedAlone[0], Matrix4::World(holds[0].at, Quaternion::RotationZ(0.3f))) << c.name;
    }
    for (Model* model : {other, sword, shield}) model->Release();
    m_pAnimations->FreeRecord(raise);
}

TEST_F(ModelDraw, DamagedFilesFailWithOneLogLineEach) {
    const std::string good = gltf::Write(Figure(true));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut.mod", good.substr(0, good.size() / 2)},
        {"header.mod", good.substr(0, 12)},
        {"junk.mod", "this is not a model at all"},
        {"claims.mod", "glTF" + std::string(40, '\x7f')},
        {"empty.mod", ""},
    };
    for (const Case& c : cases) {
        m_dir.Write("Equip/" + std::string(c.name), c.bytes);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(m_pModel->Load("Equip", c.name), 0) << c.name;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.name << ": " << log;
        EXPECT_NE(log.find(c.name), std::string::npos) << log;
    }
    EXPECT_EQ(m_pModel->Load("Equip", "missing.mod"), 0);
    EXPECT_STREQ(m_pModel->GetFileName(), "");
    const std::string clip = RaiseClip();
    m_dir.Write("Body/cut.ani", clip.substr(0, clip.size() - 9));
    m_dir.Write("Body/nothing.ani", gltf::Write(Figure(false)));  // a skeleton without an animation
    EXPECT_EQ(m_pAnimations->Load("Body", "cut.ani"), nullptr);
    EXPECT_EQ(m_pAnimations->Load("Body", "nothing.ani"), nullptr);
    // Still drawable afterwards.
    ASSERT_TRUE(Write("Equip/good.mod", good));
    EXPECT_EQ(m_pModel->Load("Equip", "/good.mod"), 1);
    EXPECT_STREQ(m_pModel->GetFileName(), "Equip/good.mod");
}

}  // namespace
}  // namespace render_test
