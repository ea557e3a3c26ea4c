// Lines of the packages for the program's error log. The program installs its writer at start-up (the
// platform layer's lines go to the same writer); until then (and where a package runs without the
// program, as in its own tests) they go to standard error. Packages cannot reach the program's log
// themselves: they are built without it.
#pragma once

// Gets one line's text, without time stamp or line end; it may be called from any thread.
using PackageLogWriter = void (*)(const char* text);

// Null brings standard error back.
void SetPackageLogWriter(PackageLogWriter writer);
// Formats the text printf-style (cut at 1023 bytes) and hands it to the writer.
void WritePackageLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, only the first time for that key (a file's name, say): for a failure that may come again
// every frame.
void WritePackageLogOnce(const char* key, const char* format, ...) __attribute__((format(printf, 2, 3)));
