// Shared pieces of the front-end tests: the test servers on a loopback address of their own (the client
// connects to the fixed ports 7999 and 8199, so each test takes a fresh address of 127.0.0.0/8 instead
// of a free port), a temporary current folder for "errlog.txt", and polling helpers.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "Conversation.h"
#include "TestServer.h"

namespace frontend {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A loopback address other than 127.0.0.1, different on every call.
inline std::string FreshLoopbackAddress() {
    static std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> octet(1, 254);
    return "127." + std::to_string(octet(random)) + "." + std::to_string(octet(random)) + "." +
           std::to_string(octet(random));
}

// Starts both test servers on the client's ports at a fresh loopback address; the address, or "" (after
// a test failure that names the ports) when no address tried had both ports free.
inline std::string StartOnClientPorts(testserver::TestServer& server, bool defaultReplies = true) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        testserver::TestServer::Options options;
        options.address = FreshLoopbackAddress();
        options.loginPort = testserver::kDefaultLoginPort;
        options.gamePort = testserver::kDefaultGamePort;
        options.defaultReplies = defaultReplies;
        if (server.Start(options)) return options.address;
    }
    ADD_FAILURE() << "the client's ports " << testserver::kDefaultLoginPort << " and " << testserver::kDefaultGamePort
                  << " are taken on every loopback address tried";
    return "";
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const fs::path& path, const std::string& content) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline fs::path MakeTempFolder(const char* prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    const char* made = mkdtemp(pattern.data());
    return made ? fs::path(made) : fs::path();
}

// Polls until the condition holds or the wait runs out.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds wait = 10s) {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

inline size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// The request's fields as the client wrote them.
inline std::string Bytes(const testserver::Request& request) {
    return std::string(request.fields.begin(), request.fields.end());
}

// A WORD count and the bytes, as a request string.
inline std::string WireString(const std::string& text) {
    std::string out;
    out += static_cast<char>(text.size() & 0xFF);
    out += static_cast<char>(text.size() >> 8);
    return out + text;
}

inline std::string WireDword(uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
                       static_cast<char>(v >> 24)};
}

// A female character whose every list field differs: levels 1 to 4, looks 11 to 17, value 2 of 5.
inline testserver::Character Cara() {
    testserver::Character c;
    c.name = "Cara";
    for (int i = 0; i < 4; ++i) c.levels[i] = static_cast<uint32_t>(i + 1);
    c.kind = 1;
    for (int i = 0; i < 7; ++i) c.looks[i] = static_cast<uint16_t>(11 + i);
    c.job = 5;
    return c;
}

}  // namespace frontend
