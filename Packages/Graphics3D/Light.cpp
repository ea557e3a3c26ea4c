// The light: its settings, given to the scene's renderer when applied; the slot it was applied to goes
// dark again when the light ends.
#include "Graphics3D.h"

#include <new>
#include "Common/Interface/Light.h"
#include "Platform/Render.h"
#include "SceneAccess.h"

namespace graphics3d {
namespace {

// The setters store values and send nothing; a change reaches the renderer at the next Apply or
// Refresh.
class CLight : public Light {
public:
    CLight() { _ComponentReference(this); }
    ~CLight() override {
        // A light that never had a valid slot has nothing to turn off.
        if (m_nSlot < 0) return;
        SceneAccess scene;
        Platform::Renderer* renderer = scene.GetRenderer();
        // Just the renderer that last got this light is told; in a newer one the slot may hold
        // another light.
        if (renderer && renderer->Serial() == m_nRendererSerial) renderer->SetLight3D(m_nSlot, nullptr);
    }

    void Apply(int index) override {
        // Counts calls, including those with an index out of range, which otherwise change
        // nothing.
        ++m_nApplied;
        if (index < 0 || index >= Platform::Renderer::MAX_LIGHTS) return;
        m_nSlot = index;
        Send();
    }
    void Refresh() override {
        if (m_nSlot >= 0) Send();
    }
    // The top byte is dropped from each colour: 0xFF102030 is kept as 0x102030.
    void SetAmbient(DWORD colour) override { m_dwAmbient = colour & 0xFFFFFF; }
    void SetDiffuse(DWORD colour) override { m_dwDiffuse = colour & 0xFFFFFF; }
    void SetSpecular(DWORD colour) override { m_dwSpecular = colour & 0xFFFFFF; }
    void SetAttenuation(float attenuation) override { m_fAttenuation = attenuation; }
    void SetDirection(const Vector3& direction) override { m_vDirection = direction; }
    void SetPointType() override { m_bDirectional = 0; }
    void SetDirectionalType() override { m_bDirectional = 1; }
    void SetPosition(const Vector3& position) override { m_vPosition = position; }
    void SetRange(float range) override { m_fRange = range; }

    BOOL IsDirectional() override { return m_bDirectional; }
    Vector3 GetPosition() override { return m_vPosition; }
    Vector3 GetDirection() override { return m_vDirection; }
    DWORD GetAmbient() override { return m_dwAmbient; }
    DWORD GetDiffuse() override { return m_dwDiffuse; }
    DWORD GetSpecular() override { return m_dwSpecular; }
    int GetApplyCount() override { return m_nApplied; }

private:
    // Needs a slot in range, which Apply and Refresh see to. Without a renderer nothing is sent,
    // and a later Refresh can make up for it.
    void Send() {
        SceneAccess scene;
        Platform::Renderer* renderer = scene.GetRenderer();
        if (!renderer) return;
        Platform::Light3D light;
        light.directional = m_bDirectional != 0;
        light.position[0] = m_vPosition.x;
        light.position[1] = m_vPosition.y;
        light.position[2] = m_vPosition.z;
        light.direction[0] = m_vDirection.x;
        light.direction[1] = m_vDirection.y;
        light.direction[2] = m_vDirection.z;
        light.diffuse = m_dwDiffuse;
        light.ambient = m_dwAmbient;
        light.range = m_fRange;
        // The value of SetAttenuation goes to falloff, while this one stays at 1.
        light.attenuation = 1.0f;
        light.falloff = m_fAttenuation;
        renderer->SetLight3D(m_nSlot, &light);
        // The destructor compares this with the current renderer before it clears the slot.
        m_nRendererSerial = renderer->Serial();
    }

    BOOL m_bDirectional = 0;
    Vector3 m_vPosition;
    Vector3 m_vDirection{0.0f, 0.0f, -1.0f};
    DWORD m_dwAmbient = 0;
    DWORD m_dwDiffuse = 0xFFFFFF;
    DWORD m_dwSpecular = 0xFFFFFF;
    float m_fAttenuation = 0.0f;
    float m_fRange = 0.0f;
    int m_nApplied = 0;
    // -1 until the first Apply with a valid index.
    int m_nSlot = -1;
    uint64_t m_nRendererSerial = 0;
};

}  // namespace

IComponent* CreateLight() { return new (std::nothrow) CLight; }

}  // namespace graphics3d
