// Lines of the platform layer for the program's error log: a loader that refuses a file says which and
// why. The program installs its writer at start-up (Common's package log installs the same one); until
// then, and in programs that install none, the lines go to standard error.
#pragma once
#include <cstdarg>
#include <string>

namespace Platform {

// Gets one line's text, without time stamp or line end; it may be called from any thread.
using LogWriter = void (*)(const char* text);

// Null brings standard error back.
void SetLogWriter(LogWriter writer);
// Hands the text to the writer as it is.
void WriteLogText(const char* text);
// Formats the text printf-style (cut at 1023 bytes) and hands it to the writer.
void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteLogV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// The same, only the first time for that key: for a failure that may come again every frame. After
// kMostLogKeys different keys, further keyed lines are left out.
constexpr size_t kMostLogKeys = 1024;
void WriteLogOnce(const std::string& key, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteLogOnceV(const std::string& key, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

}  // namespace Platform
