#include "WorldChat.h"

#include <vector>

#include "World.h"
#include "net/GameProtocol.h"

namespace testserver {

Fields ChatFields(uint32_t speaker, const std::string& text) { return Fields().Dword(speaker).String(text); }

Fields WhisperFields(const std::string& sender, const std::string& text) { return Fields().String(sender).String(text); }

Fields SystemMessageFields(const std::string& text) { return Fields().String(text); }

Fields ChannelFields(const std::string& name, const std::string& text) { return Fields().String(name).String(text); }

void InstallChatReplies(TestServer& server) {
    World& world = server.GetWorld();
    world.AddMapLoadedListener([&world](Session& session) {
        if (!world.Options().enabled) return;
        session.Send(SC_WELCOME);
        session.Send(SC_SYSTEM_MESSAGE, SystemMessageFields(kNoticeLine));
        session.Send(SC_CHAT_TAB3, ChannelFields(kChannelName, kChannelLine));
        // The walkers were shown just before: the first one about greets the newcomer.
        for (const Walker& w : world.Walkers())
            if (w.present) {
                session.Send(SC_CHAT, ChatFields(w.id, kGreeting));
                break;
            }
    });
}

}  // namespace testserver
