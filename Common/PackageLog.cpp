#include "Common/PackageLog.h"

#include <cstdarg>

#include "Platform/Log.h"

// One writer for the packages and the platform layer below them: the platform's loaders report the
// files they refuse to the same log.
void SetPackageLogWriter(PackageLogWriter writer) { Platform::SetLogWriter(writer); }

void WritePackageLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Platform::WriteLogV(format, args);
    va_end(args);
}

void WritePackageLogOnce(const char* key, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Platform::WriteLogOnceV(key ? key : "", format, args);
    va_end(args);
}
