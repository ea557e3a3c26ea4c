// The game test server once a character is in the game: the game scene's own requests are recorded and
// answered with nothing, so the session stays open until the client or the test closes it. Tests queue
// the in-game messages they need with TestServer::Queue.
#pragma once
#include "TestServer.h"

namespace testserver {

// Adds the game scene's requests to the reply table (keep-alive, map loaded).
void InstallGameReplies(TestServer& server);

}  // namespace testserver
