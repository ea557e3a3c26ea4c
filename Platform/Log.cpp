/*
 * The printf-style calls format into one stack buffer and end in WriteLogText, the single place
 * that chooses between the writer and standard error. Keyed lines first pass a set of keys shared
 * by all threads under a mutex.
 */
#include "Platform/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace Platform {
namespace {

std::atomic<LogWriter> s_writer{nullptr};

std::mutex& KeysMutex() {
    static std::mutex m;
    return m;
}
std::set<std::string>& Keys() {
    static std::set<std::string>* keys = new std::set<std::string>;  // lines may come during exit
    return *keys;
}

}  // namespace

void SetLogWriter(LogWriter writer) { s_writer.store(writer); }

void WriteLogText(const char* text) {
    if (!text) text = "";
    // Read once into a local: a SetLogWriter(nullptr) between test and call cannot leave a null to
    // call.
    if (LogWriter writer = s_writer.load()) {
        writer(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text);
}

void WriteLogV(const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    WriteLogText(text);
}

void WriteLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLogV(format, args);
    va_end(args);
}

void WriteLogOnceV(const std::string& key, const char* format, va_list args) {
    {
        // Held for the key alone and released before the writer runs, so a writer may log by key
        // itself.
        std::lock_guard<std::mutex> lock(KeysMutex());
        std::set<std::string>& keys = Keys();
        if (keys.size() >= kMostLogKeys || !keys.insert(key).second) return;
    }
    WriteLogV(format, args);
}

void WriteLogOnce(const std::string& key, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLogOnceV(key, format, args);
    va_end(args);
}

}  // namespace Platform
