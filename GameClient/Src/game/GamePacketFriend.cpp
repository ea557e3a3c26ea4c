// The friend list and the friend window's other messages. The GUI holds the list: the client keeps none of
// its own, and a list message adds to what the GUI holds already.
#include "Common/Interface/UInterface.h"
#include "app/Global.h"
#include "game/Game.h"
#include "net/Packet.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

// The room the server's strings are given.
constexpr size_t LIST_NAME_ROOM = 256;
constexpr size_t NAME_ROOM = 128;
constexpr size_t FRIEND_CHAT_FIRST_ROOM = 128;
constexpr size_t FRIEND_CHAT_SECOND_ROOM = 1024;
constexpr size_t OP165_TEXT_ROOM = 256;

struct FriendListName {
    char szName[LIST_NAME_ROOM];
};
struct FriendNameMsg {
    char szName[NAME_ROOM];
};
struct FriendChatMsg {
    char szFirst[FRIEND_CHAT_FIRST_ROOM];
    char szSecond[FRIEND_CHAT_SECOND_ROOM];
};
struct Op165Msg {
    WORD wValue;
    char szText[OP165_TEXT_ROOM];
    DWORD dwValue;
};

void ReadFriendListName(Packet& packet, FriendListName& m) { packet.ReadString(m.szName); }
void ReadFriendName(Packet& packet, FriendNameMsg& m) { packet.ReadString(m.szName); }
void ReadFriendChat(Packet& packet, FriendChatMsg& m) { packet.ReadString(m.szFirst).ReadString(m.szSecond); }
void ReadOp165(Packet& packet, Op165Msg& m) { packet.ReadWord(m.wValue).ReadString(m.szText).ReadDword(m.dwValue); }

}  // namespace

void CGame::OnFriendList() {
    BYTE btCount = 0;
    m_Packet.ReadByte(btCount);
    m_Packet.ReadList<FriendListName>(btCount, "Friend list", ReadFriendListName, [](const FriendListName& m) {
        if (g_pGUI) g_pGUI->AddFriend(m.szName);
    });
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
