// The friend list and the friend window's messages.
#pragma once
#include <vector>

#include "net/Messages.h"

// The room the server's strings are given.
constexpr size_t LIST_NAME_ROOM = 256;

// Room for 127 bytes and the terminator, half of what a name in the friend list gets.
constexpr size_t NAME_ROOM = 128;

constexpr size_t FRIEND_CHAT_FIRST_ROOM = 128;

// Holds up to 1023 bytes of text; what is longer is cut.
constexpr size_t FRIEND_CHAT_SECOND_ROOM = 1024;

constexpr size_t OP165_TEXT_ROOM = 256;

// The array lies inside the entry, so a full list of 255 names takes 65280 bytes.
struct FriendListName {
    char szName[LIST_NAME_ROOM];
};
void ReadFriendListName(Packet& packet, FriendListName& m);

struct FriendNameMsg {
    char szName[NAME_ROOM];
};
void ReadFriendName(Packet& packet, FriendNameMsg& m);

// The two strings differ in room, so their order matters when reading.
struct FriendChatMsg {
    char szFirst[FRIEND_CHAT_FIRST_ROOM];
    char szSecond[FRIEND_CHAT_SECOND_ROOM];
};
void ReadFriendChat(Packet& packet, FriendChatMsg& m);

struct Op165Msg {
    WORD wValue;
    char szText[OP165_TEXT_ROOM];
    DWORD dwValue;
};
void ReadOp165(Packet& packet, Op165Msg& m);

// SC_FRIEND_LIST.
using FriendListMsg = ListMsg<FriendListName>;
void ReadFriendList(Packet& packet, FriendListMsg& m);
