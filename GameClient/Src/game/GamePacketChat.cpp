// The general chat of nearby characters (a line and a balloon over the speaker), whispers from others and
// the answer to the player's own whisper, all on the first chat tab.
#include <string>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesChat.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr int CHAT_TAB = 0;
constexpr DWORD CHAT_COLOUR = 0xffe0e0e0;
constexpr DWORD NOTICE_COLOUR = 0xff00c0ff;
constexpr DWORD BLANK_SENDER_COLOUR = 0xff00ff00;
constexpr DWORD WHISPER_COLOUR = 0xffffa60c;
constexpr DWORD WHISPER_FAIL_COLOUR = 0xffcf1818;

// 공지: the server's notices come as whispers from this sender.
constexpr char NOTICE_SENDER[] = "\xb0\xf8\xc1\xf6";
// A sender of one blank: the server's other announcements.
constexpr char BLANK_SENDER[] = " ";
constexpr char WHISPER_FAIL[] = "Whisper fail";

void AddLine(std::string_view name, std::string_view text, DWORD colour) {
    if (g_pGUI) g_pGUI->AddChatLine(name, text, colour, 0, CHAT_TAB);
}

}  // namespace

void CGame::OnChat() {
    LOG_ASSERT(g_pGUI);
    ChatMsg m{};
    ReadChat(m_Packet, m);
    ICreature* pCharacter = m_pWorld ? m_pWorld->FindCharacter(m.dwID) : nullptr;
    if (!pCharacter) {
        LOG_ASSERT(pCharacter);
        return;
    }
    const char* szName = pCharacter->GetName();
    AddLine(szName ? szName : "", m.strText, CHAT_COLOUR);
    pCharacter->SetChatText(m.strText.c_str());
}

void CGame::OnWhisper() {
    LOG_ASSERT(g_pGUI);
    WhisperMsg m{};
    ReadWhisper(m_Packet, m);
    if (!g_pGUI) return;
    DWORD dwColour = WHISPER_COLOUR;
    if (m.strSender == NOTICE_SENDER) {
        dwColour = NOTICE_COLOUR;
    } else if (m.strSender == BLANK_SENDER) {
        dwColour = BLANK_SENDER_COLOUR;
    } else {
        // Only a person can be answered.
        g_pGUI->SetWhisperSender(m.strSender.c_str());
    }
    AddLine(m.strSender, m.strText, dwColour);
}

void CGame::OnWhisperResult() {
    LOG_ASSERT(g_pGUI);
    WhisperResultMsg m{};
    ReadWhisperResult(m_Packet, m);
    if (!g_pGUI) return;
    if (m.btResult == 0) {
        AddLine("", WHISPER_FAIL, WHISPER_FAIL_COLOUR);
        return;
    }
    if (!m_pPlayer) {
        LOG_ASSERT(m_pPlayer);
        return;
    }
    // The echo of the player's own whisper: the line the chat input still holds.
    const char* szName = m_pPlayer->GetName();
    const char* szText = g_pGUI->GetChatText();
    AddLine(szName ? szName : "", szText ? szText : "", WHISPER_COLOUR);
}
