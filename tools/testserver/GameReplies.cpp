#include "GameReplies.h"

#include <chrono>

#include "Conversation.h"
#include "net/GameProtocol.h"
#include "World.h"
#include "WorldChat.h"
#include "WorldItems.h"
#include "WorldParty.h"
#include "WorldRequests.h"
#include "WorldSocial.h"
#include "WorldTrade.h"
#include "WorldTown.h"

namespace testserver {
namespace {
void Recorded(Session&, const Request&) {}
}  // namespace

void InstallGameReplies(TestServer& server) {
    World& world = server.GetWorld();
    // A server started again installs its replies again: the themes' first messages go out once.
    world.ClearMapLoadedListeners();
    server.GetConversation().SetOnEnter([&world](Session& session) { world.OnEnterGame(session); });
    server.SetReply(GAME, CS_KEEP_ALIVE, Recorded);
    server.SetReply(GAME, CS_MAP_LOADED, [&world](Session& session, const Request&) {
        world.OnMapLoaded(session, std::chrono::steady_clock::now());
    });
    server.SetReply(GAME, kMoveReport,
                    [&world](Session& session, const Request& request) { world.OnMoveReport(session, request); });
    server.SetTimer(GAME, [&world](Session* open) { return world.Tick(open, std::chrono::steady_clock::now()); });
    // Each theme of the world answers its own requests (a file a theme).
    InstallWorldRequests(server);
    InstallPartyReplies(server);
    InstallFightReplies(server);
    InstallSocialReplies(server);
    InstallItemReplies(server);
    InstallChatReplies(server);
    InstallTradeReplies(server);
    InstallTownReplies(server);
}

}  // namespace testserver
