#include "GameReplies.h"

#include "net/GameProtocol.h"

namespace testserver {
namespace {
void Recorded(Session&, const Request&) {}
}  // namespace

void InstallGameReplies(TestServer& server) {
    server.SetReply(GAME, CS_KEEP_ALIVE, Recorded);
    server.SetReply(GAME, CS_MAP_LOADED, Recorded);
}

}  // namespace testserver
