// The model component "Model": a model file loaded once and shared by many holders (the model caches
// hand one component to many creatures and read its reference count to find the last holder). A model
// keeps no drawing state between holders that the next holder does not set again: each sets the
// transform, animation, colour and frame right before Render.
#pragma once
#include <utility>

#include "Common/Component.h"
#include "Common/Interface/AnimationMgr.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

// Animation time is milliseconds at normal speed; a record's frames play at this rate.
constexpr DWORD MODEL_FRAMES_PER_SECOND = 30;

class Model : public IComponent {
public:
    // Loads "folder/file" (letter case ignored; the file may hold sub-folders and may begin with "/").
    // 0 when the file is missing or not a model file. Any thread.
    virtual BOOL Load(const char* folder, const char* file) = 0;
    // The model's own animation, which plays when SetAnimation is given null or never called.
    virtual BOOL LoadAnimation(const char* folder, const char* file) = 0;
    virtual void ResetAnimation() = 0;
    // The range of the following calls; the record stays the caller's. Null: the model's own animation.
    virtual void SetAnimation(const AnimRecord* motion) = 0;
    // Blends the motion over the current one; 0 once the blend is over.
    virtual BOOL BlendAnimation(const AnimRecord* motion, DWORD time, DWORD blendTime) = 0;
    // The length in milliseconds of the animation set last (or of the own one); 0 without any.
    virtual DWORD GetAnimationLength() = 0;
    virtual void SetFrame(DWORD time) = 0;
    virtual void SetDrawn(BOOL drawn) = 0;
    // Modulation 0xAARRGGBB of the next Render.
    virtual void SetColour(DWORD colour) = 0;
    // The same as SetWorldMatrix(Matrix4::World(position, rotation)).
    virtual void SetTransform(const Vector3& position, const Quaternion& rotation) = 0;
    virtual void SetWorldMatrix(const Matrix4& world) = 0;
    // Draws at the animation time (beyond the length it loops) with the scene's camera. mode 1 is
    // normal, 0 highlighted; b 0 draws the cut models of the selection stage. Nonzero when drawn.
    virtual int Render(DWORD time, int mode, int b) = 0;
    // The model's size: x its width, y its height, z its depth.
    virtual Vector3 GetBoundBox() = 0;
    // A bone's matrix in the model's space at that time (the identity for a bone the model lacks).
    virtual Matrix4 GetBoneMatrix(const char* bone, DWORD time) = 0;
    // The animated node matrix of a camera model in the model's space (the identity without animation).
    virtual void GetAnimatedMatrix(Matrix4* out, DWORD time) = 0;
    // A world-space ray test with the transform set last.
    virtual BOOL IntersectRay(const Vector3* origin, const Vector3* direction, int flag) = 0;
    // Whether the model, at the transform set last, lies in the view of the scene's camera.
    virtual BOOL IsVisible() = 0;
    virtual int HitTest(int arg) = 0;

    // For tests: the name loaded ("folder/file", "" before), the state the holders set last, and the
    // draws.
    virtual const char* GetFileName() = 0;
    virtual Matrix4 GetWorldMatrix() = 0;
    virtual DWORD GetColour() = 0;
    virtual const AnimRecord* GetAnimation() = 0;
    virtual int GetRenderCount() = 0;
    virtual DWORD GetLastRenderTime() = 0;
    virtual int GetLastRenderMode() = 0;

    // Draws the model as a shadow: posed by the motion (null: its own animation) at the time, placed by
    // world (which may flatten it onto the ground), in one colour over what was drawn. Leaves the
    // model's state as it is. Nonzero when drawn.
    virtual int RenderShadow(const Matrix4& world, const AnimRecord* motion, DWORD time, DWORD colour) { return 0; }

    // Draws the parts of one body in their order, each as SetDrawn(0), SetAnimation(motion),
    // SetWorldMatrix(world), SetFrame(time) (the first part given only), SetColour(colour),
    // Render(time, mode, 1) and SetDrawn(1) would; null parts are skipped. Called on any model, it leaves
    // every part in the state those calls leave. The number of parts drawn.
    virtual int RenderParts(Model* const* parts, int count, const Matrix4& world, const AnimRecord* motion, DWORD time,
                            DWORD colour, int mode) {
        int drawn = 0;
        bool first = true;
        for (int i = 0; i < count; ++i)
            if (parts[i]) drawn += RenderPart(parts[i], world, motion, time, colour, mode, std::exchange(first, false));
        return drawn;
    }

    // Draws the model held on a bone of body: as SetWorldMatrix(body->GetBoneMatrix(bone, time) * world),
    // SetColour(colour) and Render(time, 1, 1) would, the matrix it was placed by left in *placed (when
    // given). Nonzero when drawn.
    virtual int RenderOnBone(Model* body, const char* bone, const Matrix4& world, DWORD time, DWORD colour,
                             Matrix4* placed) {
        const Matrix4 at = body->GetBoneMatrix(bone, time) * world;
        if (placed) *placed = at;
        SetWorldMatrix(at);
        SetColour(colour);
        return Render(time, 1, 1);
    }

protected:
    // One part of RenderParts: 1 when drawn.
    static int RenderPart(Model* part, const Matrix4& world, const AnimRecord* motion, DWORD time, DWORD colour,
                          int mode, bool first) {
        part->SetDrawn(0);
        part->SetAnimation(motion);
        part->SetWorldMatrix(world);
        if (first) part->SetFrame(time);
        part->SetColour(colour);
        const int drawn = part->Render(time, mode, 1) ? 1 : 0;
        part->SetDrawn(1);
        return drawn;
    }
};
