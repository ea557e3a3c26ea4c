// The installation's effects as the World draws them in the town, by the real renderer: the walk marker,
// the target marker and the arrive and leave effect are pictures with soft edges, blended over the
// ground, not flat squares.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Common/Interface/Effect.h"
#include "Common/Interface/World.h"
#include "ModelFixture.h"
#include "support/Packages.h"

namespace render_test {
namespace {

class EffectShot : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_world.Loaded());
        ASSERT_TRUE(support::LinkStageData(m_folder.Path(), {"Map", "Effect", "Object"}));
        m_pScene = MakeComponentAs<Scene>("Scene");
        ASSERT_NE(m_pScene, nullptr);
        ASSERT_EQ(m_pScene->Init(m_hWnd, W, H, 0, 0), 1);
        m_pWorld = MakeComponentAs<World>("World");
        ASSERT_NE(m_pWorld, nullptr);
        m_pWorld->Init(m_pScene, nullptr);
        ASSERT_EQ(m_pWorld->LoadMap("land0001", 0), 1) << m_pWorld->GetLastLog();
        m_pWorld->LoadLight("Light.txt");
        m_pWorld->SetClock(12, 0, 60000);
        m_vSpot = Vector3(250.5f, 244.5f, 0.0f);
        m_vSpot.z = m_pWorld->GetHeight(&m_vSpot);
        m_pWorld->GetTerrain()->SetViewPosition(m_vSpot);
    }
    void TearDown() override {
        if (m_pWorld) m_pWorld->Release();
        if (m_pScene) m_pScene->Release();
        RenderFixture::TearDown();
    }

    // The camera in front of the spot and above it, looking at a point over it.
    void Look(const Vector3& from, float over) {
        const Matrix4 view = Matrix4::LookAt(m_vSpot + from, m_vSpot + Vector3(0, 0, over), Vector3(0, 0, 1));
        const Matrix4 projection = Matrix4::Perspective(1.0f, static_cast<float>(W) / H, 0.1f, 200.0f);
        m_pScene->SetViewProjection(view, projection, RECT{0, 0, W, H});
        Draw();  // the sky a frame sets is what the next one begins with
    }
    // The frame of the World, with what the marker draws after it.
    std::vector<uint32_t> Draw(Effect* marker = nullptr, DWORD colour = 0xFFFFFFFF) {
        EXPECT_NE(m_pScene->BeginScene(), 0);
        m_pWorld->Render();
        if (marker) {
            marker->SetColour(colour);
            marker->Render(0, Matrix4::World(m_vSpot, Quaternion::Identity()), 0);
        }
        m_pScene->EndScene();
        if (const char* keep = std::getenv("VD_KEEP_SHOT"); keep && *keep) r->SaveBmp(std::string(keep) + std::to_string(m_nShot++) + ".bmp");
        return Frame();
    }
    // How much a world point's pixel changed between two frames (the sum over the channels).
    int Change(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, const Vector3& at) {
        const Vector3 s = m_pScene->WorldToScreen(at);
        const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
        EXPECT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << at.x << "," << at.y << "," << at.z;
        if (x < 0 || x >= W || y < 0 || y >= H) return -1;
        const uint32_t a = Rgb(before, W, x, y), b = Rgb(after, W, x, y);
        return std::abs(Channel(a, 16) - Channel(b, 16)) + std::abs(Channel(a, 8) - Channel(b, 8)) +
               std::abs(Channel(a, 0) - Channel(b, 0));
    }
    // Along a way from the strongest point outwards to a corner of the square: the corner as it was, the
    // strongest point plainly changed, and some point between changed by part of it (a soft edge).
    void ExpectSoft(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, const Vector3& strongest,
                    const Vector3& corner) {
        const int peak = Change(before, after, strongest);
        EXPECT_GT(peak, 60) << "the picture's strongest point hardly shows";
        EXPECT_LE(Change(before, after, corner), 6) << "the square's corner is covered";
        bool partial = false;
        for (int i = 1; i < 24; ++i) {
            const float t = static_cast<float>(i) / 24.0f;
            const int c = Change(before, after, strongest + (corner - strongest) * t);
            partial = partial || (c > peak / 6 && c < peak * 5 / 6);
        }
        EXPECT_TRUE(partial) << "no soft edge between the strongest point and the corner";
    }

    support::WorkFolder m_folder{"vd-effect-shot"};
    support::PackageScope m_world{"World"};
    Scene* m_pScene = nullptr;
    World* m_pWorld = nullptr;
    Vector3 m_vSpot;
    int m_nShot = 0;
};

// The walk marker: a green ring on the ground (radius 0.45, the ring at 0.72 of it).
TEST_F(EffectShot, TheWalkMarkerIsASoftGreenRingOnTheGround) {
    Look(Vector3(0, -2.2f, 2.0f), 0.0f);
    const std::vector<uint32_t> empty = Draw();
    ASSERT_NE(m_pWorld->SpawnEffect("pointer.fxo", m_vSpot, Quaternion::Identity(), 1), 0u);
    const std::vector<uint32_t> marked = Draw();
    const Vector3 ring = m_vSpot + Vector3(0, -0.45f * 0.72f, 0.04f), corner = m_vSpot + Vector3(-0.43f, -0.43f, 0.04f);
    ExpectSoft(empty, marked, ring, corner);
    ExpectSoft(empty, marked, ring, m_vSpot + Vector3(0.43f, -0.43f, 0.04f));
    const Vector3 s = m_pScene->WorldToScreen(ring);
    const uint32_t c = Rgb(marked, W, static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_GT(Channel(c, 8), Channel(c, 16) + 20) << std::hex << c;  // green
    EXPECT_EQ(m_folder.ErrLog(), "");
}

// The target marker, tinted as the creature asks: a ring with arrows (radius 0.8, the ring at 0.82).
TEST_F(EffectShot, TheTargetMarkerIsASoftRingTintedAsAsked) {
    Look(Vector3(0, -3.0f, 2.6f), 0.0f);
    Effect* marker = m_pWorld->CreateEffect("mob_tageting.fxo");
    ASSERT_NE(marker, nullptr);
    const std::vector<uint32_t> empty = Draw();
    const Vector3 ring = m_vSpot + Vector3(0, -0.8f * 0.82f, 0.04f), corner = m_vSpot + Vector3(-0.77f, -0.77f, 0.04f);
    for (DWORD colour : {0xFFFF0000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(colour);
        const std::vector<uint32_t> marked = Draw(marker, colour);
        ExpectSoft(empty, marked, ring, corner);
        const Vector3 s = m_pScene->WorldToScreen(ring);
        const uint32_t c = Rgb(marked, W, static_cast<int>(s.x), static_cast<int>(s.y));
        if (colour == 0xFFFF0000u) EXPECT_GT(Channel(c, 16), Channel(c, 8) + 40) << std::hex << c;  // red
        else EXPECT_GT(Brightness(c), 600) << std::hex << c;                                         // white
    }
    m_pWorld->ReleaseEffect(marker, "mob_tageting.fxo");
    EXPECT_EQ(m_folder.ErrLog(), "");
}

// A character arriving or leaving: a pale blue glow (2.2 wide, its middle 1.1 above the ground) that
// fades towards its edge and leaves the corners of its square clear.
TEST_F(EffectShot, TheArriveAndLeaveEffectIsAGlowThatFadesToItsEdge) {
    Look(Vector3(0, -4.5f, 2.0f), 1.0f);
    const std::vector<uint32_t> empty = Draw();
    ASSERT_NE(m_pWorld->SpawnEffect("loading.fxo", m_vSpot, Quaternion::Identity(), 0), 0u);
    const std::vector<uint32_t> shown = Draw();
    // The square's right and up are the camera's.
    const Matrix4& view = m_pScene->GetViewMatrix();
    const Vector3 right = Vector3(view.m[0][0], view.m[1][0], view.m[2][0]).Normalized();
    const Vector3 up = Vector3(view.m[0][1], view.m[1][1], view.m[2][1]).Normalized();
    const Vector3 middle = m_vSpot + Vector3(0, 0, 1.1f) + right * 0.35f;  // beside the sparks
    ExpectSoft(empty, shown, middle, m_vSpot + Vector3(0, 0, 1.1f) + right * 1.05f + up * 1.05f);
    ExpectSoft(empty, shown, middle, m_vSpot + Vector3(0, 0, 1.1f) - right * 1.05f + up * 1.05f);
    const Vector3 s = m_pScene->WorldToScreen(middle);
    const uint32_t before = Rgb(empty, W, static_cast<int>(s.x), static_cast<int>(s.y));
    const uint32_t after = Rgb(shown, W, static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_GT(Channel(after, 0) - Channel(before, 0), Channel(after, 16) - Channel(before, 16)) << std::hex << after;
    EXPECT_EQ(m_folder.ErrLog(), "");
}

}  // namespace
}  // namespace render_test
