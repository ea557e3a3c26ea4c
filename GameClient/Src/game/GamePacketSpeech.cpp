// A monster placed with a facing, speech balloons over the world's function entities, and a message read
// and discarded.
#include "Common/Interface/Creature.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "game/Game.h"
#include "net/MessagesSpeech.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

// The message carries no speeds: the monster walks at these until the server says more. A speed of 0
// would leave it standing until each next move made it jump a cell.
constexpr BYTE APPEAR2_SPEED = 20;         // tenths of a unit per second, normal motion group
constexpr BYTE APPEAR2_BATTLE_SPEED = 30;  // battle motion group

}  // namespace

void CGame::OnMonsterAppear2() {
    MonsterAppear2Msg m{};
    ReadMonsterAppear2(m_Packet, m);
    if (!m_pWorld) return;
    const MonsterCreateInfo info{m.wType, m.nX, m.nY, APPEAR2_SPEED, APPEAR2_BATTLE_SPEED, 0};
    ICreature* pMonster = RemakeMonster(m.wID, info);
    if (!pMonster) {
        LOG_ASSERT(!"Not Found The Mob");
        return;
    }
    pMonster->Rotate(m.nFacing);
    pMonster->SetHP(static_cast<int>(m.dwHP), static_cast<int>(m.dwMaxHP));
}

void CGame::OnEntitySpeech() {
    EntitySpeechMsg m{};
    ReadEntitySpeech(m_Packet, m);
    if (!m_pWorld) return;
    for (const ValueTextPair& pair : m.aPair) {
        // Ids of 0 and below (as signed) name no entity: that balloon stays off.
        if (static_cast<int>(pair.dwValue) <= 0) continue;
        FuncEntity* pEntity = m_pWorld->FindFuncEntity(pair.dwValue);
        if (!pEntity) {
            // An entity missing ends the message: the pairs behind it are not shown either.
            LOG_ASSERT(!"Not Found The Entity");
            return;
        }
        pEntity->Say(pair.szText);
    }
}

void CGame::OnIgnored222() {
    Ignored222Msg m{};
    ReadIgnored222(m_Packet, m);
}
