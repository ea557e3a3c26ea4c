// HTTP downloads (http and https, certificates checked; redirects are not followed).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Platform {

inline constexpr long kHttpConnectTimeoutMs = 20000;
inline constexpr long kHttpStallTimeoutMs = 60000;
// Slower than this over a whole stall time-out is a server that keeps the connection without serving.
inline constexpr long kHttpLowSpeedBytesPerSecond = 1024;

struct HttpOptions {
    long connectTimeoutMs = kHttpConnectTimeoutMs;
    // The transfer fails when no byte arrives for this long, or fewer than kHttpLowSpeedBytesPerSecond
    // on average over this long (rounded up to whole seconds).
    long stallTimeoutMs = kHttpStallTimeoutMs;
    // The most body bytes written: the bytes up to it are written and handed on, then the transfer fails
    // as too large. A server that announces a longer body, or a length no number holds, is refused
    // before any body byte. -1: no bound.
    int64_t maxBytes = -1;
    // Extra trust anchors (a PEM file) for https; empty: the system's.
    std::string caFile;
    // Polled about every 100 ms and after each block; true ends the transfer as canceled.
    std::function<bool()> cancel;
};

struct HttpResult {
    int status = 0;           // the answer's status code; 0 when none came
    int64_t bytes = 0;        // body bytes received
    int64_t announced = -1;   // the length the server announced, -1 when it gave none
    bool canceled = false;
    bool partial = false;     // the connection ended before the announced length
    bool tooLarge = false;    // the body, or the length announced, passed options.maxBytes
    bool timedOut = false;    // connecting, or the server's answer, took too long or came too slowly
    std::string error;        // empty on success
};

// The largest block of the body handed on at once.
inline constexpr long kHttpBlockBytes = 128 * 1024;

// Called after each block of the body with the block and the body bytes so far, once the block is in the
// file (so that another reader can follow the file as it grows); false cancels.
using HttpBlockFn = std::function<bool(const void* data, size_t size, int64_t received)>;

// Fetches url into the file at path (created or truncated). True only for a whole 2xx answer; on any
// failure the file is removed. onBlock may be empty.
bool HttpDownload(const std::string& url, const std::string& path, const HttpBlockFn& onBlock, HttpResult* result,
                  const HttpOptions& options = {});

}  // namespace Platform
