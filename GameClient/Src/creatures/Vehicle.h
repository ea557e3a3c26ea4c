// The mount a creature rides: first cut, holding what the creature base calls (construction, Init,
// Update, Render, destruction). Its model, sound and action object come with the mount's own work.
#pragma once
#include "Common/GlobalMemory.h"
#include "Common/Interface/Creature.h"
#include "Common/Interface/World.h"
#include "Common/Math3D.h"
#include "app/ErrLog.h"

class CVehicle : public CGlobalMemoryObject {
public:
    CVehicle() = default;
    ~CVehicle() = default;
    CVehicle(const CVehicle&) = delete;
    CVehicle& operator=(const CVehicle&) = delete;

    // The mount stands on the centre of the rider's cell. 0 without a record or a world.
    BOOL Init(World* pWorld, int nValue, const InfoVehicle* pData) {
        m_pWorld = pWorld;
        if (!pData) {
            LOG_ASSERT(pData);
            return 0;
        }
        if (!m_pWorld) {
            LOG_ASSERT(m_pWorld);
            return 0;
        }
        m_nValue = nValue;
        m_dwType = pData->wType;
        m_nRiderKind = pData->nRiderKind;
        m_vPosition = Vector3(static_cast<float>(pData->x) + 0.5f, static_cast<float>(pData->y) + 0.5f, 0.0f);
        m_vPosition.z = m_pWorld->GetHeight(&m_vPosition);
        m_vPrevPosition = m_vPosition;
        m_qRotation = Vector3(0.0f, 1.0f, 0.0f).GetQuaternion();
        return 1;
    }
    int Update(DWORD dwElapsedMs) { return 1; }
    int Render() { return 0; }

    DWORD GetType() const { return m_dwType; }
    int GetRiderKind() const { return m_nRiderKind; }

    // Written by the rider every frame before Update.
    Vector3 m_vPrevPosition;
    Vector3 m_vPosition;
    Quaternion m_qRotation;

private:
    World* m_pWorld = nullptr;
    int m_nValue = 0;
    DWORD m_dwType = 0;
    int m_nRiderKind = 0;
};
