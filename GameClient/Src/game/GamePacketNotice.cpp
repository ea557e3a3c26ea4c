// The chat of the channels, each on its own tab in its own colour, the system messages and three notices
// (the player's points, a disconnect notice and the welcome): each message is one chat line.
#include <cstdio>
#include <string>

#include "Common/Interface/UInterface.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesNotice.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

constexpr DWORD TAB0_COLOUR = 0;
constexpr DWORD TAB1_MODE1_COLOUR = 0xffff1414;
constexpr DWORD TAB1_COLOUR = 0xfff193ff;
constexpr DWORD TAB3_COLOUR = 0xff00fff0;
constexpr DWORD TAB4_COLOUR = 0xffff6000;
constexpr DWORD TAB5_COLOUR = 0xff1ac603;
constexpr DWORD TAB6_COLOUR = 0xffddfe6b;
constexpr DWORD CHAT244_COLOUR = 0xffff00ff;
constexpr DWORD SYSTEM_COLOUR = 0xff00ff00;
constexpr DWORD NOTICE_COLOUR = 0xffffff00;
constexpr DWORD TAB1_RED_MODE = 1;

// 您现在有%d点数 ("you now have %d points"), in code page 936 unlike the client's other texts.
constexpr char POINTS_FORMAT[] = "\xc4\xfa\xcf\xd6\xd4\xda\xd3\xd0%d\xb5\xe3\xca\xfd";
constexpr char DISCONNECT_TEXT[] = "Disconnect";
constexpr char WELCOME_TEXT[] = "Welcome to the world of new Vorlane";

void AddLine(std::string_view name, std::string_view text, DWORD colour, int tab) {
    if (g_pGUI) g_pGUI->AddChatLine(name, text, colour, 0, tab);
}

// The channel rows that check for the GUI first.
void AddChannelLine(Packet& packet, DWORD colour, int tab) {
    LOG_ASSERT(g_pGUI);
    ChannelChatMsg m{};
    ReadChannelChat(packet, m);
    AddLine(m.strName, m.strText, colour, tab);
}

}  // namespace

void CGame::OnChatTab0() { AddChannelLine(m_Packet, TAB0_COLOUR, 0); }

void CGame::OnChatTab1() {
    LOG_ASSERT(g_pGUI);
    ModeChatMsg m{};
    ReadModeChat(m_Packet, m);
    AddLine(m.strName, m.strText, m.dwMode == TAB1_RED_MODE ? TAB1_MODE1_COLOUR : TAB1_COLOUR, 1);
}

void CGame::OnChatTab3() { AddChannelLine(m_Packet, TAB3_COLOUR, 3); }

void CGame::OnChatTab4() { AddChannelLine(m_Packet, TAB4_COLOUR, 4); }

void CGame::OnChatTab6() { AddChannelLine(m_Packet, TAB6_COLOUR, 6); }

void CGame::OnSystemMessage() {
    SystemMessageMsg m{};
    ReadSystemMessage(m_Packet, m);
    AddLine("", m.szText, SYSTEM_COLOUR, 0);
}

void CGame::OnChatTab5() {
    ChannelChatMsg m{};
    ReadChannelChat(m_Packet, m);
    AddLine(m.strName, m.strText, TAB5_COLOUR, 5);
}

void CGame::OnChat244() {
    ChannelChatMsg m{};
    ReadChannelChat(m_Packet, m);
    AddLine(m.strName, m.strText, CHAT244_COLOUR, 0);
}

void CGame::OnPointsMessage() {
    PointsMsg m{};
    ReadPoints(m_Packet, m);
    char szText[64];
    std::snprintf(szText, sizeof szText, POINTS_FORMAT, static_cast<int>(m.dwPoints));
    AddLine("", szText, NOTICE_COLOUR, 0);
}

void CGame::OnDisconnectNotice() { AddLine("", DISCONNECT_TEXT, NOTICE_COLOUR, 0); }

void CGame::OnWelcome() {
    // Once per game scene; a restart makes a new scene that shows it again.
    if (m_bWelcomeShown) return;
    m_bWelcomeShown = 1;
    AddLine("", WELCOME_TEXT, NOTICE_COLOUR, 0);
}
