// The party board's list, an invitation into another player's party, and one character hitting another.
#include <string>
#include <string_view>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesPartyBoard.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr char DLG_PARTYBOARD[] = "DLG_PARTYBOARD";
constexpr char BOX_PARTYINVIT[] = "PARTYINVIT";
constexpr char INVITE_QUESTION[] = "You are invited to join the party \n Agree?";
// 없는 파티장이다: the inviter is not in view.
constexpr char NO_SUCH_CHIEF[] = "\xbe\xf8\xb4\xc2 \xc6\xc4\xc6\xbc\xc0\xe5\xc0\xcc\xb4\xd9";
constexpr size_t INVITER_NAME_ROOM = PARTY_TEXT_SIZE - 1 - (sizeof INVITE_QUESTION - 1);

// The name, cut on a character boundary where it would crowd out the question, then the question.
std::string InvitationText(const char* szName) {
    const std::string_view name = szName ? szName : "";
    return std::string(name.substr(0, ErrLog::Cp949Prefix(name, INVITER_NAME_ROOM))) + INVITE_QUESTION;
}

}  // namespace

void CGame::OnPartyBoard() {
    const PartyBoardMsg m = ReadMessage(m_Packet, ReadPartyBoard);
    if (!g_pGUI) return;
    g_pGUI->ShowDialog(DLG_PARTYBOARD, 1, 0);
    for (const PartyBoardEntry& entry : m.vecEntries) {
        const DWORD* v = entry.adwValue;
        g_pGUI->AddPartyBoardEntry(entry.szTitle, v[0], v[1], v[2], v[3], v[4]);
    }
}

void CGame::OnCharacterHitCharacter() {
    CharacterHitMsg m{};
    ReadCharacterHit(m_Packet, m);
    if (!m_pWorld) return;
    ICreature* pAttacker = m_pWorld->FindCharacter(m.dwAttackerID);
    ICreature* pTarget = m_pWorld->FindCharacter(m.dwTargetID);
    if (!pAttacker || !pTarget || pAttacker->GetState() == CREATURE_DEAD) return;

    const Vector3 direction = FacingOf(pAttacker, pTarget);
    pAttacker->SetDirection(&direction);
    if (g_pGUI) g_pGUI->SetDirection(direction.x, direction.y);
    // Shown when the attacker's blow lands.
    pTarget->SetDamage(m.wDamage, m.btHitFlag);
    pAttacker->AddTarget(pTarget);
    pTarget->AddAttacker(pAttacker);
}

void CGame::OnPartyInvite() {
    const DWORD dwInviterID = ReadMessage(m_Packet, ReadDwordMsg).dwValue;
    // Kept at once: a Yes on a box still open answers the latest inviter.
    m_dwInviterID = dwInviterID;
    ICreature* pInviter = m_pWorld ? m_pWorld->FindCharacter(dwInviterID) : nullptr;
    if (!pInviter) {
        LOG_ASSERT_MSG(NO_SUCH_CHIEF);
        return;
    }
    if (g_pGUI) g_pGUI->MessageBox(InvitationText(pInviter->GetName()).c_str(), BOX_PARTYINVIT, MSGBOX_YESNO);
}
