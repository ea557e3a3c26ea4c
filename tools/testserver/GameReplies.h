// The game test server once a character is in the game: the game scene's requests are recorded; the
// world (World.h) answers the entry, the map-loaded request and the position reports, and its timer
// walks the other characters. Everything else is answered with nothing, so the session stays open until
// the client or the test closes it. Tests queue the in-game messages they need with TestServer::Queue.
#pragma once
#include "TestServer.h"

namespace testserver {

// Adds the game scene's requests to the reply table: the keep-alive, and the world's (World::Install).
void InstallGameReplies(TestServer& server);

}  // namespace testserver
