#include "Common/PackageLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<PackageLogWriter> s_writer{nullptr};

}  // namespace

void SetPackageLogWriter(PackageLogWriter writer) { s_writer.store(writer); }

void WritePackageLog(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    if (PackageLogWriter writer = s_writer.load()) {
        writer(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text);
}
