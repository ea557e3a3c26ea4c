/*
 * Fills the game server's reply table: the keep-alive sends nothing back, and the world installs
 * its own replies.
 */
#include "GameReplies.h"

#include "World.h"
#include "net/GameProtocol.h"

namespace testserver {
namespace {
void Recorded(Session&, const Request&) {}
}  // namespace

void InstallGameReplies(TestServer& server) {
    server.SetReply(GAME, CS_KEEP_ALIVE, Recorded);
    server.GetWorld().Install(server);
}

}  // namespace testserver
