// Time, memory status, processes, the single-instance lock and the clipboard.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/WinTypes.h"

namespace Platform {

// Milliseconds since an arbitrary start, wrapping at 2^32 like Win32's GetTickCount.
DWORD GetTickCount();
void Sleep(DWORD ms);

struct LocalTime { int year, month, day, hour, minute, second, millisecond; };
LocalTime GetLocalTime();

// Available page file in bytes; here the available memory plus free swap (/proc/meminfo).
// The environment variable VD_FAKE_PAGEFILE_BYTES, when set, is the answer instead (for tests).
uint64_t GetAvailablePageFile();

// The platform's file name of a program named in the system's texts: "Brakkel.exe" -> "Brakkel" here.
std::string ExecutableName(const std::string& programName);
// Starts a program of the installation (a name such as "Brakkel.exe": "./Brakkel" in the current folder)
// with the given arguments, detached (its own session, never our child), without a shell.
// False when the file is missing, not executable or cannot be run.
bool StartProgram(const std::string& programName, const std::vector<std::string>& args);
// The command line after the program name, its words joined by single blanks, as Win32's lpCmdLine.
std::string JoinCommandLine(int argc, char** argv);

// A lock held while the process lives (flock on a file in $XDG_RUNTIME_DIR, else /tmp); false when another
// process holds the same name. Asking again for a lock this process holds succeeds.
bool AcquireInstanceLock(const std::string& name);
enum class InstanceLock { Acquired, HeldElsewhere, Unavailable };
// The same, telling a lock that another process holds from one whose file cannot be opened or locked
// (Unavailable: *lockFile gets the file's path and *error the system's reason).
InstanceLock TryInstanceLock(const std::string& name, std::string* lockFile = nullptr, std::string* error = nullptr);
void ReleaseInstanceLock(const std::string& name);

// Clipboard blocks of a named private format (bytes), for the portal launch parameters. The desktop's
// clipboard holds only text, so a block is a per-user file per format in the runtime folder
// ("vd-clipboard-<uid>-<format>"), shared by the user's processes. An empty block clears the format;
// GetClipboardData is false when the format holds nothing.
bool SetClipboardData(const std::string& format, const std::vector<uint8_t>& data);
bool GetClipboardData(const std::string& format, std::vector<uint8_t>* data);

}  // namespace Platform
