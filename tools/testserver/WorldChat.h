// The world's chat: after the first CS_MAP_LOADED of an entry the welcome (SC_WELCOME), a notice line
// (SC_SYSTEM_MESSAGE), a line on a chat channel (SC_CHAT_TAB3) and, when another character is about,
// one greeting from the first of them (SC_CHAT): the same lines in the same order every time. Nothing
// goes out while the world is off. Tests queue further lines with TestServer::Queue and the writers here.
#pragma once
#include <cstdint>
#include <string>

#include "TestServer.h"

namespace testserver {

inline const std::string kNoticeLine = "The town gates close at midnight";
inline const std::string kChannelName = "Herald";
inline const std::string kChannelLine = "Traders gather in the square";
inline const std::string kGreeting = "Well met, traveller";

// The messages as the world writes them.
Fields ChatFields(uint32_t speaker, const std::string& text);
Fields WhisperFields(const std::string& sender, const std::string& text);
Fields SystemMessageFields(const std::string& text);
Fields ChannelFields(const std::string& name, const std::string& text);

// Adds the chat's map-loaded lines to the world.
void InstallChatReplies(TestServer& server);

}  // namespace testserver
