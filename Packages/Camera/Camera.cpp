// A first camera: a follow camera that eases towards its place behind the target, an NPC view, and a
// pose taken from outside. Apply hands the view and a perspective projection over the whole window to
// the shared scene.
#include <algorithm>
#include <cmath>
#include <new>

#include "Common/Interface/Camera.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/World.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr float DEGREES = PI / 180.0f;

constexpr float DEFAULT_FOV = 55.0f;
constexpr float DEFAULT_NEAR = 0.5f;
constexpr float FAR_PLANE = 1000.0f;
constexpr float DEFAULT_ANGLE = 90.0f;
constexpr float DEFAULT_PITCH = 30.0f;
// The limits keep the view off the vertical, where it would run along the up vector and LookAt
// would have no sideways direction.
constexpr float MIN_PITCH = 5.0f;
constexpr float MAX_PITCH = 85.0f;
constexpr float DEFAULT_DISTANCE = 10.0f;
constexpr float MIN_DISTANCE = 2.0f;
constexpr float MAX_DISTANCE = 20.0f;
constexpr float LOOK_HEIGHT = 1.5f;      // the follow camera looks at the target's chest, not its feet
constexpr float GROUND_CLEARANCE = 0.5f;
constexpr float FOCUS_DISTANCE = 3.0f;   // the NPC view: in front of the NPC, a little above its eyes
constexpr float FOCUS_EYE_HEIGHT = 1.8f;
constexpr float FOCUS_LOOK_HEIGHT = 1.4f;
constexpr float EASE_MS = 100.0f;        // the eased camera covers its way in about this time

// fmod keeps the sign, so a negative rest is moved up by one turn: 750 gives 30, and -30 gives
// 330.
float WrapDegrees(float angle) {
    angle = std::fmod(angle, 360.0f);
    return angle < 0.0f ? angle + 360.0f : angle;
}

// Keeps two sets of values: the settings (target, angle, pitch, distance, focus) and the pose in
// use (m_vEye, m_vAt, m_vUp). The setters for target, angle, pitch and distance change only the
// settings, and Update then brings the pose towards the place Wanted works out. SetMatrix and
// ResetView write the pose at once.
class CCamera : public Camera {
public:
    CCamera() { _ComponentReference(this); }

    void Apply() override {
        ++m_nApplyCount;
        Scene* scene = MakeComponentAs<Scene>("Scene");
        if (!scene) return;
        const int width = scene->GetWidth();
        const int height = scene->GetHeight();
        // A window without area would divide by zero, so it counts as square. This must be set
        // before GetProjectionMatrix, which reads it in the next statement.
        m_fAspect = (width > 0 && height > 0) ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
        scene->SetViewProjection(GetViewMatrix(), GetProjectionMatrix(), RECT{0, 0, width, height});
        scene->Release();
    }

    void FocusOn(const Vector3& position, const Vector3& direction, BOOL npcView) override {
        if (npcView) {
            // The height is dropped so the camera stands level in front; a direction without x and
            // y falls back to +y. An NPC at the origin facing +y gives the eye (0, 3, 1.8) looking
            // at (0, 0, 1.4).
            Vector3 facing(direction.x, direction.y, 0.0f);
            facing = facing.LengthSq() > 0.0f ? facing.Normalized() : Vector3(0.0f, 1.0f, 0.0f);
            m_vFocusEye = position + facing * FOCUS_DISTANCE + Vector3(0.0f, 0.0f, FOCUS_EYE_HEIGHT);
            m_vFocusAt = position + Vector3(0.0f, 0.0f, FOCUS_LOOK_HEIGHT);
            m_nMode = CAMERA_MODE_FOCUS;
            return;
        }
        m_nMode = CAMERA_MODE_FOLLOW;
        m_vTarget = position;
        // A direction without x and y keeps the present angle; (0, 1) gives 90 degrees.
        if (direction.x != 0.0f || direction.y != 0.0f) m_fAngle = WrapDegrees(std::atan2(direction.y, direction.x) / DEGREES);
    }

    Vector3 GetDirection() override {
        const Vector3 view = m_vAt - m_vEye;
        return view.LengthSq() > 0.0f ? view.Normalized() : Vector3(0.0f, 1.0f, 0.0f);
    }
    Vector3 GetPosition() override { return m_vEye; }
    float GetDistance() override { return m_fDistance; }
    float GetMaxDistance() override { return MAX_DISTANCE; }
    void ResetMinDistance() override { m_fMinDistance = MIN_DISTANCE; }

    // Unlike FocusOn, this places the camera at once without easing. The field of view and the
    // near plane stay as they were set.
    void ResetView(const Vector3& position) override {
        m_nMode = CAMERA_MODE_FOLLOW;
        m_vTarget = position;
        m_fAngle = DEFAULT_ANGLE;
        m_fPitch = DEFAULT_PITCH;
        m_fDistance = DEFAULT_DISTANCE;
        m_fMinDistance = MIN_DISTANCE;
        Place(Wanted());
    }

    void RotatePitch(float step) override { m_fPitch = std::clamp(m_fPitch + step, MIN_PITCH, MAX_PITCH); }
    void RotateYaw(float step) override { m_fAngle = WrapDegrees(m_fAngle + step); }
    void SetAngle(float angle) override { m_fAngle = WrapDegrees(angle); }
    void SetFov(float degrees) override {
        if (degrees > 0.0f && degrees < 180.0f) m_fFov = degrees;
    }

    // Takes the eye from the translation, the view from the third row and the up vector from the
    // second. Update leaves this pose alone until the mode changes, and m_bSnap is cleared so that
    // the camera then eases away from it instead of jumping.
    void SetMatrix(const Matrix4& pose) override {
        m_nMode = CAMERA_MODE_POSE;
        m_vEye = pose.GetTranslation();
        m_vAt = m_vEye + Vector3(pose.m[2][0], pose.m[2][1], pose.m[2][2]);
        m_vUp = Vector3(pose.m[1][0], pose.m[1][1], pose.m[1][2]);
        m_bSnap = false;
    }

    void SetMode(int mode) override { m_nMode = mode; }
    void SetNearPlane(float distance) override {
        if (distance > 0.0f && distance < FAR_PLANE) m_fNear = distance;
    }
    void SetTarget(const Vector3& position) override { m_vTarget = position; }
    // A null world turns off the ground test in Wanted.
    void SetWorld(World* world) override { m_pWorld = world; }

    void Update(DWORD elapsedMs) override {
        if (m_nMode == CAMERA_MODE_POSE) return;
        const Way wanted = Wanted();
        if (m_bSnap) {
            Place(wanted);
            return;
        }
        // The share of the remaining way covered this frame: 50 ms gives 0.5, and 100 ms or more
        // arrives. The cap stops a long frame from overshooting.
        const float t = std::min(1.0f, static_cast<float>(elapsedMs) / EASE_MS);
        m_vEye += (wanted.eye - m_vEye) * t;
        m_vAt += (wanted.at - m_vAt) * t;
        // SetMatrix may have left a tilted up vector.
        m_vUp = Vector3(0.0f, 0.0f, 1.0f);
    }

    void Zoom(float step) override {
        if (m_nMode != CAMERA_MODE_FOLLOW) return;
        // A positive step moves closer: a distance of 10 with a step of 3 gives 7.
        m_fDistance = std::clamp(m_fDistance - step, m_fMinDistance, MAX_DISTANCE);
    }

    int GetMode() override { return m_nMode; }
    float GetFov() override { return m_fFov; }
    float GetAngle() override { return m_fAngle; }
    float GetPitch() override { return m_fPitch; }
    float GetNearPlane() override { return m_fNear; }
    Vector3 GetTarget() override { return m_vTarget; }
    World* GetWorld() override { return m_pWorld; }
    Matrix4 GetViewMatrix() override { return Matrix4::LookAt(m_vEye, m_vAt, m_vUp); }
    // m_fAspect comes from the last Apply, or is 1 before the first.
    Matrix4 GetProjectionMatrix() override { return Matrix4::Perspective(m_fFov * DEGREES, m_fAspect, m_fNear, FAR_PLANE); }
    int GetApplyCount() override { return m_nApplyCount; }

private:
    struct Way {
        Vector3 eye;
        Vector3 at;
    };

    // Where the camera should be in its mode, the eye kept above the ground.
    Way Wanted() {
        Way way;
        if (m_nMode == CAMERA_MODE_FOCUS) {
            way = Way{m_vFocusEye, m_vFocusAt};
        } else {
            way.at = m_vTarget + Vector3(0.0f, 0.0f, LOOK_HEIGHT);
            const float yaw = m_fAngle * DEGREES;
            const float pitch = m_fPitch * DEGREES;
            // Angle 90 and pitch 30 give the view (0, 0.87, -0.5); with distance 10 and the target
            // at the origin the eye is at (0, -8.66, 6.5), behind and above.
            const Vector3 view(std::cos(yaw) * std::cos(pitch), std::sin(yaw) * std::cos(pitch), -std::sin(pitch));
            way.eye = way.at - view * m_fDistance;
        }
        if (m_pWorld) {
            const float ground = m_pWorld->GetHeight(&way.eye) + GROUND_CLEARANCE;
            // Holds for the NPC view too. A height that isn't finite is passed over, as it would
            // carry the eye away.
            if (std::isfinite(ground) && way.eye.z < ground) way.eye.z = ground;
        }
        return way;
    }

    void Place(const Way& way) {
        m_vEye = way.eye;
        m_vAt = way.at;
        m_vUp = Vector3(0.0f, 0.0f, 1.0f);
        m_bSnap = false;
    }

    int m_nMode = CAMERA_MODE_FOLLOW;
    float m_fFov = DEFAULT_FOV;
    float m_fNear = DEFAULT_NEAR;
    float m_fAspect = 1.0f;
    float m_fAngle = DEFAULT_ANGLE;
    float m_fPitch = DEFAULT_PITCH;
    float m_fDistance = DEFAULT_DISTANCE;
    float m_fMinDistance = MIN_DISTANCE;
    Vector3 m_vTarget;
    Vector3 m_vFocusEye;
    Vector3 m_vFocusAt;
    Vector3 m_vEye{0.0f, -1.0f, 0.0f};
    Vector3 m_vAt;
    Vector3 m_vUp{0.0f, 0.0f, 1.0f};
    bool m_bSnap = true;  // the first update places the camera instead of easing from nowhere
    World* m_pWorld = nullptr;  // borrowed
    int m_nApplyCount = 0;
};

IComponent* CreateCamera() { return new (std::nothrow) CCamera; }

// The null row marks the end of the list.
const ComponentInfo s_aComponents[] = {
    {"Camera", CreateCamera},
    {nullptr, nullptr},
};

}  // namespace

VD_DEFINE_PACKAGE(s_aComponents, nullptr)
