// CNPC, the creature of a non-player character: placed once by the World from the zone, it stands and
// plays its model's one looping animation, casts a shadow, shows the name the GUI gives it, plays the
// ambient sound of its sound script and keeps the four link values the server sends for it.
#pragma once
#include <map>
#include <string>

#include "Common/Interface/Creature.h"
#include "creatures/Creature.h"
#include "creatures/ModelCache.h"
#include "creatures/NpcSound.h"

class Model;
class Shadow;

// The NPC models by NPC id; each NPC holds one reference.
extern ModelCache<DWORD, LastHolderErases> gs_mapNpcModel;
// Where the next NPC's animation starts, so that NPCs do not move in step.
extern int g_nNpcAniStart;

class CNPC : public CCreature {
public:
    static constexpr int ANI_START_STEP = 1333;

    // The component factory of "NPC"; null when memory runs out.
    static IComponent* Create();
    // "cn_00%02d" of the id modulo 100.
    static std::string GetModelName(DWORD dwID);

    CNPC() = default;
    ~CNPC() override;

    BOOL Init(World* pWorld, DWORD dwID, const void* pData) override;
    BOOL ChangeEquipment(WORD wItemID, BOOL bOn) override { return 1; }
    BOOL Update(DWORD dwElapsedMs) override;
    void Render() override;
    void RenderOverlay() override;
    BOOL HitTest(const Vector3* pOrigin, const Vector3* pDir) override;
    int GetType() override { return CREATURE_NPC; }
    void SetDrawMode(BOOL bMode) override { m_nDrawMode = bMode; }
    void SetNpcLink(WORD wLink0, WORD wLink1, BYTE btLink2, BYTE btLink3) override;
    void GetNpcLink(WORD* pLink0, WORD* pLink1, BYTE* pLink2, BYTE* pLink3) override;
    BOOL WalkTo(const Vector3* pPos) override { return 0; }
    void SetMercenary(ICreature* pCreature) override {}
    int GetBodyType() override { return 0; }

    BOOL IsAnimationOver(DWORD dwTime);

    // For tests.
    Model* GetModel() const { return m_pModel; }
    Shadow* GetShadow() const { return m_pShadow; }
    const NpcSoundScript& GetSoundScript() const { return m_Sound; }
    DWORD GetSoundTimer() const { return m_dwSoundTime; }
    DWORD GetMotionTime() const { return m_dwMotionTime; }
    int GetDrawMode() const { return m_nDrawMode; }

private:
    // The model of the id from the cache or from "NPC/"; a newly loaded one reads its sound script too.
    Model* LoadModel(DWORD dwID);
    BOOL LoadSound(const char* szPath);
    void CastShadow(DWORD dwElapsedMs);
    void PlayAmbientSound();
    void DrawShadow();
    void DrawLabel();

    // The NPC's own reference of its cached model; the base's borrowed model stays null.
    Model* m_pModel = nullptr;
    Shadow* m_pShadow = nullptr;  // owned
    BYTE m_abtLink[4] = {};
    int m_nDrawMode = 1;
    NpcSoundScript m_Sound;
    DWORD m_dwSoundTime = 0;
};
