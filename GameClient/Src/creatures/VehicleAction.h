// The motions of a mount, played in step with its rider: the rider's action forwards its body kind,
// weapon, row and phase, and writes its motion clock here every frame, so the mount's animation runs on
// the rider's timing. The motions come from the vehicle motion table g_pVehicleState.
#pragma once
#include <memory>

#include "Common/GlobalMemory.h"
#include "Common/Interface/AnimationMgr.h"
#include "data/VehicleState.h"
#include "Platform/WinTypes.h"

class Model;
class SoundObject3D;

// The mount type whose motions lie in block 2; every other type uses block 1.
constexpr WORD VEHICLE_TYPE_BLOCK2 = 4;
// The weapon index a rider's set is kept by: 15 for item types 11 and 12, 0 for every other.
constexpr WORD VEHICLE_WEAPON_INDEX = 15;

class CVehicleAction : public CGlobalMemoryObject {
public:
    CVehicleAction() = default;
    ~CVehicleAction() = default;
    CVehicleAction(const CVehicleAction&) = delete;
    CVehicleAction& operator=(const CVehicleAction&) = delete;

    void Init(Model* pModel);
    void SetKind(int kind);
    void SetVehicleType(WORD type);
    void SetWeapon(WORD itemType);
    void SetWeaponIndex(WORD index);
    void SetRow(WORD row);
    void SetPhase(BYTE phase);
    AnimRecord* GetAction();
    void Update(DWORD dwElapsedMs);
    // The mount's emitter, given by the mount.
    void SetSound(SoundObject3D* pSound);
    // Not called by the client: another model, and phase 0 of the current row again.
    void SetModel(Model* pModel);
    void ResetPhase();

    int GetKind() const { return m_nKind; }
    WORD GetWeaponIndex() const { return m_wWeaponIndex; }
    WORD GetMode() const { return m_wMode; }
    WORD GetRow() const { return m_wRow; }
    WORD GetPhase() const { return m_wPhase; }
    const Motion* GetMotion() const { return m_pMotion; }

    // Written by the rider each frame: its motion time x its speed, in animation length units.
    DWORD m_dwClock = 0;
    // Written by the mount before each Update: 1 while the mount stands below height 0.
    BOOL m_bWading = 0;

private:
    // Takes the set of (kind, weapon index) and binds block mode, that row and phase on it. A set or
    // motion that is not there is logged and the previous binding stays.
    bool Bind(WORD wMode, WORD wRow, WORD wPhase);
    void ApplyMotion();
    bool IsMotionDone();
    void HoldLastFrame();
    void PlayFootsteps();

    VehicleMotionSet* m_pSet = nullptr;
    MotionBlock* m_pBlock = nullptr;
    MotionRow* m_pRow = nullptr;
    Motion* m_pMotion = nullptr;
    std::unique_ptr<AnimRecord> m_pAction;
    DWORD m_dwFrameTime = 0;
    Model* m_pModel = nullptr;  // the mount's
    int m_nKind = 0;
    WORD m_wWeaponIndex = 0;
    WORD m_wMode = 0;
    WORD m_wRow = 0;
    WORD m_wPhase = 0;
    SoundObject3D* m_pSound = nullptr;  // the mount's
    DWORD m_dwFootstepTime = 0;
};
