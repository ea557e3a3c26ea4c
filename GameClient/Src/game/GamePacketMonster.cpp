// The monsters in view: made from their creation record, removed, walked cell by cell and switched
// between their normal and battle motion groups. The World makes and owns them; these handlers keep the
// monster pick from naming one that is gone.
#include "Common/Interface/Creature.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "creatures/Creature.h"
#include "game/Game.h"
#include "net/MessagesMonster.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

// A pick naming the id goes, also when the World holds no monster under it; asked before the monster
// goes, so the pick is never read after its creature is gone.
void ForgetPickedMonster(WORD wID) {
    if (g_pPickMonster && g_pPickMonster->GetId() == wID) g_pPickMonster = nullptr;
}

}  // namespace

ICreature* CGame::RemakeMonster(WORD wID, const MonsterCreateInfo& info) {
    // The pick goes with the old monster; it does not move to the new one.
    if (m_pWorld->FindMonster(wID)) {
        ForgetPickedMonster(wID);
        m_pWorld->RemoveMonster(wID);
    }
    m_pWorld->CreateMonster(wID, &info);
    return m_pWorld->FindMonster(wID);
}

void CGame::OnMonsterAppear() {
    LOG_ASSERT(m_pWorld);
    MonsterAppearMsg m{};
    ReadMonsterAppear(m_Packet, m);
    if (!m_pWorld) return;
    const MonsterCreateInfo info{m.wType, m.nX, m.nY, m.btSpeed, m.btBattleSpeed, m.btBattle};
    // A kind the World cannot make leaves no monster, and nothing more to set.
    if (ICreature* pMonster = RemakeMonster(m.wID, info))
        pMonster->SetHP(static_cast<int>(m.dwHP), static_cast<int>(m.dwMaxHP));
}

void CGame::OnMonsterDisappear() {
    LOG_ASSERT(m_pWorld);
    MonsterIdMsg m{};
    ReadMonsterId(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pMonster = m_pWorld->FindMonster(m.wID);
    LOG_ASSERT(pMonster);
    ForgetPickedMonster(m.wID);
    if (pMonster) m_pWorld->RemoveMonster(m.wID);
}

void CGame::OnMonsterMove() {
    LOG_ASSERT(m_pWorld);
    MonsterMoveMsg m{};
    ReadMonsterMove(m_Packet, m);
    if (!m_pWorld) return;
    // The middle of the cell, on the ground; cells off the grid are the World's to refuse.
    Vector3 destination(static_cast<float>(m.nX) + 0.5f, static_cast<float>(m.nY) + 0.5f, 0.0f);
    destination.z = m_pWorld->GetHeight(&destination);
    ICreature* pMonster = m_pWorld->FindMonster(m.wID);
    if (!pMonster) return;
    // The walk under way ends at once, so the monster never lags more than a cell behind the server.
    const Vector3 reached = pMonster->GetDestination();
    pMonster->SetPosition(&reached);
    pMonster->MoveTo(&destination);
}

void CGame::OnMonsterBattle() {
    MonsterBattleMsg m{};
    ReadMonsterBattle(m_Packet, m);
    if (!m_pWorld) return;
    if (ICreature* pMonster = m_pWorld->FindMonster(m.wID)) pMonster->SetMotionGroup(m.btBattle == 0 ? 1 : 0);
}
