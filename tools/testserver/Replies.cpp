// The built-in replies of the test servers, one entry per request type. Tests replace or add
// entries with TestServer::SetReply.
#include "GameClient/Src/Protocol.h"
#include "TestServer.h"

namespace testserver {
namespace {

struct DefaultReply {
    ServerKind kind;
    uint16_t requestType;
    void (*reply)(Session& session, const Request& request);
};

// The keep-alive is only recorded.
void NoReply(Session&, const Request&) {}

const DefaultReply kDefaultReplies[] = {
    {LOGIN, CS_KEEP_ALIVE, NoReply},
    {GAME, CS_KEEP_ALIVE, NoReply},
};

}  // namespace

void InstallDefaultReplies(TestServer& server) {
    for (const DefaultReply& entry : kDefaultReplies) server.SetReply(entry.kind, entry.requestType, entry.reply);
}

}  // namespace testserver
