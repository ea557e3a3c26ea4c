// The target marker: the marker effect drawn under the creature the player selected. One instance,
// g_pSelectCreature, made per zone load by the game scene (plain new) and deleted before the World.
#pragma once
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class ICreature;
class World;
class Effect;

// The marker effect of the World: under the selected creature, and the one every marked creature carries.
constexpr char MARK_EFFECT_NAME[] = "mob_tageting.fxo";
constexpr DWORD MARK_COLOR_PLAYER = 0xffff0000;  // a creature marked by the own player
constexpr DWORD MARK_COLOR_OTHER = 0xffffff00;

class CSelectCreature {
public:
    CSelectCreature() = default;
    ~CSelectCreature();
    CSelectCreature(const CSelectCreature&) = delete;
    CSelectCreature& operator=(const CSelectCreature&) = delete;

    // Binds to the world and makes the marker effect; false without a world or an effect.
    bool Init(World* pWorld);
    // The selected creature and its type (1 character, 2 monster, 3 NPC); null clears the selection.
    void SetTarget(ICreature* pCreature, BYTE btType);
    // Draws the marker under the selected creature, looping the effect; 0 with nothing selected.
    int Update(DWORD dwElapsedMs);

    ICreature* GetTarget() const { return m_pCreature; }
    BYTE GetTargetType() const { return m_btType; }
    // Whether the selected creature is of that creature type (ICreature::GetType) and id.
    bool IsTarget(int nCreatureType, DWORD dwID) const;
    // Drops the selection when it is that creature (the World is removing it).
    void ForgetCreature(const ICreature* pCreature);
    DWORD GetTime() const { return m_dwTime; }
    Effect* GetEffect() const { return m_pEffect; }

private:
    ICreature* m_pCreature = nullptr;
    World* m_pWorld = nullptr;
    Matrix4 m_matWorld;
    Effect* m_pEffect = nullptr;
    DWORD m_dwTime = 0;
    BYTE m_btType = 0;
};

extern CSelectCreature* g_pSelectCreature;
