// The party: the answers to the party requests, the GUI's member list, the members marked in the world,
// and the party's events told to the own character's companion.
#include <iterator>
#include <string>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/Global.h"
#include "creatures/Creature.h"
#include "creatures/Helper.h"
#include "game/Game.h"
#include "net/MessagesParty.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

// The join results: the box text and the companion's event.
struct JoinResult {
    const char* szText;
    // NO_PARTY_EVENT for a result that gets the box and no word from the companion.
    int nEvent;
};

constexpr char BOX_PARTYCREATEOK[] = "PARTYCREATEOK";
constexpr char BOX_PARTYRESULT[] = "PARTYRESULT";
constexpr char PARTY_CREATED[] = "Party created";
constexpr char PARTY_DESTROYED[] = "Party destroyed";
constexpr char MEMBER_JOINED[] = "Player has joined the party";

// The companion's party events.
constexpr int PARTY_EVENT_CREATED = 0;
constexpr int PARTY_EVENT_JOINED = 1;
constexpr int PARTY_EVENT_FULL = 2;
constexpr int PARTY_EVENT_LEFT = 3;
constexpr int NO_PARTY_EVENT = -1;

// The result byte is the index, so the rows must stay in the order of its values. The companion's
// event numbers run separately: byte 1 shows "Party member out of limit" and sends event 2, byte 2
// sends event 1.
constexpr JoinResult JOIN_RESULTS[] = {
    {"Not the chief", NO_PARTY_EVENT},
    {"Party member out of limit", PARTY_EVENT_FULL},
    {"Join the party succesful", PARTY_EVENT_JOINED},
};

// Filters out NO_PARTY_EVENT here, so callers can pass a table row's event on unchecked and -1
// never reaches the companion.
void TellCompanion(int nEvent) {
    if (g_pHelper && nEvent != NO_PARTY_EVENT) g_pHelper->OnPartyEvent(nEvent);
}

void ShowBox(const char* szText, const char* szID, int nKind) {
    if (g_pGUI) g_pGUI->MessageBox(szText, szID, nKind);
}

}  // namespace

void CGame::OnPartyCreate() {
    ShowBox(PARTY_CREATED, BOX_PARTYCREATEOK, MSGBOX_OK);
    TellCompanion(PARTY_EVENT_CREATED);
}

void CGame::OnPartyDestroy() {
    if (g_pGUI) g_pGUI->ClearParty();
    ShowBox(PARTY_DESTROYED, BOX_PARTYCREATEOK, MSGBOX_OK);
}

void CGame::OnPartyJoinResult() {
    const BYTE btResult = ReadMessage(m_Packet, ReadByteMsg).btValue;
    // Checked before the table is indexed: a byte of 3 or more shows no box and sends no event.
    if (btResult >= std::size(JOIN_RESULTS)) return;
    ShowBox(JOIN_RESULTS[btResult].szText, BOX_PARTYRESULT, MSGBOX_OK);
    TellCompanion(JOIN_RESULTS[btResult].nEvent);
}

void CGame::OnPartyMemberJoin() {
    PartyMemberJoinMsg m{};
    ReadPartyMemberJoin(m_Packet, m);
    const DWORD* v = m.adwValue;
    // Listed before the lookup in the world, so a member out of view still gets a row in the GUI's
    // list.
    if (g_pGUI) g_pGUI->AddPartyMember(m.dwID, m.strName.c_str(), v[0], v[1], v[2], v[3]);
    // Only a member in view is marked and announced.
    ICreature* pMember = m_pWorld ? m_pWorld->FindCharacter(m.dwID) : nullptr;
    if (!pMember) return;
    pMember->SetPartyMember(1);
    // The joined string is a temporary that lives until the call returns; the pointer is good only
    // that long.
    ShowBox((m.strName + MEMBER_JOINED).c_str(), nullptr, MSGBOX_NONE);
}

void CGame::OnPartyMemberLeave() {
    const DWORD dwID = ReadMessage(m_Packet, ReadDwordMsg).dwValue;
    if (dwID == m_dwPlayer) {
        // The own character leaving ends the whole list.
        if (g_pGUI) g_pGUI->ClearParty();
        TellCompanion(PARTY_EVENT_LEFT);
    } else if (g_pGUI) {
        g_pGUI->RemovePartyMember(dwID);
    }
    // Runs after both branches, so the own character loses its mark too; a member out of view has
    // no creature to unmark.
    if (ICreature* pMember = m_pWorld ? m_pWorld->FindCharacter(dwID) : nullptr) pMember->SetPartyMember(0);
}

void CGame::OnPartyMemberStats() {
    PartyMemberStatsMsg m{};
    ReadPartyMemberStats(m_Packet, m);
    const DWORD* v = m.adwValue;
    // The five values go on in the order they were read, with no meaning given to them here;
    // without a GUI they are dropped.
    if (g_pGUI) g_pGUI->HandleMessage97(v[0], v[1], v[2], v[3], v[4]);
}

void CGame::OnPartyMemberStats2() {
    PartyMemberStats2Msg m{};
    ReadPartyMemberStats2(m_Packet, m);
    if (g_pGUI) g_pGUI->HandleMessage98(m.dwValue1, m.wValue, m.dwValue2, m.dwValue3);
}
