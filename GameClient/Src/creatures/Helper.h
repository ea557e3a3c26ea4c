// The companion base CHelper: a plain object (new and delete) that a player character holds and
// drives, hovering beside its owner, following it when it falls behind and now and then flying a
// curve around it. The spirit guide (May) and the pet (Pet) derive from it; the message handlers
// reach the own character's companion only through g_pHelper and the virtual operations below.
#pragma once
#include "Common/ComponentRef.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class World;
class Scene;
class Model;
class Rectangle;
class ICreature;

// Kinds (GetKind), tested by the character.
constexpr BYTE HELPER_SPIRIT = 1;
constexpr BYTE HELPER_PET = 2;

// States.
constexpr int HELPER_IDLE = 0;
constexpr int HELPER_FLY = 1;     // a curve flight around the owner
constexpr int HELPER_FOLLOW = 2;
constexpr int HELPER_ACTION = 7;  // the pet's attack

class CHelper {
public:
    CHelper();
    CHelper(const CHelper&) = delete;
    CHelper& operator=(const CHelper&) = delete;

    // The slots, in this order.
    virtual ~CHelper();
    // The follow and flight step; 1 when hidden or without an owner (nothing done), else 0.
    virtual BOOL Update(DWORD dwElapsed);
    virtual void DrawLabel(Rectangle* pRectangle) {}
    virtual void Render();
    virtual BOOL IsActionDone() { return 1; }
    virtual BOOL Load(BYTE btType) { return 1; }
    virtual BOOL Setup(int nID, int nLevel, const void* pOwnerData) { return 1; }
    virtual void OnOwnerAttack() {}
    virtual void Attack(ICreature* pTarget) {}
    virtual void OnOwnerDead() {}
    virtual void OnChat(const char* szText) {}
    virtual void OnTarget(const char* szName) {}
    virtual void OnPartyEvent(int nEvent) {}
    virtual void Idle() {}
    virtual void ActionStep() {}

    // Called once right after new, before Setup or Load; 0 without the scene (the caller keeps the object).
    BOOL Init(World* pWorld, ICreature* pCreature);
    void SetOwner(ICreature* pCreature);
    void SetMoveSpeed(float fSpeed) { m_fMoveSpeed = fSpeed; }
    // How far above the owner's ground position it hovers (higher while the owner rides).
    void SetHeight(float fHeight) { m_fHeight = fHeight; }
    float GetHeight() const { return m_fHeight; }

    BYTE GetKind() const { return m_btKind; }
    WORD GetId() const { return m_wID; }
    int GetState() const { return m_nState; }
    BOOL IsHidden() const { return m_bHidden; }
    const Vector3& GetPosition() const { return m_vPosition; }
    const Quaternion& GetFacing() const { return m_qRotation; }

protected:
    void Follow(DWORD dwElapsed);
    void FlyCurve();
    static Vector3 GetRandomPointNear(const Vector3& vPoint);
    // The attack target, looked up in the World by its kind and id, so that a creature that has left
    // the world is simply gone; null without one.
    ICreature* FindTarget() const;
    void SetTarget(ICreature* pTarget);
    void ClearTarget() { m_nTargetKind = 0, m_dwTargetID = 0; }

    BYTE m_btKind = 0;
    WORD m_wID = 0;
    WORD m_wLevel = 0;
    Scene* m_pScene = nullptr;  // g_pScene, borrowed
    World* m_pWorld = nullptr;
    ICreature* m_pOwner = nullptr;
    int m_nTargetKind = 0;  // ICreature::GetType of the target, 0 none
    DWORD m_dwTargetID = 0;
    ComponentRef<Model> m_pModel;
    DWORD m_dwAnimTime = 0;
    DWORD m_dwLastElapsed = 0;
    DWORD m_dwEffectTime = 0;
    DWORD m_dwIdleTime = 0;
    DWORD m_dwTalkTime = 0;
    BOOL m_bHideAfterTalk = 0;
    BOOL m_bHidden = 0;
    BOOL m_bTalkSequence = 0;
    const void* m_pOwnerData = nullptr;
    Vector3 m_vOwnerPosition;
    Vector3 m_vPosition;
    Quaternion m_qRotation;
    Vector3 m_vRestPoint;
    int m_nState = HELPER_IDLE;
    int m_nTalkSequence = 0;
    float m_fMoveSpeed = 0.0f;
    float m_fHeight = 0.0f;  // above the owner's ground position
    Vector3 m_vCurve[4];     // P0 to P3
    float m_fCurveT = 0.0f;
};

// The own character's companion, may be null (declared with the creatures, Creature.h).
extern CHelper* g_pHelper;
