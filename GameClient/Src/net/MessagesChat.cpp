/*
 * Unpacks chat into std::string records; nearby chat names its speaker by id, a whisper by name.
 */
#include "net/MessagesChat.h"

#include "net/Packet.h"

void ReadChat(Packet& packet, ChatMsg& m) { packet.ReadDword(m.dwID).ReadString(m.strText); }

void ReadWhisper(Packet& packet, WhisperMsg& m) { packet.ReadString(m.strSender).ReadString(m.strText); }

void ReadWhisperResult(Packet& packet, WhisperResultMsg& m) { packet.ReadByte(m.btResult); }
