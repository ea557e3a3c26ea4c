// The base creature CCreature, which every creature kind derives from, and the pointers to creatures
// and World objects that the client keeps across frames.
#pragma once
#include <map>
#include <string>

#include "Common/ComponentRef.h"
#include "Common/GlobalMemory.h"
#include "Common/Interface/Creature.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class Scene;
class Rectangle;
class Effect;
class CVehicle;
class CHelper;
class GroundItem;
class FuncEntity;
struct WorldRemoval;

class CCreature : public ICreature, public CGlobalMemoryObject {
public:
    // Takes the first reference.
    CCreature();
    ~CCreature() override;

    // The common set-up; a derived Init calls it first and stores the id itself.
    BOOL Init(World* pWorld, DWORD dwID, const void* pData) override;
    void Render() override {}
    void SetModel(Model* pModel) override;
    BOOL HitTest(const Vector3* pOrigin, const Vector3* pDir) override { return 0; }
    void MoveTo(const Vector3* pPos) override;
    void SetPosition(const Vector3* pPos) override;
    Vector3 GetPosition() override { return m_vPosition; }
    Vector3 GetDestination() override { return m_vDestination; }
    void Rotate(int nDegrees) override;
    void SetDirection(const Vector3* pDir) override;
    Vector3 GetDirection() override { return m_qRotation.GetDirection(); }
    Quaternion GetRotation() override { return m_qRotation; }
    DWORD GetId() override { return m_dwID; }
    const char* GetName() override { return m_strName.c_str(); }
    void SetNameColor(DWORD dwARGB) override { m_dwNameColor = dwARGB; }
    void SetPartyMember(BOOL bMember) override { m_bPartyMember = bMember; }
    void SetChatText(const char* szText) override {}
    void SetDrawMode(BOOL bMode) override;
    void SetNpcLink(WORD wLink0, WORD wLink1, BYTE btLink2, BYTE btLink3) override {}
    void GetNpcLink(WORD* pLink0, WORD* pLink1, BYTE* pLink2, BYTE* pLink3) override {}
    void SetState(int nState) override;
    int GetState() override { return m_nState; }
    void SetWeapon(WORD wItemID) override;
    void SetMagicWeapon(BYTE btKind, BYTE btRule) override {}
    BOOL GetMagicWeapon(BYTE* pKind, BYTE* pRule) override { return 1; }
    void Attack(ICreature* pTarget) override {}
    void BeginCast() override {}
    void CastMagic(WORD wSkill, int nArg, ICreature* pTarget, BOOL bFlag) override {}
    void SetDamage(WORD wDamage, BYTE btCritical) override {}
    void ShowDamage(BOOL bDeferred, int nArg) override {}
    const DamageInfo* GetDamageInfo() override { return nullptr; }
    void SetHP(int nHP, int nMaxHP) override;
    void GetHP(int* pHP, int* pMaxHP) override;
    SoundObject3D* GetSoundObject() override { return m_pSound.Get(); }
    BOOL IsInView() override { return m_bInView; }
    BOOL CanAttack() override;
    BOOL IsDead() override { return m_nState == CREATURE_DEAD; }
    void SetTarget(ICreature* pTarget) override;
    void SetTargetMark(BOOL bByPlayer, BOOL bOn) override;
    void MagicAttack(DWORD dwTargetID, BOOL bStart, BOOL bMonster, BOOL bSend) override {}
    void AddMagic(Magic* pMagic) override;
    void EndMagic(DWORD dwMagicID) override;
    void AddMagicEffect(Magic* pMagic) override;
    void RemoveMagicEffect(DWORD dwMagicID) override;
    void SetTransparent(BOOL bOn) override;
    void HoldMotion() override {}
    BOOL IsTransparent() override { return m_bTransparent; }
    BOOL IsMounted() override { return m_bMounted; }
    // Does nothing in every creature kind.
    void ClearMercenary() override {}
    void SetLayer(BYTE btLayer) override { m_btLayer = btLayer; }
    void ApplyLayer() override;
    BYTE GetLayer() override { return m_btLayer; }
    void Mount(InfoVehicle* pInfo) override;
    void Dismount() override;
    void SetSpeed(BYTE btSpeed) override { m_fSpeed = static_cast<float>(btSpeed) * 0.1f; }
    BOOL SetMagicTarget(DWORD dwTargetID, WORD wSkill) override { return 1; }
    int GetWeaponClass() override { return m_nWeaponClass; }
    void SetChasing(BOOL bChasing) override { m_bChasing = bChasing; }
    void AddAttacker(ICreature* pAttacker) override {}
    void RemoveAttacker(ICreature* pAttacker) override {}
    void AddTarget(ICreature* pTarget) override {}
    void RemoveTarget(ICreature* pTarget) override {}
    void SetMotionGroup(BOOL bGroup0) override {}
    Model* GetPartModel(UINT nPart) override { return nullptr; }
    int GetAnimTime() override { return static_cast<int>(m_dwMotionTime); }
    void SetAlpha(BYTE btAlpha) override;
    void SetColor(BYTE btRed, BYTE btGreen, BYTE btBlue) override;
    void Stop() override {}
    void FlushHits() override {}
    void CastSkill(WORD wSkill) override {}
    void UseSkill(ICreature* pTarget, WORD wItemID) override {}
    int HitTestModel(int nArg) override { return 0; }
    float GetSpeedFactor() override { return m_bMounted ? 3.0f : 0.5f; }
    float UpdateGround() override;
    void SetVisible(BOOL bVisible) override;
    void SetAttackTime(DWORD dwMs) override {}
    void SetShopTitle(const char* szTitle) override {}
    const char* GetShopTitle() override { return nullptr; }
    BOOL HasShopTitle() override { return 0; }
    void SetGuild(const char* szGuild, DWORD dwGuildID, BYTE btRank, int nArg) override {}
    void UpdateGuildColor() override {}
    void SummonPet(BYTE btType, int nArg) override {}
    void DismissPet() override {}
    void SetPetName(const char* szName, int nArg) override {}

protected:
    // 0xAARRGGBB from the four colour bytes.
    void PackColor();
    // The hover look (draw mode 0) lasts one frame: the pick renews it while it holds the creature, and
    // each update starts without it, so a creature the mouse has left looks as before.
    void EndHover() { m_bDrawMode = 1; }

    // What every frame's update reads, then what drawing reads too, side by side: a crowd's frame waits
    // on memory more than it computes. Cold members follow.
    World* m_pWorld = nullptr;        // borrowed
    Scene* m_pScene = nullptr;          // borrowed
    Vector3 m_vPosition;
    Quaternion m_qRotation;
    int m_nState = CREATURE_STAND;
    Vector3 m_vDestination;
    float m_fSpeed = 0.0f;
    ComponentRef<SoundObject3D> m_pSound;
    DWORD m_dwMotionTime = 0;
    DWORD m_dwTargetID = 0;
    BOOL m_bMounted = 0;
    BOOL m_bInView = 0;
    BOOL m_bMagicReady = 1;
    BOOL m_bVisible = 1;
    BOOL m_bDrawMode = 1;
    DWORD m_dwColor = 0xffffffff;
    BYTE m_btLayer = 0;
    BYTE m_bTransparent = 0;
    int m_nWeaponClass = 0;
    CVehicle* m_pVehicle = nullptr;   // owned
    ComponentRef<Rectangle> m_pRectangle;
    DWORD m_dwNameColor = 0xffd1d1d1;
    Vector3 m_vScreen;
    std::string m_strName;
    Vector3 m_vGoal;

    Model* m_pModel = nullptr;        // borrowed
    DWORD m_dwID = 0;
    DWORD m_dwKind = 0;
    BOOL m_bFixedDirection = 0;
    Matrix4 m_matWorld;
    BOOL m_bMotionEffect = 0;
    DWORD m_dwMarkColor = 0;
    int m_nHP = 0;
    int m_nMaxHP = 0;
    Effect* m_pMarkEffect = nullptr;  // the World's
    DWORD m_dwMarkTime = 0;
    BYTE m_btAlpha = 0xff;
    BYTE m_btGreen = 0xff;
    BYTE m_btRed = 0xff;
    BYTE m_btBlue = 0xff;
    BOOL m_bPartyMember = 0;
    BOOL m_bTargetMark = 0;
    BOOL m_bMoveDuringAttack = 0;
    BOOL m_bChasing = 0;
    BOOL m_bMagicPending = 0;
    BOOL m_bMagicMonster = 0;
    DWORD m_dwMagicTarget = 0;
    std::map<DWORD, Magic*> m_mapMagicEffect;  // the World's magics on this creature
    std::map<DWORD, Magic*> m_mapMagic;        // the World's magics this creature runs
};

// The own character and its companion.
extern ICreature* g_pPlayer;
extern CHelper* g_pHelper;
// The picking results: what lies under the mouse.
extern ICreature* g_pPickCharacter;
extern ICreature* g_pPickMonster;
extern ICreature* g_pPickNPC;
extern GroundItem* g_pPickItem;
extern FuncEntity* g_pFuncEntity;

// Clears every client pointer to an object the World is about to remove: the picks, the target marker,
// the current target and the own character with its companion.
void ForgetWorldObject(const WorldRemoval& removal);
// The World's removal listener for the game scene: World::SetRemoveListener(OnWorldRemoval, nullptr).
void OnWorldRemoval(void* pContext, const WorldRemoval& removal);
