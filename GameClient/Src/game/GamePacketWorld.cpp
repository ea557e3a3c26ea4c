// Entering the world: the zone loaded, the own character placed and the server told; and the messages
// the game keeps without effect.
#include "Common/Interface/UInterface.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "creatures/Character.h"
#include "game/Game.h"
#include "net/Client.h"
#include "net/MessagesWorld.h"
#include "net/Requests.h"
#include "base/SharedTexts.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr BYTE FIRST_INDOOR_KIND = 2;
constexpr BYTE MAP_KIND_WITH_MINIMAP = 0;

// Indoor Map Load 실패
constexpr char INDOOR_LOAD_FAILED[] = "Indoor Map Load \xbd\xc7\xc6\xd0";
// 삭제처리
constexpr char WITHDRAWN[] = "\xbb\xe8\xc1\xa6\xc3\xb3\xb8\xae";

void CloseConnection() {
    if (g_pClient) g_pClient->Close();
}

}  // namespace

void CGame::OnEnterWorld() {
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(g_pClient);
    EnterWorldMsg m{};
    ReadEnterWorld(m_Packet, m);
    // The own character dresses by the zone's castle war.
    g_bWarCastle = m.btWarCastle;
    g_dwWarGuild2 = m.dwWarGuild2;
    g_dwWarGuild1 = m.dwWarGuild1;

    m_bMapLoaded = 0;
    m_pPlayer = nullptr;
    m_btMapKind = m.btMapKind;
    ClearPicks();
    if (!m_pWorld || !m_pCamera) return;
    m_pWorld->SetMapId(m.wMapID);

    m_bPrevIndoor = m_bIndoor;
    if (m.btMapKind < FIRST_INDOOR_KIND) {
        m_bIndoor = 0;
        if (!LoadOutdoorMap(m.wMapID)) {
            LOG_ASSERT_MSG(MAP_LOAD_FAILED);
            CloseConnection();
            return;
        }
    } else {
        // The entry goes on; the closed connection drops its answer.
        if (!LoadIndoorMap(m.wMapID)) {
            LOG_ASSERT_MSG(INDOOR_LOAD_FAILED);
            CloseConnection();
        }
        m_bIndoor = 1;
    }
    if (g_pGUI) g_pGUI->SetMiniMap(m_btMapKind == MAP_KIND_WITH_MINIMAP && !m_bIndoor ? m.wMapID : 0);

    CreatePlayer(m.nX, m.nY, m.btLayer);
    m_bMapLoaded = 1;
    g_btTargetType = 0;
    g_dwTargetID = 0;
    SendMapLoaded();
}

void CGame::OnObsolete55() { LOG_ASSERT_MSG(WITHDRAWN); }

void CGame::OnAlreadyConnected() {
    if (g_pGUI) g_pGUI->MessageBox(SharedTexts::ALREADY_CONNECTED, SharedTexts::BOX_ALREADY_CONNECTED, MSGBOX_OK);
}

void CGame::OnObsolete62() { LOG_ASSERT_MSG(WITHDRAWN); }

// Nothing reads the skipped fields; the packet's bounded reads keep the skip inside the message.
void CGame::OnIgnored70() {
    ReadMessage(m_Packet, ReadByteMsg);
}

void CGame::OnIgnored118() {
    ReadMessage(m_Packet, ReadIgnored118);
}
