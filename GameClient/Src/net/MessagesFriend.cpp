/*
 * Unpacks the friend messages into records with fixed character arrays; the list reuses the
 * one-name reader for its entries.
 */
#include "net/MessagesFriend.h"

#include "net/MessageList.h"
#include "net/Packet.h"

void ReadFriendListName(Packet& packet, FriendListName& m) { packet.ReadString(m.szName); }

void ReadFriendName(Packet& packet, FriendNameMsg& m) { packet.ReadString(m.szName); }

void ReadFriendChat(Packet& packet, FriendChatMsg& m) { packet.ReadString(m.szFirst).ReadString(m.szSecond); }

void ReadOp165(Packet& packet, Op165Msg& m) { packet.ReadWord(m.wValue).ReadString(m.szText).ReadDword(m.dwValue); }

// The count is a byte, so a list names at most 255 friends.
void ReadFriendList(Packet& packet, FriendListMsg& m) {
    ReadCountedList<BYTE>(packet, "Friend list", ReadFriendListName, m.vecEntries);
}
