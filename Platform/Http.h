// HTTP downloads (http and https, certificates checked; redirects are not followed).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace Platform {

struct HttpOptions {
    long connectTimeoutMs = 20000;
    // The transfer fails when no byte arrives for this long.
    long stallTimeoutMs = 60000;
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
    std::string error;        // empty on success
};

// Called after each block of the body with the block and the body bytes so far; false cancels.
using HttpBlockFn = std::function<bool(const void* data, size_t size, int64_t received)>;

// Fetches url into the file at path (created or truncated). True only for a whole 2xx answer; on any
// failure the file is removed. onBlock may be empty.
bool HttpDownload(const std::string& url, const std::string& path, const HttpBlockFn& onBlock, HttpResult* result,
                  const HttpOptions& options = {});

}  // namespace Platform
