// Answers of the update server through the launcher's HTTP client: a server on 127.0.0.1, run by the
// fuzzer itself, takes one request and answers with the input (status line, headers, body, as they
// come), then closes. Every wait is bounded, so a run ends however the answer is malformed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "Platform/Http.h"
#include "Platform/Socket.h"
#include "fuzz/FuzzFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWaitMs = 2000;
constexpr size_t kRequestRoom = 16384;
constexpr char kDownload[] = "patch1.txt.part";

Platform::SocketHandle s_listener = Platform::kNoSocket;
int s_port = 0;

int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until the socket can be read (or written); false at the deadline.
bool Ready(Platform::SocketHandle socket, bool write, Clock::time_point deadline) {
    Platform::SocketPoll poll;
    poll.socket = socket;
    poll.wantRead = !write;
    poll.wantWrite = write;
    return Platform::PollSockets(&poll, 1, MsLeft(deadline)) > 0;
}

// One connection: the request up to its blank line, then the answer, then the close.
void Serve(const std::string& answer) {
    const Platform::SocketHandle socket = Platform::AcceptSocket(s_listener, kWaitMs);
    if (socket == Platform::kNoSocket) return;
    Platform::SetSocketNonBlocking(socket);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kRequestRoom && Ready(socket, false, deadline)) {
        const int n = Platform::ReceiveSocket(socket, buffer, sizeof buffer);
        if (n == 0 || n == Platform::kSocketError) break;
        if (n > 0) request.append(buffer, static_cast<size_t>(n));
    }
    size_t sent = 0;
    while (sent < answer.size() && Ready(socket, true, deadline)) {
        const int n = Platform::SendSocket(socket, answer.data() + sent, static_cast<int>(answer.size() - sent));
        if (n == Platform::kSocketError) break;
        if (n > 0) sent += static_cast<size_t>(n);
    }
    Platform::CloseSocket(socket);
}

std::string ReadFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The client must talk to the fuzzer's own server and nothing else.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    setenv("no_proxy", "*", 1);
    FuzzFolder::Enter(argc, argv, "vd-fuzz-http");
    s_listener = Platform::ListenTcp("127.0.0.1", 0, &s_port);
    if (s_listener == Platform::kNoSocket) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    std::thread server(Serve, answer);
    Platform::HttpOptions options;
    options.connectTimeoutMs = kWaitMs;
    options.stallTimeoutMs = kWaitMs;
    std::string body;
    auto onBlock = [&](const void* block, size_t n, int64_t received) {
        body.append(static_cast<const char*>(block), n);
        return received == static_cast<int64_t>(body.size());
    };
    Platform::HttpResult result;
    const std::string url = "http://127.0.0.1:" + std::to_string(s_port) + "/update/patch1.txt";
    const bool ok = Platform::HttpDownload(url, kDownload, onBlock, &result, options);
    server.join();
    // Nothing but what the answer carried comes through, and the blocks are what the file holds.
    if (result.bytes != static_cast<int64_t>(body.size()) || body.size() > size || result.canceled) __builtin_trap();
    if (ok) {
        if (result.status < 200 || result.status > 299 || result.partial || !result.error.empty()) __builtin_trap();
        if (ReadFile(kDownload) != body) __builtin_trap();
        if (result.announced >= 0 && result.announced != result.bytes) __builtin_trap();
    } else if (result.error.empty() || std::filesystem::exists(kDownload)) {
        __builtin_trap();
    }
    std::filesystem::remove(kDownload);
    return 0;
}
