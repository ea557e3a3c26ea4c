// CCharacter, the creature of every player character: the own one (g_dwMyID) and the others the server
// announces. Drawn from six body-part models and up to four equipment models shared through
// gs_mapBodyModel, with a bound box, a shadow, a weapon trace and, for the own character, a light.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Interface/Creature.h"
#include "Common/Interface/Scene.h"
#include "Common/Interface/World.h"
#include "Platform/Render.h"
#include "creatures/Creature.h"
#include "creatures/ModelCache.h"

class Model;
class Shadow;
class Light;
class CCharacterAction;
class CVehicleAction;
struct ItemInfo;
struct TraceInfo;
struct AnimRecord;

// The guild emblem of a character: nothing fills the component, so no emblem is drawn.
struct EmblemRecord {
    DWORD dwEmblemID = 0;
    IComponent* pComponent = nullptr;
};

// "Emblem/em_%d.tag" into szFile; false for null arguments.
bool GetEmblemFileName(char* szFile, size_t nSize, const EmblemRecord* pEmblem);

// The bound-box models by file name; the characters borrow them.
extern ModelCache<std::string, SceneReleases> gs_mapBoundBoxModel;
// The own character's shadow and the one every other character shares.
extern Shadow* g_pMyShadow;
extern Shadow* g_pCharacterShadow;
// The castle war and its two guilds.
extern BOOL g_bWarCastle;
extern DWORD g_dwWarGuild1;
extern DWORD g_dwWarGuild2;
// The own character's destination marker (a World effect handle), 0 none.
extern DWORD g_hPointerEffect;

// Releases the bound-box models once no character is left (the game scene's end and each zone load).
void ReleaseBoundBoxModels();

class CCharacter : public CCreature {
public:
    static constexpr int UPPER_PART = 3;
    static constexpr int NUM_PARTS = 6;
    static constexpr int NUM_EQUIPS = 4;
    static constexpr int NUM_MODELS = NUM_PARTS + NUM_EQUIPS;

    // The component factory of "Character"; null when memory runs out.
    static IComponent* Create();

    CCharacter();
    ~CCharacter() override;

    BOOL Init(World* pWorld, DWORD dwID, const void* pData) override;
    BOOL ChangeEquipment(WORD wItemID, BOOL bOn) override;
    BOOL Update(DWORD dwElapsedMs) override;
    void Render() override;
    void RenderOverlay() override;
    BOOL HitTest(const Vector3* pOrigin, const Vector3* pDir) override;
    void SetChatText(const char* szText) override;
    void HoldMotion() override;
    int GetType() override { return CREATURE_CHARACTER; }
    BOOL WalkTo(const Vector3* pPos) override;
    void Stand() override;
    void Walk() override;
    int GetBodyType() override { return m_nBodyType; }
    Model* GetPartModel(UINT nPart) override;

    // The body-model cache: one reference per holder; the last holder's release erases the entry.
    static Model* LoadBodyModel(const char* szFolder, const char* szFile, const char* szPrefix);
    static void ReleaseBodyModel(Model** ppModel, const std::string& strFile);
    // Equipment position -> model index (0-3 body parts, 6-9 equipment), -1 neither.
    static int GetPartSlot(int nPosition);
    // The body part worn when a position is empty, 0 for positions without one.
    static WORD GetDefaultPart(int nPosition);

    // The weapon trace switch: 1 stops the trace, 2 and 6 pause it, 3 draws it.
    void SetTrace(int nMode);

    // For tests.
    BOOL IsTracing() const { return m_bTrace; }
    const std::string& GetChatText() const { return m_strChat; }
    int GetChatWidth() const { return m_nChatWidth; }
    int GetChatHeight() const { return m_nChatHeight; }
    DWORD GetNameColor() const { return m_dwNameColor; }
    size_t GetPathLength() const { return m_vecPath.size(); }
    BOOL IsPlayer() const { return m_bPlayer; }
    BOOL IsSpecialBody() const { return m_bSpecialBody; }
    char GetFaceDigit() const { return m_cFaceDigit; }
    Model* GetModel(int nIndex) const { return m_apModel[nIndex]; }
    const std::string& GetPartName(int nIndex) const { return m_strPartName[nIndex]; }
    const std::string& GetEquipName(int nIndex) const { return m_strEquipName[nIndex]; }
    Model* GetBoundBox() const { return m_pBoundBox; }
    Shadow* GetShadow() const { return m_pShadow; }
    Light* GetLight() const { return m_pLight; }
    CCharacterAction* GetAction() const { return m_pCharacterAction; }
    const TraceInfo* GetTrace() const { return m_pTrace; }
    BYTE GetHands() const { return m_btHands; }
    int GetCloseWeaponType() const { return m_nCloseWeaponType; }
    int GetRangeWeaponType() const { return m_nRangeWeaponType; }
    const std::string& GetMissile() const { return m_strMissile; }
    CHelper* GetHelper() const { return m_pHelper; }

    // Combat, magic and skills: CharacterCombat.cpp
    void SetWeapon(WORD wItemID) override;
    void SetMagicWeapon(BYTE btKind, BYTE btRule) override;
    BOOL GetMagicWeapon(BYTE* pKind, BYTE* pRule) override;
    void Attack(ICreature* pTarget) override;
    void CastMagic(WORD wSkill, int nArg, ICreature* pTarget, BOOL bFlag) override;
    void SetDamage(WORD wDamage, BYTE btCritical) override;
    void ShowDamage(BOOL bDeferred, int nArg) override;
    const DamageInfo* GetDamageInfo() override { return &m_DamageInfo; }
    void SetHP(int nHP, int nMaxHP) override;
    BOOL IsDead() override;
    void MagicAttack(DWORD dwTargetID, BOOL bStart, BOOL bMonster, BOOL bSend) override;
    void EndMagic(DWORD dwMagicID) override;
    void Die() override;
    void SetMercenary(ICreature* pCreature) override;
    BOOL SetMagicTarget(DWORD dwTargetID, WORD wSkill) override;
    void AddAttacker(ICreature* pAttacker) override;
    void RemoveAttacker(ICreature* pAttacker) override;
    void AddTarget(ICreature* pTarget) override;
    void RemoveTarget(ICreature* pTarget) override;
    void Stop() override;
    void FlushHits() override;
    void CastSkill(WORD wSkill) override;
    void UseSkill(ICreature* pTarget, WORD wItemID) override;
    void SetAttackTime(DWORD dwMs) override;
    // The end of a character: every attacker forgets it as a target and every target as an attacker.
    void ReleaseCombatLinks();
    int GetWeaponItem() const { return m_nWeaponItem; }
    BYTE GetAttackTargetType() const { return m_btAttackTargetType; }
    DWORD GetAttackTargetID() const { return m_dwAttackTargetID; }
    BOOL IsMagicPending() const { return m_bMagicPending; }
    BOOL IsMagicReady() const { return m_bMagicReady; }
    DWORD GetMagicTarget() const { return m_dwMagicTarget; }
    BOOL IsSkillError() const { return m_bSkillError; }
    BOOL IsHitDeferred() const { return m_bDeferredHit; }
    const std::map<DWORD, ICreature*>& GetAttackers() const { return m_mapAttacker; }
    const std::map<DWORD, ICreature*>& GetTargets() const { return m_mapTarget; }

    // Mount, pet, guild and shop title: CharacterMount.cpp
    void Mount(InfoVehicle* pInfo) override;
    void Dismount() override;
    void SetShopTitle(const char* szTitle) override;
    const char* GetShopTitle() override;
    BOOL HasShopTitle() override;
    void SetGuild(const char* szGuild, DWORD dwGuildID, BYTE btRank, int nArg) override;
    void UpdateGuildColor() override;
    void SummonPet(BYTE btType, int nArg) override;
    void DismissPet() override;
    void SetPetName(const char* szName, int nArg) override;
    DWORD GetGuildID() const { return m_dwGuildID; }
    const char* GetGuildTitle() const { return m_szGuildTitle; }
    DWORD GetGuildColor() const { return m_dwGuildColor; }

private:
    const ItemInfo* FindItem(WORD wItemID);
    const char* ModelName(const ItemInfo* pInfo) const;
    BYTE ColourFlag(const ItemInfo* pInfo) const;
    BOOL BuildBodyModels(InfoCharacter* pInfo);
    BOOL BuildWarGarment(const InfoCharacter* pInfo);
    BOOL BuildEquipment(const InfoCharacter* pInfo);
    BOOL SetPartModel(int nIndex, const char* szName, BYTE btColourFlag);
    BOOL SetEquipModel(int nIndex, const char* szName);
    void ApplyItemInfo(const ItemInfo* pInfo);
    BOOL LoadBoundBox(const char* szPath, const char* szBoundBox);
    // The mount's action linked to the character's, with the rider's kind and weapon index; null (logged)
    // without a mount or a mount action.
    CVehicleAction* LinkMountAction();
    // One step along the current leg and the path's way points; 0 for a dead character.
    BOOL StepMove(DWORD dwElapsedMs);
    // The destination marker of the own character.
    void PlacePointer();
    void RemovePointer();
    void FindPath();
    // A step below the water's height fWater.
    void SpawnRipples(float fWater);
    // The view test, then the shadow's casters posed for this frame.
    void Cull();
    // m_matWorld for the pose of the last view test in sight.
    const Matrix4& CulledWorld();
    void DrawCloseWeapon(const Matrix4& matWorld);
    void DrawOnBone(Model* pModel, const char* szBone, const Matrix4& matWorld, bool bKeepAnimation);
    // Where the labels hang over the character, on the screen.
    // The player's distance, when worked out, is kept in *pDistance for the name tag.
    bool ShowsLabels(std::optional<float>* pDistance) const;
    void PlaceLabels();
    void DrawNameTag(std::optional<float> distance);
    void DrawShopTitle();
    void DrawChatBalloon();
    BOOL MakeShadow();
    void MakeLight();
    void ReleaseShadow();
    // Combat, magic and skills: CharacterCombat.cpp
    // The weapon SetWeapon left, applied by the update while standing or moving.
    void ApplyPendingWeapon();
    // The swing of visible state 2 and the cast of visible state 4, each update.
    void StepAttack(DWORD dwElapsedMs);
    void StepMagic(DWORD dwElapsedMs);
    // The own character's attack decision by its magic weapon; 0 refuses the attack.
    BOOL DecideAttack(ICreature* pTarget);
    void AttackPhysicalOrMagic(ICreature* pTarget, BYTE btKind);
    // The creature of m_btAttackTargetType and m_dwAttackTargetID, null when gone.
    ICreature* FindAttackTarget();
    void ShowHit();
    // The character that updated last, which learns what this one's update reads (m_apNextHot).
    static CCharacter* s_pUpdatedLast;

    // What the update of every frame reads, side by side: a crowd's update is bound by memory.
    CCharacterAction* m_pCharacterAction = nullptr;  // owned
    // The action and the sound of the character updated after this one last frame, fetched while this
    // one updates: the walk's order stays from frame to frame, and a crowd's update waits on memory. Only
    // fetched, never read: a stale one costs nothing.
    const void* m_apNextHot[2] = {};
    Shadow* m_pShadow = nullptr;  // one reference of a shared shadow
    Light* m_pLight = nullptr;  // the World's
    CHelper* m_pHelper = nullptr;  // owned
    int m_nWeaponItem = -1;
    BOOL m_bPlayer = 0;
    BOOL m_bTrace = 0;
    BOOL m_bMotionEnded = 0;
    DWORD m_dwChatTime = 3000;
    DWORD m_dwLightTime = 0;
    HeadingCache m_heading;  // the turn to the way walked
    StepCell m_stepCell;     // the World's note of the cell walked in
    // The pose of the last view test in sight; its world matrix (m_matWorld) is made only when the hit
    // test or the shadow's casters ask: a walker's view test runs every frame, they seldom.
    bool m_bWorldStale = false;
    Vector3 m_vCulledAt;
    Quaternion m_qCulledAs;
    DWORD m_dwMagicTime = 0;
    // And what drawing reads first (the action's clock reads the upper part's model too).
    AnimRecord* m_pAnimation = nullptr;
    Model* m_apModel[NUM_MODELS] = {};  // one gs_mapBodyModel reference each
    BOOL m_bFindPath = 0;
    BYTE m_btHands = 2;
    Model* m_pBoundBox = nullptr;  // borrowed from gs_mapBoundBoxModel
    TraceInfo* m_pTrace = nullptr;
    // The labels' first bytes are read by every overlay.
    char m_szShopTitle[32] = {};
    char m_szGuildTitle[32] = {};
    DWORD m_dwGuildColor = 0xff00ffff;
    // The name tag's lines, drawn every frame: the renderer's line and the size of the text last measured,
    // for the scene's text serial it was measured under.
    struct LabelLine {
        Platform::TextRef line;
        uint64_t qwSerial = 0;
        std::string strText;
        TextExtent extent{0, 0};
    };
    LabelLine m_nameLabel, m_guildLabel;
    TextExtent LabelExtent(std::string_view text, uint64_t qwSerial, LabelLine* pLabel);
    int m_nChatWidth = 0;
    int m_nChatHeight = 0;

    char m_cFaceDigit = '0';
    DWORD m_dwGuildID = 0;
    int m_nBodyType = 0;
    BOOL m_bDeferredHit = 0;
    DWORD m_dwHitDamage = 0;
    BYTE m_btHitCritical = 0;
    DamageInfo m_DamageInfo{};
    BOOL m_bHitDone = 0;
    std::string m_strPartName[NUM_PARTS];
    std::string m_strEquipName[NUM_EQUIPS];
    BYTE m_btMagicKind = 0;
    BYTE m_btMagicRule = 0;
    BYTE m_btAttackTargetType = 0;
    DWORD m_dwAttackTargetID = 0;
    std::string m_strChat;
    std::vector<Vector3> m_vecPath;
    std::string m_strMissile;
    int m_nCloseWeaponType = 0;
    int m_nRangeWeaponType = 0;
    EmblemRecord* m_pEmblem = nullptr;  // owned
    BOOL m_bSpecialBody = 0;
    BOOL m_bSkillError = 0;
    std::map<DWORD, ICreature*> m_mapAttacker;
    std::map<DWORD, ICreature*> m_mapTarget;
};
