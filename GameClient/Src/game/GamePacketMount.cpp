// How a character moves and is seen: getting on a mount or off it with its move speed, and the own
// character turned into a see-through ghost after its death and back.
#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesMount.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr DWORD GHOST_MS = 30000;

constexpr WORD MOUNT_NONE = 0;  // the mount kind that gets off

}  // namespace

void CGame::OnMount() {
    MountMsg m{};
    ReadMount(m_Packet, m);
    ICreature* pPlayer = m_pWorld ? m_pWorld->FindCharacter(m.dwID) : nullptr;
    if (!pPlayer) {
        LOG_ASSERT(pPlayer);
        return;
    }
    pPlayer->SetSpeed(m.btSpeed);
    if (m.wKind != MOUNT_NONE) {
        InfoVehicle info{};
        info.wType = m.wKind;
        info.nRiderKind = pPlayer->GetBodyType();
        pPlayer->Mount(&info);
    } else {
        pPlayer->Dismount();
    }
    // Whoever gets on or off, the enchanting stops.
    if (g_pGUI) g_pGUI->ShowDialog(GameScene::DLG_ENCHANT, 0, 0);
    if (m.dwID != m_dwPlayer) return;
    // The next world entry makes the own character as it rides now.
    g_wMyVehicle = m.wKind;
    g_btMySpeed = m.btSpeed;
}

void CGame::OnGhost() {
    const BYTE btGhost = ReadMessage(m_Packet, ReadByteMsg).btValue;
    if (!m_pPlayer) {
        LOG_ASSERT_MSG(GameScene::NO_ONE);
        return;
    }
    if (btGhost) {
        m_pPlayer->SetTransparent(1);
        if (g_pGUI) g_pGUI->StartTimer(GameScene::TIMER_GHOST, GHOST_MS);
    } else {
        m_pPlayer->SetTransparent(0);
        if (g_pGUI) g_pGUI->SetPlayerAlive(1);
    }
}
