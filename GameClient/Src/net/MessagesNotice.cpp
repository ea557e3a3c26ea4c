/*
 * Unpacks channel chat, system messages and points.
 */
#include "net/MessagesNotice.h"

#include "net/Packet.h"

void ReadChannelChat(Packet& packet, ChannelChatMsg& m) { packet.ReadString(m.strName).ReadString(m.strText); }

void ReadModeChat(Packet& packet, ModeChatMsg& m) {
    packet.ReadString(m.strName).ReadString(m.strText).ReadDword(m.dwMode);
}

// The text goes into a fixed array, so it is cut after 1023 bytes.
void ReadSystemMessage(Packet& packet, SystemMessageMsg& m) { packet.ReadString(m.szText); }

void ReadPoints(Packet& packet, PointsMsg& m) { packet.ReadDword(m.dwPoints); }
