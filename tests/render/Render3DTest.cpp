// The renderer's 3D drawing read back: depth whatever the order, 2D over 3D, GPU skinning, lights,
// blending, shadows darkening once, viewports, how draws are grouped, and what it refuses.
#include <cstring>
#include <map>

#include "RenderSupport.h"

namespace render_test {
namespace {

constexpr uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, WHITE = 0xFFFFFFFF;

class Render3D : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        // Flat light: every face shows its own colour.
        r->SetAmbient3D(0xFFFFFF);
        r->SetLight3D(0, nullptr);
    }
    void Draw(Platform::MeshId mesh, uint32_t argb, uint32_t flags = 0, const Matrix4& world = Matrix4::Identity(),
              int palette = 0) {
        r->DrawMesh(mesh, &world.m[0][0], palette, argb, 0, flags);
    }
};

TEST_F(Render3D, TheNearerMeshHidesTheFartherWhateverTheOrder) {
    const Platform::MeshId near = Mesh(Quad(-1, -1, 1, 1, 0)), far = Mesh(Quad(-2, -2, 2, 2, 3));
    ASSERT_NE(near, 0);
    ASSERT_NE(far, 0);
    int cx, cy, ex, ey;
    ScreenOf(Vector3(0, 0, 0), &cx, &cy);
    ScreenOf(Vector3(1.6f, 3, 0), &ex, &ey);  // only the far one there
    for (bool nearFirst : {true, false}) {
        ASSERT_TRUE(r->BeginFrame(0xFF000000));
        if (nearFirst) Draw(near, GREEN);
        Draw(far, RED);
        if (!nearFirst) Draw(near, GREEN);
        EXPECT_EQ(r->MeshDrawsThisFrame(), 2);
        r->Present();
        Frame();
        EXPECT_EQ(Pixel(cx, cy), 0x00FF00u) << nearFirst;
        EXPECT_EQ(Pixel(ex, ey), 0xFF0000u) << nearFirst;
        EXPECT_EQ(Pixel(1, 1), 0u);
    }
}

TEST_F(Render3D, TwoDDrawingLiesOverTheSceneWhateverTheOrder) {
    const Platform::MeshId quad = Mesh(Quad(-3, -3, 3, 3, 0));
    const Platform::FontId font = r->OpenFont(16);
    ASSERT_NE(font, 0);
    ASSERT_TRUE(r->BeginFrame(0xFF000000));
    r->FillRect(10, 10, 20, 20, 0xFF0000FF);  // before the model
    r->DrawText(font, 60, 50, "\xb0\xa1\xb3\xaa", 0xFFFFFF00);
    Draw(quad, RED);
    r->FillRect(100, 10, 20, 20, 0x800000FF);  // half over it after
    r->Present();
    Frame();
    EXPECT_EQ(Pixel(20, 20), 0x0000FFu);
    const uint32_t mixed = Pixel(110, 20);
    EXPECT_NEAR(Channel(mixed, 16), 0x7F, 2);
    EXPECT_NEAR(Channel(mixed, 0), 0x80, 2);
    int yellow = 0;
    for (int y = 50; y < 75; ++y)
        for (int x = 60; x < 100; ++x) yellow += Channel(Pixel(x, y), 8) > 0x80;
    EXPECT_GT(yellow, 20);  // the text's green shows over the red
}

TEST_F(Render3D, VerticesFollowTheirBonesInThePalette) {
    std::vector<Platform::MeshVertex> v = Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0, 1);
    const Platform::MeshId quad = Mesh(v);
    const Matrix4 bones[2] = {Matrix4::Identity(), Matrix4::Translation(Vector3(3, 0, 0))};
    int cx, cy, rx, ry;
    ScreenOf(Vector3(0, 0, 0), &cx, &cy);
    ScreenOf(Vector3(3, 0, 0), &rx, &ry);
    ASSERT_TRUE(r->BeginFrame(0xFF000000));
    const int palette = r->AddPalette(&bones[0].m[0][0], 2);
    ASSERT_GT(palette, 0);
    EXPECT_EQ(r->AddPalette(&bones[0].m[0][0], 0), -1);
    EXPECT_EQ(r->AddPalette(&bones[0].m[0][0], Platform::Renderer::MAX_BONES + 1), -1);
    Draw(quad, GREEN, 0, Matrix4::Identity(), palette);
    Draw(quad, RED, 0, Matrix4::Identity(), palette + 99);  // no such palette: not drawn
    r->Present();
    Frame();
    EXPECT_EQ(Pixel(cx, cy), 0u);
    EXPECT_EQ(Pixel(rx, ry), 0x00FF00u);

    // Half the weight on each bone: half way.
    for (auto& vertex : v) {
        vertex.bones[0] = 0;
        vertex.bones[1] = 1;
        vertex.weights[0] = 128;
        vertex.weights[1] = 127;
    }
    const Platform::MeshId shared = Mesh(v);
    int hx, hy;
    ScreenOf(Vector3(1.5f, 0, 0), &hx, &hy);
    ASSERT_TRUE(r->BeginFrame(0xFF000000));
    Draw(shared, GREEN, 0, Matrix4::Translation(Vector3(0, 0, 0)), r->AddPalette(&bones[0].m[0][0], 2));
    r->Present();
    Frame();
    EXPECT_EQ(Pixel(hx, hy), 0x00FF00u);
    EXPECT_EQ(Pixel(cx, cy), 0u);
    EXPECT_EQ(Pixel(rx, ry), 0u);

    // A palette written in place, after another, draws as one handed over.
    ASSERT_TRUE(r->BeginFrame(0xFF000000));
    float* room = nullptr;
    EXPECT_EQ(r->NewPalette(0, &room), -1);
    EXPECT_EQ(r->NewPalette(Platform::Renderer::MAX_BONES + 1, &room), -1);
    const int before = r->AddPalette(&bones[0].m[0][0], 1);
    const int written = r->NewPalette(2, &room);
    ASSERT_GT(written, before);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, &bones[0].m[0][0], sizeof bones);
    Draw(shared, GREEN, 0, Matrix4::Identity(), written);
    r->Present();
    Frame();
    EXPECT_EQ(Pixel(hx, hy), 0x00FF00u);
    EXPECT_EQ(Pixel(cx, cy), 0u);
}

// The frame's palettes are written where the GPU reads them: frames of more palettes than the last
// ones held, frames of fewer (two rooms in turn), and a capture asked for after a frame's first
// palette, all see every palette as written.
TEST_F(Render3D, PalettesDrawAsWrittenHoweverManyAFrameMakes) {
    const Platform::MeshId quad = Mesh(Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0, 1));
    int lx, ly, rx, ry, cx, cy;
    ScreenOf(Vector3(-3, 0, 0), &lx, &ly);
    ScreenOf(Vector3(3, 0, 0), &rx, &ry);
    ScreenOf(Vector3(0, 0, 0), &cx, &cy);
    const Matrix4 world = Matrix4::Identity();
    int frame = 0;
    for (int count : {1, 2, 40, 1, 900, 900, 3, 2000, 900, 900}) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << " of " << count << " palettes");
        Platform::FrameCapture capture;
        const bool captures = ++frame == 9;
        ASSERT_TRUE(r->BeginFrame(0xFF000000));
        int first = -1, last = -1;
        for (int k = 0; k < count; ++k) {
            float* room = nullptr;
            const int palette = r->NewPalette(2, &room);
            ASSERT_GT(palette, 0);
            ASSERT_NE(room, nullptr);
            // Bone 1 of the first to the left, of the last to the right, of the others behind the camera.
            const Vector3 to = k == 0 ? Vector3(-3, 0, 0) : k == count - 1 ? Vector3(3, 0, 0) : Vector3(0, -100, 0);
            const Matrix4 bones[2] = {Matrix4::Identity(), Matrix4::Translation(to)};
            std::memcpy(room, &bones[0].m[0][0], sizeof bones);
            (k == 0 ? first : last) = palette;
            if (captures && k == 0) r->CaptureNextFrame(&capture);
        }
        r->DrawMesh(quad, &world.m[0][0], first, GREEN, 0, 0);
        if (last >= 0) r->DrawMesh(quad, &world.m[0][0], last, RED, 0, 0);
        r->Present();
        Frame();
        EXPECT_EQ(Pixel(lx, ly), 0x00FF00u);
        EXPECT_EQ(Pixel(rx, ry), last >= 0 ? 0xFF0000u : 0u);
        EXPECT_EQ(Pixel(cx, cy), 0u);
        if (!captures) continue;
        int left = 0, right = 0;
        for (const Platform::FrameCapture::Vertex& v : capture.vertices) {
            if (v.flags & Platform::FrameCapture::FLAG_2D) continue;
            left += std::abs(v.world[0] + 3) <= 0.5f;
            right += std::abs(v.world[0] - 3) <= 0.5f;
        }
        EXPECT_EQ(left, 6);
        EXPECT_EQ(right, 6);
    }
}

TEST_F(Render3D, LightsShadeByTheirDirectionAndRange) {
    const Platform::MeshId quad = Mesh(Quad(-3, -3, 3, 3, 0));
    int cx, cy;
    ScreenOf(Vector3(0, 0, 0), &cx, &cy);
    auto centre = [&](uint32_t flags = 0) {
        EXPECT_TRUE(r->BeginFrame(0xFF000000));
        Draw(quad, WHITE, flags);
        r->Present();
        Frame();
        return Pixel(cx, cy);
    };
    r->SetAmbient3D(0x202020);
    Platform::Light3D light;
    light.direction[1] = 1;  // shining north, onto the quad's face
    light.direction[2] = 0;
    light.diffuse = 0x808080;
    r->SetLight3D(0, &light);
    EXPECT_NEAR(Channel(centre(), 0), 0x20 + 0x80, 2);
    light.direction[1] = -1;  // from behind: the ambient alone
    r->SetLight3D(0, &light);
    EXPECT_NEAR(Channel(centre(), 0), 0x20, 2);
    EXPECT_EQ(centre(Platform::DRAW_UNLIT), 0xFFFFFFu);

    // A point light in front of the quad, and the same beyond its range.
    Platform::Light3D point;
    point.directional = false;
    point.position[1] = -2;
    point.diffuse = 0xFFFFFF;
    point.range = 5;
    r->SetLight3D(0, &point);
    const int lit = Channel(centre(), 0);
    EXPECT_GT(lit, 0xF0);
    point.range = 1.5f;
    r->SetLight3D(0, &point);
    EXPECT_NEAR(Channel(centre(), 0), 0x20, 2);
    point.range = 5;
    point.attenuation = 0.8f;  // 2 of 5 units away: 32% of the light lost
    r->SetLight3D(0, &point);
    EXPECT_NEAR(Channel(centre(), 0), 0x20 + static_cast<int>(255 * 0.68f), 4);

    r->SetLight3D(0, nullptr);
    r->SetAmbient3D(0x404040);
    const int plain = Channel(centre(), 0);
    EXPECT_GT(Channel(centre(Platform::DRAW_HIGHLIGHT), 0), plain + 20);  // the creature under the cursor
}

// A point light's ambient lights every face within its range, fading as its light does, and none beyond;
// its falloff dims both with distance.
TEST_F(Render3D, ALampsAmbientLightsOnlyWithinItsRangeAndFades) {
    const Platform::MeshId quad = Mesh(Quad(-3, -3, 3, 3, 0));
    int cx, cy;
    ScreenOf(Vector3(0, 0, 0), &cx, &cy);
    r->SetAmbient3D(0x101010);
    // Behind the quad, 2 units away: its face turned from the light gets the ambient alone.
    Platform::Light3D lamp;
    lamp.directional = false;
    lamp.position[1] = 2;
    lamp.diffuse = 0x000000;
    lamp.ambient = 0x808080;
    struct Case {
        float range, attenuation, falloff;
        int expected;
    };
    const Case cases[] = {{5, 0, 0, 0x10 + 0x80},       {0, 0, 0, 0x10 + 0x80},     {1.5f, 0, 0, 0x10},
                          {5, 0.5f, 0, 0x10 + 0x80 * 8 / 10}, {0, 0, 0.5f, 0x10 + 0x80 / 2}};
    for (const Case& c : cases) {
        lamp.range = c.range;
        lamp.attenuation = c.attenuation;
        lamp.falloff = c.falloff;
        r->SetLight3D(2, &lamp);
        ASSERT_TRUE(r->BeginFrame(0xFF000000));
        Draw(quad, WHITE);
        r->Present();
        Frame();
        EXPECT_NEAR(Channel(Pixel(cx, cy), 0), c.expected, 3) << c.range << " " << c.attenuation << " " << c.falloff;
    }
}

// Until lights are given the renderer lights with its own; the first light given replaces all of it.
TEST_F(RenderFixture, TheRenderersOwnLightGivesWayToTheFirstLightGiven) {
    const Platform::MeshId quad = Mesh(Quad(-3, -3, 3, 3, 0));
    int cx, cy;
    ScreenOf(Vector3(0, 0, 0), &cx, &cy);
    auto centre = [&] {
        EXPECT_TRUE(r->BeginFrame(0xFF000000));
        const Matrix4 world = Matrix4::Identity();
        r->DrawMesh(quad, &world.m[0][0], 0, WHITE, 0, 0);
        r->Present();
        Frame();
        return Channel(Pixel(cx, cy), 0);
    };
    EXPECT_GT(centre(), 0x60);  // its own: a grey ambient and more
    Platform::Light3D sun;
    sun.direction[1] = 1;  // onto the quad's face
    sun.direction[2] = 0;
    sun.diffuse = 0x404040;
    r->SetLight3D(1, &sun);
    EXPECT_NEAR(centre(), 0x40, 2);
    r->SetAmbient3D(0x202020);
    EXPECT_NEAR(centre(), 0x60, 2);
}

TEST_F(Render3D, BlendedDrawsMixAfterTheOpaqueOnes) {
    const Platform::MeshId front = Mesh(Quad(-1, -1, 1, 1, 0)), back = Mesh(Quad(-2, -2, 2, 2, 2));
    int cx, cy;
    ScreenOf(Vector3(0, 0, 0), &cx, &cy);
    ASSERT_TRUE(r->BeginFrame(0xFF000000));
    Draw(front, 0x80FF0000);  // see-through, given before what lies behind it
    Draw(back, GREEN);
    r->Present();
    Frame();
    const uint32_t mixed = Pixel(cx, cy);
    EXPECT_NEAR(Channel(mixed, 16), 0x80, 2);
    EXPECT_NEAR(Channel(mixed, 8), 0x7F, 2);
}

TEST_F(Render3D, ShadowsDarkenEachPixelOnceAndNeverWhatStandsInFront) {
    const Platform::MeshId ground = Mesh(Quad(-4, -4, 4, 4, 1));
    const Platform::MeshId left = Mesh(Quad(-2, -1, 0.5f, 1, 0.9f)), right = Mesh(Quad(-0.5f, -1, 2, 1, 0.9f));
    const Platform::MeshId post = Mesh(Quad(1.4f, -3, 1.8f, 3, -1));  // in front of everything
    int ox, oy, lx, ly, gx, gy, px, py;
    ScreenOf(Vector3(0, 0.9f, 0), &ox, &oy);     // both shadows
    ScreenOf(Vector3(-1.5f, 0.9f, 0), &lx, &ly);  // the left one only
    ScreenOf(Vector3(-3, 1, 0), &gx, &gy);        // the bare ground
    ScreenOf(Vector3(1.6f, -1, 0), &px, &py);     // the post over the right shadow
    ASSERT_TRUE(r->BeginFrame(0xFF000000));
    Draw(left, 0x80000000, Platform::DRAW_SHADOW);  // shadows given first still fall on the ground
    Draw(right, 0x80000000, Platform::DRAW_SHADOW);
    Draw(ground, WHITE);
    Draw(post, GREEN);
    r->Present();
    Frame();
    EXPECT_EQ(Pixel(gx, gy), 0xFFFFFFu);
    EXPECT_NEAR(Channel(Pixel(lx, ly), 0), 0x7F, 2);
    EXPECT_EQ(Pixel(ox, oy), Pixel(lx, ly));
    EXPECT_EQ(Pixel(px, py), 0x00FF00u);
}

TEST_F(Render3D, TheViewportAndCameraAreKeptAcrossFrames) {
    const Platform::MeshId quad = Mesh(Quad(-20, -20, 20, 20, 0));
    r->SetCamera3D(&m_view.m[0][0], &m_projection.m[0][0], RECT{W / 2, 0, W, H});
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(r->BeginFrame(0xFF000000));
        Draw(quad, GREEN);
        r->Present();
        Frame();
        EXPECT_EQ(Pixel(W / 4, H / 2), 0u);
        EXPECT_EQ(Pixel(3 * W / 4, H / 2), 0x00FF00u);
    }
}

// The frame's draws as captured: pass, texture colour and instances of each instanced draw, in order.
struct CapturedDraw {
    int pass;
    uint32_t texel;
    int instances;
    bool operator==(const CapturedDraw& o) const {
        return pass == o.pass && texel == o.texel && instances == o.instances;
    }
};

void PrintTo(const CapturedDraw& d, std::ostream* os) {
    *os << "{pass " << d.pass << ", texel " << std::hex << d.texel << std::dec << ", " << d.instances << "}";
}

TEST_F(Render3D, DrawsOfOneKeyGoTogetherInTheirOrderAndBlendedOnesKeepTheFramesOrder) {
    const Platform::MeshId quad = Mesh(Quad(-1, -1, 1, 1, 0));
    const uint32_t red = RED, green = GREEN;
    const Platform::TextureId t1 = r->CreateTexture(1, 1, &red), t2 = r->CreateTexture(1, 1, &green);
    ASSERT_NE(t1, 0);
    ASSERT_NE(t2, 0);
    Platform::FrameCapture capture;
    r->CaptureNextFrame(&capture);
    ASSERT_TRUE(r->BeginFrame(0xFF000000));
    const Matrix4 world = Matrix4::Identity();
    auto draw = [&](Platform::TextureId texture, uint32_t argb, uint32_t flags) {
        r->DrawMesh(quad, &world.m[0][0], 0, argb, texture, flags);
    };
    const uint32_t SEE = 0x80FFFFFF;
    draw(t1, SEE, 0);  // blended: after every opaque draw, in the frame's order
    draw(t1, WHITE, 0);
    draw(t2, WHITE, 0);
    draw(t2, SEE, 0);
    draw(t1, WHITE, 0);  // with the first of its key
    draw(t1, SEE, 0);
    draw(t1, SEE, 0);  // one draw with the blended one before it
    draw(t2, WHITE, Platform::DRAW_NO_DEPTH_WRITE);  // within its key, a draw of its own
    draw(t2, WHITE, 0);
    draw(t1, 0x80000000, Platform::DRAW_SHADOW);
    EXPECT_EQ(r->MeshDrawsThisFrame(), 10);
    r->Present();
    std::vector<CapturedDraw> draws;
    for (const Platform::FrameCapture::Run& run : capture.runs) {
        ASSERT_GE(run.texture, 0);
        const Platform::FrameCapture::Texture& t = capture.textures[size_t(run.texture)];
        ASSERT_FALSE(t.argb.empty());
        draws.push_back(CapturedDraw{run.pass, t.argb[0], run.count / 6});
    }
    const uint32_t R = RED, G = GREEN;
    using P = Platform::FrameCapture;
    const std::vector<CapturedDraw> expected = {
        {P::OPAQUE, R, 2}, {P::OPAQUE, G, 1}, {P::OPAQUE, G, 1}, {P::OPAQUE, G, 1}, {P::SHADOW, R, 1},
        {P::BLEND, R, 1},  {P::BLEND, G, 1},  {P::BLEND, R, 2}};
    // The opaque keys come in an order of their own; within each, the draws keep theirs.
    EXPECT_EQ(draws, expected);
    EXPECT_EQ(r->LastFrameStats().drawCalls, 8);
    r->FreeTexture(t1);
    r->FreeTexture(t2);
}

// Two captured frames of the same triangles in the same runs.
void ExpectSameCapture(const Platform::FrameCapture& b, const Platform::FrameCapture& a) {
    ASSERT_EQ(b.vertices.size(), a.vertices.size());
    EXPECT_EQ(
        std::memcmp(b.vertices.data(), a.vertices.data(), a.vertices.size() * sizeof(Platform::FrameCapture::Vertex)),
        0);
    ASSERT_EQ(b.runs.size(), a.runs.size());
    for (size_t i = 0; i < a.runs.size(); ++i) {
        EXPECT_EQ(b.runs[i].first, a.runs[i].first) << i;
        EXPECT_EQ(b.runs[i].count, a.runs[i].count) << i;
        EXPECT_EQ(b.runs[i].pass, a.runs[i].pass) << i;
        EXPECT_EQ(b.runs[i].texture, a.runs[i].texture) << i;
        EXPECT_EQ(b.runs[i].lighting, a.runs[i].lighting) << i;
        EXPECT_EQ(b.runs[i].blends, a.runs[i].blends) << i;
    }
}

// A body's meshes given at once draw what each given alone draws, captured or not (a frame that is not
// captured writes its instances straight into the GPU's buffer).
TEST_F(Render3D, MeshesGivenTogetherDrawAsEachGivenAlone) {
    const Platform::MeshId near = Mesh(Quad(-1, -1, 1, 1, 0)), far = Mesh(Quad(-2, -2, 2, 2, 3));
    ASSERT_NE(near, 0);
    ASSERT_NE(far, 0);
    const uint32_t red = RED;
    const Platform::TextureId texture = r->CreateTexture(1, 1, &red);
    ASSERT_NE(texture, 0);
    const Matrix4 left = Matrix4::Translation(Vector3(-1.5f, 0, 0)), right = Matrix4::Translation(Vector3(1.5f, 0, 0));
    using Part = Platform::Renderer::MeshPart;
    // Opaque, textured, blended and an unknown mesh (left out) at each place, and a shadow.
    const Part body[] = {{far, 0, GREEN}, {near, texture, WHITE}, {near, 0, 0x800000FF}, {12345, 0, WHITE}};
    const Part shadow[] = {{near, 0, 0x80000000}};
    auto draw = [&](bool together) {
        for (const Matrix4* world : {&left, &right}) {
            if (together) {
                r->DrawMeshes(&world->m[0][0], 0, 0, body, 4);
                r->DrawMeshes(&world->m[0][0], 0, Platform::DRAW_SHADOW, shadow, 1);
                r->DrawMeshes(&world->m[0][0], 99, 0, body, 4);  // no such palette: nothing
            } else {
                for (const Part& p : body) r->DrawMesh(p.mesh, &world->m[0][0], 0, p.argb, p.texture, 0);
                r->DrawMesh(near, &world->m[0][0], 0, 0x80000000, 0, Platform::DRAW_SHADOW);
            }
        }
    };
    std::vector<uint32_t> pixels[2];
    Platform::FrameCapture captures[2];
    for (int together = 0; together < 2; ++together) {
        for (bool capture : {false, true}) {
            if (capture) r->CaptureNextFrame(&captures[together]);
            ASSERT_TRUE(r->BeginFrame(0xFF000000));
            draw(together != 0);
            EXPECT_EQ(r->MeshDrawsThisFrame(), 8);
            r->Present();
            const std::vector<uint32_t> frame = Frame();
            if (!capture) pixels[together] = frame;
            else EXPECT_EQ(frame, pixels[together]) << together;
        }
    }
    EXPECT_EQ(pixels[1], pixels[0]);
    ExpectSameCapture(captures[1], captures[0]);
    int cx, cy;
    ScreenOf(Vector3(-1.5f, 0, 0), &cx, &cy);
    EXPECT_NE(pixels[0][size_t(cy) * W + size_t(cx)] & 0xFFFFFF, 0u);
    r->FreeTexture(texture);
}

// A crowd's bodies given at once draw what their meshes given one by one draw, for every kind of draw a
// body's flags and colours make: captured or not, in the same runs with the same state between them.
// Between the bodies come other draws, the camera is given again and a mesh of a body is freed, so that
// what was found of one body's meshes for the next must be found again.
TEST_F(Render3D, BodiesDrawAsTheirMeshesGivenOneByOne) {
    const Platform::MeshId near = Mesh(Quad(-1, -1, 1, 1, 0)), far = Mesh(Quad(-2, -2, 2, 2, 3));
    const Platform::MeshId mid = Mesh(Quad(-0.5f, -1.5f, 0.5f, 0.5f, 1));
    ASSERT_NE(near, 0);
    ASSERT_NE(far, 0);
    ASSERT_NE(mid, 0);
    const uint32_t red = RED, halfBlue = 0x800000FF;
    const Platform::TextureId solid = r->CreateTexture(1, 1, &red), clear = r->CreateTexture(1, 1, &halfBlue);
    ASSERT_NE(solid, 0);
    ASSERT_NE(clear, 0);
    using Part = Platform::Renderer::MeshPart;
    struct Case {
        const char* name;
        uint32_t flags;
    };
    const Case cases[] = {
        {"plain", 0},
        {"blended", Platform::DRAW_BLEND},
        {"no depth write", Platform::DRAW_NO_DEPTH_WRITE},
        {"billboard blended", Platform::DRAW_NO_DEPTH_WRITE | Platform::DRAW_BLEND},
        {"shadow", Platform::DRAW_SHADOW},
        {"shadow blended", Platform::DRAW_SHADOW | Platform::DRAW_BLEND},
        {"unlit highlighted", Platform::DRAW_UNLIT | Platform::DRAW_HIGHLIGHT},
    };
    const Matrix4 places[] = {Matrix4::Translation(Vector3(-1.5f, 0, 0)), Matrix4::Identity(),
                              Matrix4::Translation(Vector3(1.5f, 0.5f, 0)), Matrix4::Translation(Vector3(0, 1, 0.5f))};
    const RECT all{0, 0, W, H};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels[2];
        Platform::FrameCapture captures[2];
        Platform::FrameStats stats[2];
        int drawn[2] = {};
        for (int together = 0; together < 2; ++together)
            for (bool capture : {false, true}) {
                // A mesh of the bodies that goes in the frame.
                const Platform::MeshId spare = Mesh(Quad(-0.2f, -0.2f, 0.2f, 0.2f, -1));
                ASSERT_NE(spare, 0);
                // Opaque, textured, see-through by colour and by texture, an unknown mesh, a mesh twice;
                // one of a mesh, and more meshes than most bodies have.
                const std::vector<std::vector<Part>> bodies = {
                    {{far, 0, GREEN}, {near, solid, WHITE}, {mid, 0, 0x800000FF}, {12345, 0, WHITE},
                     {near, clear, WHITE}, {far, 0, GREEN}, {mid, solid, 0xC0FFFFFF}},
                    {{far, 0, GREEN}, {spare, solid, WHITE}, {12345, 0, WHITE}, {near, clear, 0xFFFF00FF},
                     {far, 0, RED}, {mid, solid, WHITE}},
                    {{spare, 0, GREEN}, {near, solid, WHITE}},
                    {{mid, solid, WHITE}},
                    std::vector<Part>(40, Part{near, solid, WHITE}),
                };
                if (capture) r->CaptureNextFrame(&captures[together]);
                ASSERT_TRUE(r->BeginFrame(0xFF000000));
                for (size_t i = 0; i < std::size(places); ++i) {
                    const float* world = &places[i].m[0][0];
                    for (const std::vector<Part>& body : bodies) {
                        if (together) r->DrawMeshes(world, 0, c.flags, body.data(), int(body.size()));
                        else
                            for (const Part& p : body) r->DrawMesh(p.mesh, world, 0, p.argb, p.texture, c.flags);
                        r->DrawMesh(mid, world, 0, WHITE, 0, 0);  // something else between the bodies
                    }
                    if (i == 1) r->SetCamera3D(&m_view.m[0][0], &m_projection.m[0][0], all);
                    if (i == 2) r->FreeMesh(spare);
                }
                drawn[together] = r->MeshDrawsThisFrame();
                r->Present();
                const std::vector<uint32_t> frame = Frame();
                if (capture) EXPECT_EQ(frame, pixels[together]) << together;
                else pixels[together] = frame;
                if (!capture) stats[together] = r->LastFrameStats();
            }
        EXPECT_EQ(drawn[1], drawn[0]);
        EXPECT_EQ(pixels[1], pixels[0]);
        EXPECT_EQ(stats[1].drawCalls, stats[0].drawCalls);
        EXPECT_EQ(stats[1].passes, stats[0].passes);
        EXPECT_EQ(stats[1].stateChanges, stats[0].stateChanges);
        ExpectSameCapture(captures[1], captures[0]);
    }
    r->FreeTexture(solid);
    r->FreeTexture(clear);
}

// However many draws a frame's groups collect, interleaved with each other, with bodies and with
// blended draws, each group draws them in the order given, every one once, frame after frame.
TEST_F(Render3D, EveryGroupDrawsItsDrawsInTheirOrderHoweverManyTheyAre) {
    const Platform::MeshId a = Mesh(Quad(-0.1f, -0.1f, 0.1f, 0.1f, 0)), b = Mesh(Quad(-0.2f, -0.1f, 0.0f, 0.1f, 1));
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    const uint32_t texels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    Platform::TextureId t[4];
    for (int i = 0; i < 4; ++i) {
        t[i] = r->CreateTexture(1, 1, &texels[i]);
        ASSERT_NE(t[i], 0);
    }
    using Part = Platform::Renderer::MeshPart;
    using Key = std::pair<int, uint32_t>;  // pass, texel
    using P = Platform::FrameCapture;
    const Matrix4 world = Matrix4::Identity();
    for (int bodies : {1, 2, 3, 9, 40, 700, 3000}) {
        SCOPED_TRACE(bodies);
        std::map<Key, std::vector<uint32_t>> given;  // each draw's number, in its colour
        uint32_t next = 0;
        auto draw = [&](Platform::MeshId mesh, int texture, uint32_t alpha, uint32_t flags, int pass) {
            const uint32_t number = next++;
            r->DrawMesh(mesh, &world.m[0][0], 0, alpha | number, t[texture], flags);
            given[Key{pass, texels[texture]}].push_back(number);
        };
        Platform::FrameCapture capture;
        r->CaptureNextFrame(&capture);
        ASSERT_TRUE(r->BeginFrame(0xFF000000));
        for (int i = 0; i < bodies; ++i) {
            const uint32_t n0 = next++, n1 = next++;
            const Part body[] = {{a, t[0], 0xFF000000 | n0}, {b, t[1], 0xFF000000 | n1}};
            r->DrawMeshes(&world.m[0][0], 0, 0, body, 2);
            given[Key{P::OPAQUE, texels[0]}].push_back(n0);
            given[Key{P::OPAQUE, texels[1]}].push_back(n1);
            if (i % 2 == 0) draw(a, 2, 0xFF000000, Platform::DRAW_NO_DEPTH_WRITE, P::OPAQUE);
            if (i % 3 == 0) draw(b, 3, 0x80000000, 0, P::BLEND);
            draw(a, 0, 0xFF000000, Platform::DRAW_SHADOW, P::SHADOW);
            if (i % 4 == 1) draw(b, 1, 0xFF000000, 0, P::OPAQUE);
        }
        EXPECT_EQ(r->MeshDrawsThisFrame(), int(next));
        r->Present();
        std::map<Key, std::vector<uint32_t>> drawn;
        for (const P::Run& run : capture.runs) {
            ASSERT_GE(run.texture, 0);
            ASSERT_EQ(run.count % 6, 0);
            std::vector<uint32_t>& numbers = drawn[Key{run.pass, capture.textures[size_t(run.texture)].argb[0]}];
            for (int v = run.first; v < run.first + run.count; v += 6) {
                const uint8_t* rgba = capture.vertices[size_t(v)].rgba;
                numbers.push_back(uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2]);
            }
        }
        EXPECT_TRUE(drawn == given);
    }
    for (Platform::TextureId texture : t) r->FreeTexture(texture);
}

// What the models find of a frame once (the drawing renderer, its frame) is good while the stamp stays:
// it changes whenever either may have.
TEST_F(Render3D, TheDrawingStampChangesWithTheFrameBeingCollected) {
    const Platform::MeshId quad = Mesh(Quad(-1, -1, 1, 1, 0));
    ASSERT_NE(quad, 0);
    uint64_t stamp = Platform::Renderer::DrawingStamp();
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(r->BeginFrame(0xFF000000));
        EXPECT_EQ(Platform::Renderer::Drawing(), r);
        EXPECT_NE(Platform::Renderer::DrawingStamp(), stamp) << frame;
        stamp = Platform::Renderer::DrawingStamp();
        const uint64_t serial = r->FrameSerial();
        Draw(quad, WHITE);
        EXPECT_EQ(Platform::Renderer::DrawingStamp(), stamp) << frame;  // drawing leaves it
        EXPECT_EQ(r->FrameSerial(), serial);
        r->Present();
        EXPECT_EQ(Platform::Renderer::Drawing(), nullptr);
        EXPECT_NE(Platform::Renderer::DrawingStamp(), stamp) << frame;
        stamp = Platform::Renderer::DrawingStamp();
    }
}

TEST_F(Render3D, BadMeshesAndFreedOnesAreRefused) {
    const std::vector<Platform::MeshVertex> v = Quad(-1, -1, 1, 1, 0);
    const uint32_t outside[3] = {0, 1, 4};
    EXPECT_EQ(r->CreateMesh(v.data(), 4, outside, 3), 0);
    EXPECT_EQ(r->CreateMesh(v.data(), 4, QUAD_INDICES, 4), 0);
    EXPECT_EQ(r->CreateMesh(nullptr, 4, QUAD_INDICES, 6), 0);
    const Platform::MeshId quad = Mesh(v);
    ASSERT_NE(quad, 0);
    ASSERT_TRUE(r->BeginFrame(0xFF000000));
    Draw(quad, GREEN);
    r->FreeMesh(quad);  // drawn this frame all the same
    Draw(quad, GREEN);  // no longer there
    EXPECT_EQ(r->MeshDrawsThisFrame(), 1);
    r->Present();
    Frame();
    int cx, cy;
    ScreenOf(Vector3(0, 0, 0), &cx, &cy);
    EXPECT_EQ(Pixel(cx, cy), 0x00FF00u);
    r->FreeMesh(quad);
}

TEST_F(Render3D, PicturesDecodeFromBytes) {
    // A 2 x 1 BMP: blue, red.
    const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1,
                                 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF,
                                 0, 0, 0, 0, 0xFF, 0, 0};
    std::vector<uint32_t> argb;
    int w = 0, h = 0;
    ASSERT_TRUE(Platform::DecodePicture(bmp, sizeof bmp, &argb, &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(argb, (std::vector<uint32_t>{0xFF0000FF, 0xFFFF0000}));
    EXPECT_FALSE(Platform::DecodePicture(bmp, 20, &argb, &w, &h));
    EXPECT_FALSE(Platform::DecodePicture("junk", 4, &argb, &w, &h));
}

}  // namespace
}  // namespace render_test
