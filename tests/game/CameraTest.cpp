// The staged "Camera" package: the follow camera behind its target, zoom and turn limits, the NPC view,
// a pose from outside, easing, the ground, and the view handed to the shared scene.
#include "GameTestSupport.h"

#include <cmath>

#include "Common/Interface/Camera.h"
#include "Common/Interface/Scene.h"
#include "support/Packages.h"
#include "support/Stubs.h"

using namespace game_test;

namespace {

// Flat ground for the camera: the position asked about is ignored, so a test sets one height for
// the whole world through m_fHeight.
class GroundWorld : public StubWorld {
public:
    float GetHeight(const Vector3*) override { return m_fHeight; }
    float m_fHeight = 0.0f;
};

// Compares component by component, so a failure names the axis that is off. The tolerance applies
// to each axis, not to the distance between the points.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class GameCameraTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so m_pCamera may still be
    // null there.
    void SetUp() override {
        ASSERT_TRUE(m_scenePackage.Loaded());
        ASSERT_TRUE(m_cameraPackage.Loaded());
        m_pCamera = MakeComponentAs<Camera>("Camera");
        ASSERT_NE(m_pCamera, nullptr);
    }
    void TearDown() override {
        if (m_pCamera) m_pCamera->Release();
    }
    // Declaration order matters: members are built top down and destroyed in reverse, so the
    // Camera package goes before Scene and the folder goes last. TearDown runs before any of them,
    // which releases the camera while its package scope still exists.
    support::WorkFolder m_dir{"vd-game"};
    support::PackageScope m_scenePackage{"Scene"};
    support::PackageScope m_cameraPackage{"Camera"};
    Camera* m_pCamera = nullptr;
};

}  // namespace

TEST_F(GameCameraTest, TheFollowCameraStandsBehindAndAboveItsTargetLookingAlongTheDefaultFacing) {
    EXPECT_EQ(m_pCamera->GetMode(), CAMERA_MODE_FOLLOW);
    EXPECT_EQ(m_pCamera->GetAngle(), 90.0f);
    const Vector3 target(10.0f, 20.0f, 3.0f);
    // ResetView takes effect at once; the eye is read without an Update. At 90 degrees the view
    // runs along +y, so the eye shares the target's x and has a smaller y.
    m_pCamera->ResetView(target);
    const Vector3 eye = m_pCamera->GetPosition();
    EXPECT_NEAR(eye.x, target.x, 1e-3f);
    EXPECT_LT(eye.y, target.y);
    EXPECT_GT(eye.z, target.z);
    const Vector3 view = m_pCamera->GetDirection();
    EXPECT_GT(view.y, 0.0f);
    EXPECT_LT(view.z, 0.0f);
    EXPECT_NEAR(view.Length(), 1.0f, 1e-4f);
    // The target lies in front of the eye.
    EXPECT_GT(m_pCamera->GetViewMatrix().TransformPoint(target).z, 0.0f);
}

TEST_F(GameCameraTest, ApplyHandsItsViewAndProjectionToTheSharedScene) {
    Scene* pScene = MakeComponentAs<Scene>("Scene");
    ASSERT_NE(pScene, nullptr);
    m_pCamera->SetFov(55.0f);
    m_pCamera->ResetView(Vector3(1.0f, 2.0f, 0.0f));
    m_pCamera->Apply();
    EXPECT_EQ(m_pCamera->GetApplyCount(), 1);
    // The camera is never given pScene, so equal matrices show that both reach the same scene
    // object.
    EXPECT_TRUE(pScene->GetViewMatrix() == m_pCamera->GetViewMatrix());
    EXPECT_TRUE(pScene->GetProjectionMatrix() == m_pCamera->GetProjectionMatrix());
    EXPECT_EQ(m_pCamera->GetFov(), 55.0f);
    pScene->Release();
}

TEST_F(GameCameraTest, ZoomAndPitchStayInsideTheirLimitsAndYawWraps) {
    m_pCamera->ResetView(Vector3());
    // Positive steps move closer. The request is clamped to 2, and the opposite step is clamped to
    // the maximum.
    m_pCamera->Zoom(100.0f);
    EXPECT_EQ(m_pCamera->GetDistance(), 2.0f);
    m_pCamera->Zoom(-100.0f);
    EXPECT_EQ(m_pCamera->GetDistance(), m_pCamera->GetMaxDistance());
    // Counts from the clamped distance: the overshoot of the earlier steps is not remembered.
    m_pCamera->Zoom(5.0f);
    EXPECT_EQ(m_pCamera->GetDistance(), m_pCamera->GetMaxDistance() - 5.0f);
    m_pCamera->RotatePitch(100.0f);
    EXPECT_EQ(m_pCamera->GetPitch(), 85.0f);
    m_pCamera->RotatePitch(-100.0f);
    EXPECT_EQ(m_pCamera->GetPitch(), 5.0f);
    // From the default 90, adding 300 gives 390, which wraps to 30; taking 60 away gives -30,
    // which wraps to 330.
    m_pCamera->RotateYaw(300.0f);
    EXPECT_NEAR(m_pCamera->GetAngle(), 30.0f, 1e-3f);
    m_pCamera->RotateYaw(-60.0f);
    EXPECT_NEAR(m_pCamera->GetAngle(), 330.0f, 1e-3f);
    m_pCamera->SetAngle(90.0f);
    EXPECT_EQ(m_pCamera->GetAngle(), 90.0f);
}

TEST_F(GameCameraTest, TheNpcViewLooksAtTheNpcFromInFrontAndBackGoesBehindThePlayer) {
    const Vector3 npc(5.0f, 5.0f, 0.0f);
    m_pCamera->FocusOn(npc, Vector3(1.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(m_pCamera->GetMode(), CAMERA_MODE_FOCUS);
    m_pCamera->Update(1000);
    // The eye stands 3 units along the NPC's facing (5 + 3 = 8) and 1.8 above its position.
    ExpectNear(m_pCamera->GetPosition(), Vector3(8.0f, 5.0f, 1.8f));
    EXPECT_LT(m_pCamera->GetDirection().x, 0.0f);
    // Zooming belongs to the follow mode.
    const float distance = m_pCamera->GetDistance();
    m_pCamera->Zoom(3.0f);
    EXPECT_EQ(m_pCamera->GetDistance(), distance);

    // A last argument of 0 returns to the follow mode. Facing -y is 270 degrees, since +y is 90.
    m_pCamera->FocusOn(Vector3(1.0f, 1.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), 0);
    EXPECT_EQ(m_pCamera->GetMode(), CAMERA_MODE_FOLLOW);
    EXPECT_NEAR(m_pCamera->GetAngle(), 270.0f, 1e-3f);
    ExpectNear(m_pCamera->GetTarget(), Vector3(1.0f, 1.0f, 0.0f));
}

TEST_F(GameCameraTest, APoseFromOutsideIsTheViewUntilAnotherModeIsSet) {
    const Vector3 eye(1.0f, 2.0f, 3.0f);
    // The pose places the camera in the world, so it is the inverse of the view matrix LookAt
    // builds. Eye to target is (3, 4, 0), length 5, hence the direction (0.6, 0.8, 0).
    const Matrix4 pose = Matrix4::LookAt(eye, Vector3(4.0f, 6.0f, 3.0f), Vector3(0.0f, 0.0f, 1.0f)).Inverse();
    m_pCamera->SetMatrix(pose);
    EXPECT_EQ(m_pCamera->GetMode(), CAMERA_MODE_POSE);
    m_pCamera->Update(1000);
    ExpectNear(m_pCamera->GetPosition(), eye);
    ExpectNear(m_pCamera->GetDirection(), Vector3(0.6f, 0.8f, 0.0f));
    const Matrix4 product = m_pCamera->GetViewMatrix() * pose;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-4f);
}

TEST_F(GameCameraTest, TheFollowCameraEasesTowardsAMovedTarget) {
    m_pCamera->ResetView(Vector3(0.0f, 0.0f, 0.0f));
    const Vector3 start = m_pCamera->GetPosition();
    m_pCamera->SetTarget(Vector3(10.0f, 0.0f, 0.0f));
    // This step covers half of the 10 units; the long one after it arrives without overshooting.
    m_pCamera->Update(50);
    EXPECT_NEAR(m_pCamera->GetPosition().x, start.x + 5.0f, 1e-3f);
    m_pCamera->Update(1000);
    EXPECT_NEAR(m_pCamera->GetPosition().x, start.x + 10.0f, 1e-3f);
}

TEST_F(GameCameraTest, TheEyeKeepsAboveTheGroundOfItsWorld) {
    GroundWorld world;
    world.m_fHeight = 100.0f;
    m_pCamera->SetWorld(&world);
    EXPECT_EQ(m_pCamera->GetWorld(), &world);
    m_pCamera->ResetView(Vector3());
    // The target lies at z 0, far below the ground at 100, so the eye is lifted to at least 0.5
    // above the ground.
    EXPECT_GE(m_pCamera->GetPosition().z, 100.5f - 1e-3f);
    // The world is a local that dies before TearDown releases the camera, so the pointer is
    // cleared here. Without a world, no ground lifts the eye.
    m_pCamera->SetWorld(nullptr);
    m_pCamera->ResetView(Vector3());
    EXPECT_LT(m_pCamera->GetPosition().z, 100.0f);
}
