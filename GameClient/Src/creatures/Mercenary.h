// CMercenary, a hired creature of a player character: it carries its owner's id, one of three names and
// models by its type, follows its owner in straight lines when it falls more than 4 units behind, loops
// its model's animation, casts a shadow and shows no label. It is never picked.
#pragma once
#include <map>

#include "Common/Interface/Creature.h"
#include "creatures/Creature.h"
#include "creatures/ModelCache.h"

class Model;
class Shadow;
struct AnimRecord;

constexpr int MERCENARY_TYPE_COUNT = 3;
constexpr size_t MERCENARY_TEXT_SIZE = 256;
extern const char g_aszMercenaryName[MERCENARY_TYPE_COUNT][MERCENARY_TEXT_SIZE];
extern const char g_aszMercenaryModel[MERCENARY_TYPE_COUNT][MERCENARY_TEXT_SIZE];

// The mercenary models by type (the full value); each mercenary holds one reference.
extern ModelCache<DWORD, LastHolderErases> gs_mapMercenaryModel;

class CMercenary : public CCreature {
public:
    static constexpr float BASE_SPEED = 4.2f;      // units a second
    static constexpr float FOLLOW_DISTANCE = 4.0f;  // farther behind its owner, it walks after it
    static constexpr float JUMP_STEP = 5.0f;        // a longer step lands on the destination

    // The component factory of "Mercenary"; null when memory runs out.
    static IComponent* Create();
    // "정지", "이동", "공격", "사망", null for other states.
    static const char* GetStateName(int nState);

    CMercenary() = default;
    ~CMercenary() override;

    BOOL Init(World* pWorld, DWORD dwID, const void* pData) override;
    BOOL ChangeEquipment(WORD wItemID, BOOL bOn) override { return 1; }
    BOOL Update(DWORD dwElapsedMs) override;
    void Render() override;
    void RenderOverlay() override;
    int GetType() override { return CREATURE_MERCENARY; }
    void SetDrawMode(BOOL bMode) override { m_nDrawMode = bMode; }
    BOOL WalkTo(const Vector3* pPos) override;
    void SetMercenary(ICreature* pCreature) override {}
    int GetBodyType() override { return 0; }

    BOOL IsAnimationOver(DWORD dwTime);

    // For tests.
    Model* GetModel() const { return m_pModel; }
    Shadow* GetShadow() const { return m_pShadow; }
    BOOL IsDisplayed() const { return m_bDisplay; }
    DWORD GetMotionTime() const { return m_dwMotionTime; }
    BOOL GetDeathStage() const { return m_bMotionEffect; }

private:
    static Model* LoadModel(DWORD dwType);
    // The owner as the World holds it this frame: null once it is gone.
    ICreature* FindOwner();
    void Cull(DWORD dwElapsedMs);
    void Follow();
    BOOL MoveStep(DWORD dwElapsedMs);
    BOOL DeathStep(DWORD dwElapsedMs);
    void AttackStep(DWORD dwElapsedMs);
    bool SeenByCamera() const;
    void BorrowScene();

    // The mercenary's own reference of its cached model; the base's borrowed model stays null.
    Model* m_pModel = nullptr;
    Shadow* m_pShadow = nullptr;  // owned
    const AnimRecord* m_pAnimation = nullptr;  // never set: the model's own animation plays
    int m_nDrawMode = 1;
    BOOL m_bDisplay = 0;
};
