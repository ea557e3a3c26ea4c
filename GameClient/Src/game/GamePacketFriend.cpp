// The friend list and the friend window's other messages. The GUI holds the list: the client keeps none of
// its own, and a list message adds to what the GUI holds already.
#include "Common/Interface/UInterface.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesFriend.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

void CGame::OnFriendList() {
    const FriendListMsg m = ReadMessage(m_Packet, ReadFriendList);
    if (!g_pGUI) return;
    for (const FriendListName& name : m.vecEntries) g_pGUI->AddFriend(name.szName);
}

void CGame::OnFriendAdd() {
    FriendNameMsg m{};
    ReadFriendName(m_Packet, m);
    if (g_pGUI) g_pGUI->AddFriend(m.szName);
}

void CGame::OnFriendRemove() {
    FriendNameMsg m{};
    ReadFriendName(m_Packet, m);
    if (g_pGUI) g_pGUI->RemoveFriend(m.szName);
}

void CGame::OnFriendChat() {
    FriendChatMsg m{};
    ReadFriendChat(m_Packet, m);
    if (g_pGUI) g_pGUI->HandleMessage164(m.szFirst, m.szSecond);
}

void CGame::OnOp165() {
    Op165Msg m{};
    ReadOp165(m_Packet, m);
    // The text comes second in the message and goes last.
    if (g_pGUI) g_pGUI->HandleMessage165(m.wValue, m.dwValue, m.szText);
}
