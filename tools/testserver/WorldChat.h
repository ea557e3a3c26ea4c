// The world's chat. After the first CS_MAP_LOADED of an entry: the welcome (SC_WELCOME), a notice line
// (SC_SYSTEM_MESSAGE), a line on a chat channel (SC_CHAT_TAB3) and, when another character is about,
// one greeting from the first of them (SC_CHAT): the same lines in the same order every time.
// Its answers, under the own character's id and name:
// - chat on a channel comes back to the speaker on its channel: CS_CHAT as SC_CHAT {D own id; S text},
//   CS_CHAT_TAB1 as SC_CHAT_TAB1 {S own name; S text; D 0}, CS_CHAT_TAB3, _TAB4 and _TAB5 as SC_CHAT_TAB3,
//   _TAB4 and _TAB5 {S own name; S text};
// - a whisper is answered with SC_WHISPER_RESULT {B 1} when a character of that name is in the world
//   (a walker there now, or the own one, who also hears it as SC_WHISPER {S own name; S text}), else {B 0}.
// Nothing goes out while the world is off. Tests queue further lines with TestServer::Queue and the
// writers here.
#pragma once
#include <cstdint>
#include <string>

#include "TestServer.h"

namespace testserver {

class World;

inline const std::string kNoticeLine = "The town gates close at midnight";
inline const std::string kChannelName = "Herald";
inline const std::string kChannelLine = "Traders gather in the square";
inline const std::string kGreeting = "Well met, traveller";

// The messages as the world writes them.
Fields ChatFields(uint32_t speaker, const std::string& text);
Fields WhisperFields(const std::string& sender, const std::string& text);
Fields SystemMessageFields(const std::string& text);
Fields ChannelFields(const std::string& name, const std::string& text);
// SC_CHAT_TAB1: the channel's line and its mode 0 (the usual colour).
Fields ChatTab1Fields(const std::string& name, const std::string& text);

class WorldChat {
public:
    explicit WorldChat(World& world) : m_world(world) {}
    void SendFirst(Session& session);
    void Install(TestServer& server);

private:
    World& m_world;
};

}  // namespace testserver
