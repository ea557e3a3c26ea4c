/*
 * Draws a looping marker effect at the selected creature's position. Init has to bind a world and
 * create the effect first; SetTarget then chooses the creature, and Update places and draws the
 * marker there. The creature is held by plain pointer, so ForgetCreature must be called before it
 * is destroyed.
 */
#include "creatures/SelectCreature.h"

#include "Common/Interface/Creature.h"
#include "Common/Interface/Effect.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"

CSelectCreature* g_pSelectCreature = nullptr;

CSelectCreature::~CSelectCreature() {
    if (m_pWorld && m_pEffect) m_pWorld->ReleaseEffect(m_pEffect, MARK_EFFECT_NAME);
}

bool CSelectCreature::Init(World* pWorld) {
    LOG_ASSERT(pWorld);
    // The old effect goes back to the world that made it.
    if (m_pWorld && m_pEffect) m_pWorld->ReleaseEffect(m_pEffect, MARK_EFFECT_NAME);
    // Cleared before the null check below, so a failed Init leaves no pointer to the released
    // effect.
    m_pEffect = nullptr;
    m_pWorld = pWorld;
    m_dwTime = 0;
    if (!m_pWorld) return false;
    m_pEffect = m_pWorld->CreateEffect(MARK_EFFECT_NAME);
    return m_pEffect != nullptr;
}

void CSelectCreature::SetTarget(ICreature* pCreature, BYTE btType) {
    m_pCreature = pCreature;
    m_btType = btType;
}

int CSelectCreature::Update(DWORD dwElapsedMs) {
    if (!m_pCreature || !m_pEffect) return 0;
    m_dwTime += dwElapsedMs;
    m_matWorld.SetWorld(m_pCreature->GetPosition(), m_pCreature->GetRotation());
    m_pEffect->SetColour(0xffffffff);
    // The product is widened to 64 bits, so a long running time cannot overflow before the
    // division.
    const DWORD dwFrame = static_cast<DWORD>(static_cast<unsigned long long>(m_dwTime) * EFFECT_FRAMES_PER_SECOND / 1000);
    const int nResult = m_pEffect->Render(dwFrame, m_matWorld, 0);
    // A zero result means nothing was drawn for this frame number, so frame 0 is drawn in the same
    // call.
    if (nResult) return nResult;
    // The effect is over: it loops.
    m_dwTime = 0;
    return m_pEffect->Render(0, m_matWorld, 0);
}

bool CSelectCreature::IsTarget(int nCreatureType, DWORD dwID) const {
    return m_pCreature && m_pCreature->GetType() == nCreatureType && m_pCreature->GetId() == dwID;
}

void CSelectCreature::ForgetCreature(const ICreature* pCreature) {
    if (pCreature && m_pCreature == pCreature) SetTarget(nullptr, 1);
}
