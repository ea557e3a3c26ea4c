// vd_testserver: the login and game test servers as a program that scripts drive.
//
//   vd_testserver [--login-port N] [--game-port N] [--script FILE] [--recv-buffer BYTES]
//
// Ports default to 7999 and 8199; 0 picks a free port. Prints "login port N" and "game port N"
// once listening, then one line per request received:
//   <server> request <connection> type=<t> size=<n> fields=<hex>
// and runs until SIGINT or SIGTERM.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "ServerScript.h"
#include "TestServer.h"

namespace {
std::atomic<bool> g_bQuit{false};
void OnSignal(int) { g_bQuit = true; }

int Usage() {
    std::fprintf(stderr, "usage: vd_testserver [--login-port N] [--game-port N] [--script FILE] [--recv-buffer BYTES]\n");
    return 2;
}

void PrintRequest(testserver::ServerKind kind, const testserver::Request& r) {
    std::printf("%s request %d type=%u size=%u fields=", testserver::ServerName(kind), r.connection, r.type, r.size);
    for (uint8_t b : r.fields) std::printf("%02x", b);
    std::printf("\n");
}
}  // namespace

int main(int argc, char** argv) {
    testserver::TestServer::Options options;
    options.loginPort = testserver::kDefaultLoginPort;
    options.gamePort = testserver::kDefaultGamePort;
    std::string scriptFile;
    for (int i = 1; i < argc; ++i) {
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (!std::strcmp(argv[i], "--login-port") && (v = value())) options.loginPort = std::atoi(v);
        else if (!std::strcmp(argv[i], "--game-port") && (v = value())) options.gamePort = std::atoi(v);
        else if (!std::strcmp(argv[i], "--script") && (v = value())) scriptFile = v;
        else if (!std::strcmp(argv[i], "--recv-buffer") && (v = value())) options.receiveBufferBytes = std::atoi(v);
        else return Usage();
    }

    testserver::TestServer server;
    if (!server.Start(options)) {
        std::fprintf(stderr, "vd_testserver: cannot listen on ports %d and %d\n", options.loginPort, options.gamePort);
        return 1;
    }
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
    std::fflush(stdout);
    while (!g_bQuit) {
        for (int k = 0; k < testserver::kServerKinds; ++k) {
            auto kind = static_cast<testserver::ServerKind>(k);
            testserver::Request request;
            if (server.WaitRequest(kind, &request, 50)) {
                PrintRequest(kind, request);
                for (const auto& more : server.TakeRequests(kind)) PrintRequest(kind, more);
                std::fflush(stdout);
            }
        }
    }
    server.Stop();
    return 0;
}
