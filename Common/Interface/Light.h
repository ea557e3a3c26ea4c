// The light component "Light": one light for the scene's drawing. The selection stage keeps a
// directional light that follows its camera; the own character's point light comes from the World.
// Colours are 0xAARRGGBB; only the RGB bytes are used.
#pragma once
#include "Common/Component.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class Light : public IComponent {
public:
    // Enables the light for the drawing that follows (index 0: the scene's first light).
    virtual void Apply(int index) = 0;
    // Applies a changed position again.
    virtual void Refresh() = 0;
    virtual void SetAmbient(DWORD colour) = 0;
    virtual void SetDiffuse(DWORD colour) = 0;
    virtual void SetSpecular(DWORD colour) = 0;
    // A point light at distance d gives 1 / (1 + attenuation x d) of its light, and fades out to nothing
    // at its range (0: no limit).
    virtual void SetAttenuation(float attenuation) = 0;
    // The direction the light shines along (not normalised by the caller).
    virtual void SetDirection(const Vector3& direction) = 0;
    virtual void SetPointType() = 0;
    virtual void SetDirectionalType() = 0;
    virtual void SetPosition(const Vector3& position) = 0;
    virtual void SetRange(float range) = 0;

    // For tests.
    virtual BOOL IsDirectional() = 0;
    virtual Vector3 GetPosition() = 0;
    virtual Vector3 GetDirection() = 0;
    virtual DWORD GetAmbient() = 0;
    virtual DWORD GetDiffuse() = 0;
    virtual DWORD GetSpecular() = 0;
    virtual int GetApplyCount() = 0;
};
