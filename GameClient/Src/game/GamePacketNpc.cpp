// The world clock, the NPC list window and the NPCs' function links, the id states the GUI asks about,
// and values that only the GUI or the World interpret: each handed on unchanged.
#include <map>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesNpc.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr BYTE MAP_KIND_WITH_CLOCK = 0;

ICreature* FindNpc(World& world, DWORD dwID) {
    for (int i = 0; ICreature* pNpc = world.GetNpc(i); ++i)
        if (pNpc->GetId() == dwID) return pNpc;
    return nullptr;
}

}  // namespace

void CGame::OnOp64() {
    ClockMsg m{};
    ReadClock(m_Packet, m);
    // Indoor zones and the other outdoor kinds keep their own light.
    if (!m_pWorld || m_bIndoor || m_btMapKind != MAP_KIND_WITH_CLOCK) return;
    m_pWorld->SetClock(m.btFirst, m.btSecond, m.dwValue);
}

void CGame::OnMyInfo1() {
    const DwordMsg m = ReadMessage(m_Packet, ReadDwordMsg);
    LOG_ASSERT(g_pGUI);
    if (g_pGUI) g_pGUI->SetInfo1(m.dwValue);
}

void CGame::OnNpcList() {
    LOG_ASSERT(g_pGUI);
    const NpcListMsg m = ReadMessage(m_Packet, ReadNpcList);
    if (!g_pGUI) return;
    for (const NpcListEntry& entry : m.vecEntries)
        g_pGUI->AddNpcListItem(entry.dwValue, entry.btValue1, entry.btValue2, entry.btValue3);
    g_pGUI->ShowNpcList(1);
}

void CGame::OnOp102() {
    DwordByteMsg m{};
    ReadDwordByte(m_Packet, m);
    if (m_pWorld) m_pWorld->SetValue(m.btValue, m.dwValue);
}

void CGame::OnOp108() {
    const Op108Msg m = ReadMessage(m_Packet, ReadOp108);
    if (g_pGUI) g_pGUI->HandleMessage108(m.wValue, m.dwValue);
}

void CGame::OnOp109() {
    const WordMsg m = ReadMessage(m_Packet, ReadWordMsg);
    if (g_pGUI) g_pGUI->HandleMessage109(m.wValue);
}

void CGame::OnOp115() {
    DwordByteMsg m{};
    ReadDwordByte(m_Packet, m);
    if (g_pGUI) g_pGUI->HandleMessage115(m.dwValue, m.btValue);
}

void CGame::OnIdStateList() {
    const IdStateListMsg m = ReadMessage(m_Packet, ReadIdStateList);
    for (const IdStateEntry& entry : m.vecEntries) {
        // The first state of an id stays for the whole run; the GUI hears every one.
        g_mapIDState.emplace(entry.wID, entry.btState);
        if (g_pGUI) g_pGUI->SetIDState(entry.wID, entry.btState);
    }
}

void CGame::OnNpcLink() {
    VisitNpcLink(m_Packet, [this](const NpcLinkEntry& entry) {
        ICreature* pNpc = m_pWorld ? FindNpc(*m_pWorld, entry.dwNpcID) : nullptr;
        WriteErrLog("NPC Link %d, %d, %d", static_cast<int>(entry.dwNpcID), entry.wLink1, entry.btLinkByte);
        if (pNpc)
            pNpc->SetNpcLink(entry.wLink1, entry.wLink2, entry.btLinkByte, entry.btFunction);
        else
            WriteErrLog("Link Failed");
    });
    AddNpcMapMarkers();
}

void CGame::OnOp262() {
    DwordByteMsg m{};
    ReadDwordByte(m_Packet, m);
    if (g_pGUI) g_pGUI->HandleMessage115(m.dwValue, m.btValue);
}

void CGame::OnMyInfo2() {
    const DwordMsg m = ReadMessage(m_Packet, ReadDwordMsg);
    LOG_ASSERT(g_pGUI);
    if (g_pGUI) g_pGUI->SetInfo2(m.dwValue);
}
