// vd_testserver: the login and game test servers as a program that scripts drive.
//
//   vd_testserver [--address A] [--login-port N] [--game-port N] [--script FILE] [--recv-buffer BYTES]
//                 [--no-world]
//
// The address defaults to 127.0.0.1, the ports to 7999 and 8199 (the client's); 0 picks a free port.
// Without a script the servers hold the default conversation: any account logs in, two characters
// are listed, creating, deleting and entering work, and an entered character walks (three cells a
// second) into the town of the build's installation, where three others walk about and three wolves
// wander at the town's southern edge and chase a character that comes near (World.h; the
// script's "world" lines change it, --no-world leaves the game without a world entry). Prints
// "login port N" and "game port N" once listening, then one line per request received:
//   <server> request <connection> type=<t> size=<n> fields=<hex>
// (a login request shows its account and only the length of its password) and runs until SIGINT or
// SIGTERM.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "Conversation.h"
#include "ServerScript.h"
#include "TestServer.h"
#include "World.h"

namespace {
std::atomic<bool> g_bQuit{false};
void OnSignal(int) { g_bQuit = true; }

int Usage() {
    std::fprintf(stderr,
                 "usage: vd_testserver [--address A] [--login-port N] [--game-port N] [--script FILE] "
                 "[--recv-buffer BYTES] [--no-world]\n");
    return 2;
}

void PrintRequest(testserver::ServerKind kind, const testserver::Request& r) {
    std::printf("%s request %d type=%u size=%u fields=", testserver::ServerName(kind), r.connection, r.type, r.size);
    size_t shown = r.fields.size();
    size_t password = 0;
    if (kind == testserver::LOGIN && r.type == CS_LOGIN && r.fields.size() >= 2) {
        // The password is not printed: the account string, then the password's length.
        shown = std::min<size_t>(r.fields.size(), 2 + (r.fields[0] | (r.fields[1] << 8)));
        testserver::FieldReader reader(r.fields);
        reader.String();
        password = reader.Word();
    }
    for (size_t i = 0; i < shown; ++i) std::printf("%02x", r.fields[i]);
    if (shown < r.fields.size()) std::printf(" password=(%zu bytes)", password);
    std::printf("\n");
}
}  // namespace

int main(int argc, char** argv) {
    testserver::TestServer::Options options;
    options.loginPort = testserver::kDefaultLoginPort;
    options.gamePort = testserver::kDefaultGamePort;
    std::string scriptFile;
    bool world = true;
    for (int i = 1; i < argc; ++i) {
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (!std::strcmp(argv[i], "--address") && (v = value())) options.address = v;
        else if (!std::strcmp(argv[i], "--login-port") && (v = value())) options.loginPort = std::atoi(v);
        else if (!std::strcmp(argv[i], "--game-port") && (v = value())) options.gamePort = std::atoi(v);
        else if (!std::strcmp(argv[i], "--script") && (v = value())) scriptFile = v;
        else if (!std::strcmp(argv[i], "--recv-buffer") && (v = value())) options.receiveBufferBytes = std::atoi(v);
        else if (!std::strcmp(argv[i], "--no-world")) world = false;
        else return Usage();
    }

    testserver::TestServer server;
    if (!server.Start(options)) {
        std::fprintf(stderr, "vd_testserver: cannot listen on %s ports %d and %d\n", options.address.c_str(),
                     options.loginPort, options.gamePort);
        return 1;
    }
    server.GetWorld().Change([world](testserver::WorldOptions& o) {
        o.enabled = world;
        o.monsters = 3;
    });
    server.GetConversation().SetOwnSpeed(testserver::kWalkingSpeed);
    if (!scriptFile.empty()) {
        std::ifstream in(scriptFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!in || !testserver::LoadScript(server, text.str(), &error)) {
            std::fprintf(stderr, "vd_testserver: %s: %s\n", scriptFile.c_str(), in ? error.c_str() : "cannot read");
            return 1;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("login port %d\ngame port %d\n", server.Port(testserver::LOGIN), server.Port(testserver::GAME));
    const testserver::WorldOptions w = server.GetWorld().Options();
    std::string why;
    if (!w.enabled)
        std::printf("world off\n");
    else if (!server.GetWorld().ZoneReady(&why))
        std::printf("world map %u at %d %d, no walkers (%s)\n", w.mapId, w.startX, w.startY, why.c_str());
    else
        std::printf("world map %u at %d %d, %d walkers, %d monsters\n", w.mapId, w.startX, w.startY, w.walkers,
                    w.monsters);
    std::fflush(stdout);
    while (!g_bQuit) {
        // Both servers' requests, printed in the order they arrived.
        std::vector<std::pair<testserver::ServerKind, testserver::Request>> arrived;
        for (int k = 0; k < testserver::kServerKinds; ++k) {
            auto kind = static_cast<testserver::ServerKind>(k);
            testserver::Request request;
            if (server.WaitRequest(kind, &request, 25)) arrived.emplace_back(kind, std::move(request));
            for (auto& more : server.TakeRequests(kind)) arrived.emplace_back(kind, std::move(more));
        }
        std::sort(arrived.begin(), arrived.end(),
                  [](const auto& a, const auto& b) { return a.second.sequence < b.second.sequence; });
        for (const auto& [kind, request] : arrived) PrintRequest(kind, request);
        std::fflush(stdout);
    }
    server.Stop();
    return 0;
}
