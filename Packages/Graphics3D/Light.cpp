// The light: its settings, and the one the scene applied last, which the models shade with.
#include "Graphics3D.h"

#include <new>
#include "Common/Interface/Light.h"

namespace graphics3d {
namespace {

AppliedLight s_applied;

class CLight : public Light {
public:
    CLight() { _ComponentReference(this); }
    ~CLight() override {
        if (s_applied.owner == this) s_applied = AppliedLight{};
    }

    void Apply(int index) override {
        ++m_nApplied;
        if (index != 0) return;
        s_applied.owner = this;
        s_applied.directional = m_bDirectional != 0;
        s_applied.position = m_vPosition;
        s_applied.direction = m_vDirection;
        s_applied.ambient = m_dwAmbient;
        s_applied.diffuse = m_dwDiffuse;
    }
    void Refresh() override {
        if (s_applied.owner == this) Apply(0);
    }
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
    BOOL m_bDirectional = 0;
    Vector3 m_vPosition;
    Vector3 m_vDirection{0.0f, 0.0f, -1.0f};
    DWORD m_dwAmbient = 0;
    DWORD m_dwDiffuse = 0xFFFFFF;
    DWORD m_dwSpecular = 0xFFFFFF;
    float m_fAttenuation = 1.0f;
    float m_fRange = 0.0f;
    int m_nApplied = 0;
};

}  // namespace

const AppliedLight& GetAppliedLight() { return s_applied; }

IComponent* CreateLight() { return new (std::nothrow) CLight; }

}  // namespace graphics3d
