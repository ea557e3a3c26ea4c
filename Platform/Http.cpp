/*
 * Downloads one URL into a file, blocking the caller until the transfer ends. HttpDownload drives
 * a curl multi handle in a loop, and curl calls OnWrite from within curl_multi_perform for each
 * block of the body. The two share a Transfer on the stack: OnWrite records in it why it stopped,
 * and HttpDownload turns those flags, curl's code and the status into one error text. Any error
 * text means that the file is deleted and false returned.
 */
#include "Platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include "Platform/Files.h"

namespace Platform {
namespace {

// Concurrent first downloads wait here for a single initialisation of curl.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    CURL* easy = nullptr;
    FILE* file = nullptr;
    const HttpBlockFn* onBlock = nullptr;
    const HttpOptions* options = nullptr;
    HttpResult* result = nullptr;
    bool statusRefused = false;
    bool writeFailed = false;
    std::chrono::steady_clock::time_point lastData;
};

bool Is2xx(long status) { return status >= 200 && status <= 299; }

// Returning anything but the number of bytes offered makes curl end the transfer with a write
// error. That code alone does not tell the cause, so a flag is set before each such return.
size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    t->lastData = std::chrono::steady_clock::now();
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    // An error or redirect page is never saved as the file.
    if (!Is2xx(status)) {
        t->statusRefused = true;
        return 0;
    }
    // Nothing past the bound reaches the file: the block is cut there and the transfer ends.
    const int64_t bound = t->options->maxBytes;
    // With a bound of 100 and 90 bytes written, a block of 30 is over (30 > 10): 10 bytes are kept
    // and handed on, then 0 is returned. A block of exactly 10 is not over, and the transfer can
    // still succeed.
    const bool over = bound >= 0 && static_cast<int64_t>(n) > bound - t->result->bytes;
    const size_t keep = over ? static_cast<size_t>(bound - t->result->bytes) : n;
    if (keep && std::fwrite(data, 1, keep, t->file) != keep) {
        t->writeFailed = true;
        return 0;
    }
    t->result->bytes += static_cast<int64_t>(keep);
    if (over) t->result->tooLarge = true;
    if (t->options->cancel && t->options->cancel()) {
        t->result->canceled = true;
        return 0;
    }
    // The block is in the file before anyone hears of it, so that the file can be read as it grows.
    if (*t->onBlock && keep && std::fflush(t->file) != 0) {
        t->writeFailed = true;
        return 0;
    }
    if (*t->onBlock && keep && !(*t->onBlock)(data, keep, t->result->bytes)) {
        t->result->canceled = true;
        return 0;
    }
    return over ? 0 : n;
}

}  // namespace

bool HttpDownload(const std::string& url, const std::string& path, const HttpBlockFn& onBlock, HttpResult* result,
                  const HttpOptions& options) {
    GlobalInit();
    HttpResult local;
    HttpResult& r = result ? *result : local;
    // The result is reset first, so that one reused from an earlier download carries nothing over.
    r = HttpResult{};

    Transfer t;
    t.onBlock = &onBlock;
    t.options = &options;
    t.result = &r;
    // An existing file is truncated here, so its old content is lost even if the transfer fails
    // later.
    t.file = OpenFile(path, "wb");
    if (!t.file) {
        r.error = "cannot create " + path;
        return false;
    }
    t.easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!t.easy || !multi) {
        r.error = "cannot start a transfer";
        if (t.easy) curl_easy_cleanup(t.easy);
        if (multi) curl_multi_cleanup(multi);
        std::fclose(t.file);
        DeleteFile(path);
        return false;
    }
    // curl keeps the pointers to this buffer and to t, so both must outlive the easy handle.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(t.easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect therefore arrives as an ordinary 3xx answer and fails by its status.
    curl_easy_setopt(t.easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals, which are unsuitable in a program with several threads.
    curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(t.easy, CURLOPT_LOW_SPEED_LIMIT, kHttpLowSpeedBytesPerSecond);
    // curl counts whole seconds, so the time is rounded up: 1500 ms gives 2. At least 1 is passed,
    // since 0 would switch the check off.
    curl_easy_setopt(t.easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, (options.stallTimeoutMs + 999) / 1000));
    // An announced length above the bound, or one past what curl_off_t holds, is refused by curl itself
    // (0 would mean no bound to curl; the write callback holds that one).
    if (options.maxBytes > 0)
        curl_easy_setopt(t.easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(t.easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(t.easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(t.easy, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(t.easy, CURLOPT_BUFFERSIZE, kHttpBlockBytes);
    curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_multi_add_handle(multi, t.easy);

    // The quiet time runs from here, so connecting and waiting for the first body byte count
    // towards the stall time-out too.
    t.lastData = std::chrono::steady_clock::now();
    CURLcode code = CURLE_OK;
    bool stalled = false;
    for (;;) {
        int running = 0;
        // This call does not wait for the network, which lets the loop check for cancelling and
        // stalling between calls.
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        bool done = false;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE) {
                code = msg->data.result;
                done = true;
            }
        }
        if (done || !running) break;
        if (options.cancel && options.cancel()) {
            r.canceled = true;
            break;
        }
        auto quiet = std::chrono::steady_clock::now() - t.lastData;
        if (quiet > std::chrono::milliseconds(options.stallTimeoutMs)) {
            stalled = true;
            break;
        }
        // Waits for socket activity, but at most 100 ms, so that cancel is polled even on a silent
        // connection.
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }

    long status = 0;
    // The status and length must be read before the easy handle is cleaned up.
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t announced = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    r.status = static_cast<int>(status);
    r.announced = announced;
    if (code == CURLE_FILESIZE_EXCEEDED && Is2xx(status)) r.tooLarge = true;
    r.timedOut = stalled || code == CURLE_OPERATION_TIMEDOUT;
    // A 2xx answer that announced 1000 bytes and brought 600 is partial, unless it was canceled or
    // too large.
    r.partial = Is2xx(status) && !r.canceled && !r.tooLarge &&
                (code == CURLE_PARTIAL_FILE || (announced >= 0 && r.bytes < announced));
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    curl_multi_cleanup(multi);
    // Buffered bytes may be written only at the close, so its failure counts as a write error.
    bool closed = std::fclose(t.file) == 0;

    // The order matters: the causes recorded by the callback and the loop come before curl's own
    // message, which would just report a failed write. With no status at all, a failed connection
    // passes the status test and gets curl's text.
    if (r.canceled) r.error = "canceled";
    else if (stalled) r.error = "no data for too long";
    else if (t.statusRefused || ((code == CURLE_OK || status != 0) && !Is2xx(status))) r.error = "status " + std::to_string(status);
    else if (r.tooLarge) r.error = "longer than " + std::to_string(options.maxBytes) + " bytes";
    else if (t.writeFailed || !closed) r.error = "cannot write " + path;
    else if (code != CURLE_OK) r.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    else if (r.partial) r.error = "transfer ended early";
    if (!r.error.empty()) {
        DeleteFile(path);
        return false;
    }
    return true;
}

}  // namespace Platform
