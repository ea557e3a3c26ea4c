// Nearby chat, whispers and the answer to the own whisper.
#pragma once
#include <string>

#include "net/Messages.h"

struct ChatMsg {
    DWORD dwID;
    std::string strText;
};
void ReadChat(Packet& packet, ChatMsg& m);

struct WhisperMsg {
    std::string strSender;
    std::string strText;
};
void ReadWhisper(Packet& packet, WhisperMsg& m);

struct WhisperResultMsg {
    BYTE btResult;
};
void ReadWhisperResult(Packet& packet, WhisperResultMsg& m);
