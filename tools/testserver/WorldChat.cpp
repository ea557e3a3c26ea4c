/*
 * Turns chat requests into replies drawn from the world's state: the field writers fix each
 * message's layout, SendFirst sends the opening lines, and Install registers a handler for each
 * request type. The handlers keep nothing between requests. They ask the world for the own id or
 * name each time, so a change to the own character shows in the next line.
 */
#include "WorldChat.h"

#include <utility>

#include "World.h"
#include "net/GameProtocol.h"

namespace testserver {

Fields ChatFields(uint32_t speaker, const std::string& text) { return Fields().Dword(speaker).String(text); }

Fields WhisperFields(const std::string& sender, const std::string& text) { return Fields().String(sender).String(text); }

Fields SystemMessageFields(const std::string& text) { return Fields().String(text); }

Fields ChannelFields(const std::string& name, const std::string& text) { return Fields().String(name).String(text); }

Fields ChatTab1Fields(const std::string& name, const std::string& text) { return Fields().String(name).String(text).Dword(0); }

void WorldChat::SendFirst(Session& session) {
    session.Send(SC_WELCOME);
    session.Send(SC_SYSTEM_MESSAGE, SystemMessageFields(kNoticeLine));
    session.Send(SC_CHAT_TAB3, ChannelFields(kChannelName, kChannelLine));
    // The walkers were shown just before: the first one about greets the newcomer.
    for (const Walker& w : m_world.Walkers())
        if (w.present) {
            // The greeting carries the id of the first present walker; one that is away is passed
            // over, and with none present no greeting goes out.
            session.Send(SC_CHAT, ChatFields(w.id, kGreeting));
            break;
        }
}

void WorldChat::Install(TestServer& server) {
    // The handlers run after Install has returned; capturing this reference binds them to the
    // World itself, which must outlive them.
    World& world = m_world;
    world.Answer(server, CS_CHAT, [&world](Session& session, const Request& request) {
        session.Send(SC_CHAT, ChatFields(world.Own().id, request.Reader().String()));
    });
    world.Answer(server, CS_CHAT_TAB1, [&world](Session& session, const Request& r) {
        session.Send(SC_CHAT_TAB1, ChatTab1Fields(world.Own().name, r.Reader().String()));
    });
    const std::pair<uint16_t, uint16_t> channels[] = {
        {CS_CHAT_TAB3, SC_CHAT_TAB3}, {CS_CHAT_TAB4, SC_CHAT_TAB4}, {CS_CHAT_TAB5, SC_CHAT_TAB5}};
    // Each handler copies its reply type, because the array is gone once Install returns.
    for (const auto& [request, message] : channels)
        world.Answer(server, request, [&world, message = message](Session& session, const Request& r) {
            session.Send(message, ChannelFields(world.Own().name, r.Reader().String()));
        });
    world.Answer(server, CS_WHISPER, [&world](Session& session, const Request& request) {
        // Both strings come from one reader, in wire order: the target, then the text.
        FieldReader r = request.Reader();
        const std::string target = r.String();
        const std::string text = r.String();
        const std::string own = world.Own().name;
        const bool delivered = world.HasCharacter(target);
        // A whisper to a walker gets just the result 1 and its text goes no further; one to
        // oneself gets the text first, then the 1.
        if (delivered && target == own) session.Send(SC_WHISPER, WhisperFields(own, text));
        session.Send(SC_WHISPER_RESULT, Fields().Byte(delivered ? 1 : 0));
    });
}

}  // namespace testserver
