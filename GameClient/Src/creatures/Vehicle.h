// The mount a creature rides: a model shared by every mount of its type, a positional sound and its own
// action, which plays in step with the rider. The rider places, updates and draws it inside its own
// update and drawing.
#pragma once
#include <memory>
#include <string>

#include "Common/ComponentRef.h"
#include "Common/GlobalMemory.h"
#include "Common/Interface/Creature.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/SoundObject3D.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"
#include "creatures/VehicleAction.h"

class World;

class CVehicle : public CGlobalMemoryObject {
public:
    CVehicle() = default;
    // Safe on a mount whose Init failed half way.
    ~CVehicle();
    CVehicle(const CVehicle&) = delete;
    CVehicle& operator=(const CVehicle&) = delete;

    // The mount stands on the centre of the rider's cell. 0 without a record or a world, or when the
    // sound or the model cannot be made. The value is kept and not used.
    BOOL Init(World* pWorld, int nValue, const InfoVehicle* pData);
    // Always 1.
    int Update(DWORD dwElapsedMs);
    // The model's drawing result.
    int Render();
    // Not called by the client: the smoke effect at a place.
    void PlaySmoke(const Vector3& vPosition);

    DWORD GetType() const { return m_dwType; }
    int GetRiderKind() const { return m_nRiderKind; }
    Model* GetModel() const { return m_pModel.Get(); }
    SoundObject3D* GetSound() const { return m_pSound.Get(); }
    // The action the rider's action is linked to while riding.
    CVehicleAction* GetActionMgr() const { return m_pActionMgr.get(); }
    int GetFrame() const { return m_nFrame; }

    // Written by the rider every frame before Update: its position and rotation.
    Vector3 m_vPrevPosition;
    Vector3 m_vPosition;
    Quaternion m_qRotation;

private:
    // The model of a mount type, shared through the mount model cache; each mount holds one reference.
    static Model* TakeModel(DWORD dwType);
    // Gives the reference back; the last holder removes the type from the cache first.
    void ReleaseModel();

    ComponentRef<Model> m_pModel;
    const AnimRecord* m_pAction = nullptr;  // the action's record
    int m_nRiderKind = 0;
    std::unique_ptr<CVehicleAction> m_pActionMgr;
    World* m_pWorld = nullptr;  // borrowed
    ComponentRef<SoundObject3D> m_pSound;
    DWORD m_dwType = 0;
    int m_nValue = 0;
    std::string m_strName;
    int m_nFrame = 0;
};
