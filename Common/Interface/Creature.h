// The creature interface ICreature and the creation records, shared by the client (which implements
// the four creature kinds "Character", "Monster", "NPC" and "Mercenary") and the World, which makes,
// owns and drives them. The slots are declared in their table order: code on both sides of a package
// boundary relies on it.
#pragma once
#include <cstddef>
#include <type_traits>
#include "Common/Component.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class World;
class Model;
class SoundObject3D;
class Magic;
class ICreature;

// Results of ICreature::GetType; DeleteCreature's kind uses the same values.
constexpr int CREATURE_CHARACTER = 1;
constexpr int CREATURE_MONSTER = 2;
constexpr int CREATURE_NPC = 3;
constexpr int CREATURE_MERCENARY = 4;

// Visible states (ICreature::SetState, GetState), set by the action objects and the creatures.
constexpr int CREATURE_STAND = 0;
constexpr int CREATURE_MOVE = 1;
constexpr int CREATURE_ATTACK = 2;
constexpr int CREATURE_SKILL = 4;
constexpr int CREATURE_DEAD = 5;
constexpr int CREATURE_SKILL_ACTION = 6;  // playing a skill's own animation
constexpr int CREATURE_HOLD = 14;         // held motion

// The creation record of a character; 128 bytes at fixed offsets. Every byte starts at 0, the unused
// ones included.
struct InfoCharacter {
    char szName[80] = {};   // zero-terminated
    BYTE btKind = 0;        // body type: 0 male, 1 female, 2 the fixed special body
    BYTE btReserved0 = 0;
    WORD wLook = 0;         // body part 5
    WORD wFace = 0;         // body part 4
    WORD wPart1 = 0;        // body part 1 (equipment position 7)
    WORD wUpper = 0;        // body part 3 (equipment position 3)
    WORD wPart2 = 0;        // body part 2 (equipment position 4)
    WORD wPart0 = 0;        // body part 0 (equipment position 8)
    WORD wRangeWeapon = 0;  // equipment position 2, 0 none
    WORD wCloseWeapon = 0;  // equipment position 1, 0 none
    WORD wHelmet = 0;       // equipment position 5, 0 none
    WORD wShield = 0;       // equipment position 9, 0 none
    WORD wReserved1 = 0;
    int nX = 0;             // whole units
    int nY = 0;
    BYTE btLayer = 0;
    BYTE btSpeed = 0;       // tenths of a unit per second
    WORD wVehicle = 0;      // mount kind, 0 on foot
    BYTE abReserved2[8] = {};
    DWORD dwGuildID = 0;    // 0 none
};
static_assert(sizeof(InfoCharacter) == 128);
static_assert(std::is_trivially_copyable_v<InfoCharacter> && std::is_standard_layout_v<InfoCharacter>);
static_assert(offsetof(InfoCharacter, btKind) == 80);
static_assert(offsetof(InfoCharacter, wLook) == 82);
static_assert(offsetof(InfoCharacter, wFace) == 84);
static_assert(offsetof(InfoCharacter, wPart1) == 86);
static_assert(offsetof(InfoCharacter, wUpper) == 88);
static_assert(offsetof(InfoCharacter, wPart2) == 90);
static_assert(offsetof(InfoCharacter, wPart0) == 92);
static_assert(offsetof(InfoCharacter, wRangeWeapon) == 94);
static_assert(offsetof(InfoCharacter, wCloseWeapon) == 96);
static_assert(offsetof(InfoCharacter, wHelmet) == 98);
static_assert(offsetof(InfoCharacter, wShield) == 100);
static_assert(offsetof(InfoCharacter, nX) == 104);
static_assert(offsetof(InfoCharacter, nY) == 108);
static_assert(offsetof(InfoCharacter, btLayer) == 112);
static_assert(offsetof(InfoCharacter, btSpeed) == 113);
static_assert(offsetof(InfoCharacter, wVehicle) == 114);
static_assert(offsetof(InfoCharacter, dwGuildID) == 124);

// The creation record of a monster.
struct MonsterCreateInfo {
    WORD wType = 0;
    int x = 0;  // whole units
    int y = 0;
    BYTE btSpeed = 0;        // motion group 0, tenths of a unit per second
    BYTE btBattleSpeed = 0;  // motion group 1, tenths
    BYTE btBattle = 0;       // nonzero: start in motion group 1
};

// The creation record of an NPC.
struct NpcCreateInfo {
    DWORD dwReserved = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float fFacing = 0.0f;  // degrees about z
};

// The creation record of a mercenary; the mercenary carries its owner character's id.
struct MercenaryCreateInfo {
    WORD wType = 0;
    int x = 0;  // ground cell
    int y = 0;
};

// The mount record ICreature::Mount takes; Mount fills x and y from the rider's position.
struct InfoVehicle {
    WORD wType = 0;      // nonzero
    int nRiderKind = 0;  // the rider's body type
    int x = 0;
    int y = 0;
};

// A pending hit, kept by the character and the monster.
struct DamageInfo {
    WORD wDamage = 0;
    BYTE btCritical = 0;
    ICreature* pCreature = nullptr;
};

class ICreature : public IComponent {
public:
    // Slot 0 is IComponent::Release, slot 1 the deleting destructor.
    ~ICreature() override = default;
    virtual BOOL Init(World* pWorld, DWORD dwID, const void* pData) = 0;                    // 2
    virtual BOOL ChangeEquipment(WORD wItemID, BOOL bOn) = 0;                               // 3
    // 0: the creature is done (a monster's or mercenary's death is over) or cannot go on.
    virtual BOOL Update(DWORD dwElapsedMs) = 0;                                             // 4
    virtual void Render() = 0;                                                              // 5
    virtual void RenderOverlay() = 0;                                                       // 6
    virtual void SetModel(Model* pModel) = 0;                                               // 7
    virtual BOOL HitTest(const Vector3* pOrigin, const Vector3* pDir) = 0;                  // 8
    virtual void MoveTo(const Vector3* pPos) = 0;                                           // 9
    virtual void SetPosition(const Vector3* pPos) = 0;                                      // 10
    virtual Vector3 GetPosition() = 0;                                                      // 11
    virtual Vector3 GetDestination() = 0;                                                   // 12
    virtual void Rotate(int nDegrees) = 0;                                                  // 13
    virtual void SetDirection(const Vector3* pDir) = 0;                                     // 14
    virtual Vector3 GetDirection() = 0;                                                     // 15
    virtual Quaternion GetRotation() = 0;                                                   // 16
    virtual int GetType() = 0;                                                              // 17
    virtual DWORD GetId() = 0;                                                              // 18
    virtual const char* GetName() = 0;                                                      // 19
    virtual void SetNameColor(DWORD dwARGB) = 0;                                            // 20
    virtual void SetPartyMember(BOOL bMember) = 0;                                          // 21
    virtual void SetChatText(const char* szText) = 0;                                       // 22
    virtual void SetDrawMode(BOOL bMode) = 0;                                               // 23
    virtual void SetNpcLink(WORD wLink0, WORD wLink1, BYTE btLink2, BYTE btLink3) = 0;      // 24
    virtual void GetNpcLink(WORD* pLink0, WORD* pLink1, BYTE* pLink2, BYTE* pLink3) = 0;    // 25
    virtual void SetState(int nState) = 0;                                                  // 26
    virtual int GetState() = 0;                                                             // 27
    virtual void SetWeapon(WORD wItemID) = 0;                                               // 28
    virtual void SetMagicWeapon(BYTE btKind, BYTE btRule) = 0;                              // 29
    virtual BOOL GetMagicWeapon(BYTE* pKind, BYTE* pRule) = 0;                              // 30
    virtual BOOL WalkTo(const Vector3* pPos) = 0;                                           // 31
    virtual void StartAttack() { SetState(CREATURE_ATTACK); }                               // 32
    virtual void Attack(ICreature* pTarget) = 0;                                            // 33
    virtual void BeginCast() = 0;                                                           // 34
    virtual void CastMagic(WORD wSkill, int nArg, ICreature* pTarget, BOOL bFlag) = 0;      // 35
    virtual void SetDamage(WORD wDamage, BYTE btCritical) = 0;                              // 36
    virtual void ShowDamage(BOOL bDeferred, int nArg) = 0;                                  // 37
    virtual const DamageInfo* GetDamageInfo() = 0;                                          // 38
    virtual void SetHP(int nHP, int nMaxHP) = 0;                                            // 39
    virtual void GetHP(int* pHP, int* pMaxHP) = 0;                                          // 40
    virtual SoundObject3D* GetSoundObject() = 0;                                            // 41
    virtual BOOL IsInView() = 0;                                                            // 42
    virtual BOOL CanAttack() = 0;                                                           // 43
    virtual BOOL IsDead() = 0;                                                              // 44
    virtual void SetTarget(ICreature* pTarget) = 0;                                         // 45
    virtual void SetTargetMark(BOOL bByPlayer, BOOL bOn) = 0;                               // 46
    virtual void MagicAttack(DWORD dwTargetID, BOOL bStart, BOOL bMonster, BOOL bSend) = 0; // 47
    virtual void AddMagic(Magic* pMagic) = 0;                                               // 48
    virtual void EndMagic(DWORD dwMagicID) = 0;                                             // 49
    virtual void AddMagicEffect(Magic* pMagic) = 0;                                         // 50
    virtual void RemoveMagicEffect(DWORD dwMagicID) = 0;                                    // 51
    virtual void Stand() { SetState(CREATURE_STAND); }                                      // 52
    virtual void Walk() { SetState(CREATURE_MOVE); }                                        // 53
    virtual void Die() { SetState(CREATURE_DEAD); }                                         // 54
    virtual void SetTransparent(BOOL bOn) = 0;                                              // 55
    virtual void HoldMotion() = 0;                                                          // 56
    virtual BOOL IsTransparent() = 0;                                                       // 57
    virtual BOOL IsMounted() = 0;                                                           // 58
    virtual void SetMercenary(ICreature* pCreature) = 0;                                    // 59
    virtual void ClearMercenary() = 0;                                                      // 60
    virtual void SetLayer(BYTE btLayer) = 0;                                                // 61
    virtual void ApplyLayer() = 0;                                                          // 62
    virtual BYTE GetLayer() = 0;                                                            // 63
    virtual void Mount(InfoVehicle* pInfo) = 0;                                             // 64
    virtual void Dismount() = 0;                                                            // 65
    virtual void SetSpeed(BYTE btSpeed) = 0;                                                // 66
    virtual BOOL SetMagicTarget(DWORD dwTargetID, WORD wSkill) = 0;                         // 67
    virtual int GetWeaponClass() = 0;                                                       // 68
    virtual int GetBodyType() = 0;                                                          // 69
    virtual void SetChasing(BOOL bChasing) = 0;                                             // 70
    virtual void AddAttacker(ICreature* pAttacker) = 0;                                     // 71
    virtual void RemoveAttacker(ICreature* pAttacker) = 0;                                  // 72
    virtual void AddTarget(ICreature* pTarget) = 0;                                         // 73
    virtual void RemoveTarget(ICreature* pTarget) = 0;                                      // 74
    virtual void SetMotionGroup(BOOL bGroup0) = 0;                                          // 75
    virtual Model* GetPartModel(UINT nPart) = 0;                                            // 76
    virtual int GetAnimTime() = 0;                                                          // 77
    virtual void SetAlpha(BYTE btAlpha) = 0;                                                // 78
    virtual void SetColor(BYTE btRed, BYTE btGreen, BYTE btBlue) = 0;                       // 79
    virtual void Stop() = 0;                                                                // 80
    virtual void FlushHits() = 0;                                                           // 81
    virtual void CastSkill(WORD wSkill) = 0;                                                // 82
    virtual void UseSkill(ICreature* pTarget, WORD wItemID) = 0;                            // 83
    virtual int HitTestModel(int nArg) = 0;                                                 // 84
    virtual float GetSpeedFactor() = 0;                                                     // 85
    virtual float UpdateGround() = 0;                                                       // 86
    virtual void SetVisible(BOOL bVisible) = 0;                                             // 87
    virtual void SetAttackTime(DWORD dwMs) = 0;                                             // 88
    virtual void SetShopTitle(const char* szTitle) = 0;                                     // 89
    virtual const char* GetShopTitle() = 0;                                                 // 90
    virtual BOOL HasShopTitle() = 0;                                                        // 91
    virtual void SetGuild(const char* szGuild, DWORD dwGuildID, BYTE btRank, int nArg) = 0; // 92
    virtual void UpdateGuildColor() = 0;                                                    // 93
    virtual void SummonPet(BYTE btType, int nArg) = 0;                                      // 94
    virtual void DismissPet() = 0;                                                          // 95
    virtual void SetPetName(const char* szName, int nArg) = 0;                              // 96
};
