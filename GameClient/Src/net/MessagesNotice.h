// The chat channels, system messages and points.
#pragma once
#include <string>

#include "net/Messages.h"

// A channel line: the sender and the text, in message order.
struct ChannelChatMsg {
    std::string strName;
    std::string strText;
};
void ReadChannelChat(Packet& packet, ChannelChatMsg& m);

// SC_CHAT_TAB1 also says how the line is coloured.
struct ModeChatMsg {
    std::string strName;
    std::string strText;
    DWORD dwMode;
};
void ReadModeChat(Packet& packet, ModeChatMsg& m);

constexpr size_t SYSTEM_TEXT_SIZE = 1024;

struct SystemMessageMsg {
    char szText[SYSTEM_TEXT_SIZE];
};
void ReadSystemMessage(Packet& packet, SystemMessageMsg& m);

struct PointsMsg {
    DWORD dwPoints;
};
void ReadPoints(Packet& packet, PointsMsg& m);
