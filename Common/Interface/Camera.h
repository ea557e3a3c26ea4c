// The camera component "Camera": the view the scene draws with. The game scene's camera follows a point
// (the player) from behind at an angle and a distance, or looks at an NPC; the selection stage's camera
// takes its pose from an animated camera model. Apply hands the view and projection to the shared Scene.
//
// Units: angles in degrees (SetAngle, RotateYaw, RotatePitch, SetFov); distances in world units.
// The follow angle is the compass direction the camera looks along, counted counter-clockwise from +x
// (90 looks along +y, the default facing, so the camera stands behind a creature facing it).
#pragma once
#include "Common/Component.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class World;

// Follow modes (SetMode); SetMatrix switches to the pose mode.
constexpr int CAMERA_MODE_POSE = 0;
constexpr int CAMERA_MODE_FOLLOW = 1;
constexpr int CAMERA_MODE_FOCUS = 3;

class Camera : public IComponent {
public:
    // Makes this camera the view for drawing, for Scene::GetFrustum, WorldToScreen and GetPickRay.
    virtual void Apply() = 0;
    // Puts the camera on a creature: with 1 in front of it looking at it (an NPC's view), with 0 behind
    // it in the follow mode (back to the player).
    virtual void FocusOn(const Vector3& position, const Vector3& direction, BOOL npcView) = 0;
    // The view direction (unit) and the eye, from the last pose or follow state.
    virtual Vector3 GetDirection() = 0;
    virtual Vector3 GetPosition() = 0;
    // The follow distance now, and its largest value.
    virtual float GetDistance() = 0;
    virtual float GetMaxDistance() = 0;
    // Restores the closest follow distance that zooming may reach.
    virtual void ResetMinDistance() = 0;
    // Snaps the follow camera behind the position at once, at the default angle and distance.
    virtual void ResetView(const Vector3& position) = 0;
    // Relative turns in degrees: pitch up is positive, yaw counter-clockwise is positive.
    virtual void RotatePitch(float step) = 0;
    virtual void RotateYaw(float step) = 0;
    // The follow angle in degrees.
    virtual void SetAngle(float angle) = 0;
    // Vertical field of view in degrees.
    virtual void SetFov(float degrees) = 0;
    // The camera's world pose (rows: right, up, forward, eye); the pose mode follows.
    virtual void SetMatrix(const Matrix4& pose) = 0;
    virtual void SetMode(int mode) = 0;
    virtual void SetNearPlane(float distance) = 0;
    // The point the follow camera looks at.
    virtual void SetTarget(const Vector3& position) = 0;
    // The World whose ground the eye keeps above; null for none.
    virtual void SetWorld(World* world) = 0;
    // Advances the camera's motion towards where it should be.
    virtual void Update(DWORD elapsedMs) = 0;
    // Relative zoom in the follow mode: positive comes closer.
    virtual void Zoom(float step) = 0;

    // For tests.
    virtual int GetMode() = 0;
    virtual float GetFov() = 0;
    virtual float GetAngle() = 0;
    virtual float GetPitch() = 0;
    virtual float GetNearPlane() = 0;
    virtual Vector3 GetTarget() = 0;
    virtual World* GetWorld() = 0;
    virtual Matrix4 GetViewMatrix() = 0;
    virtual Matrix4 GetProjectionMatrix() = 0;
    virtual int GetApplyCount() = 0;
};
