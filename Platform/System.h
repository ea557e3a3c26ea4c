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

// Available page file in bytes; here the available memory plus free swap.
uint64_t GetAvailablePageFile();

// The platform's file name of a program named in the system's texts: "Brakkel.exe" -> "Brakkel" here.
std::string ExecutableName(const std::string& programName);
// Starts a program of the installation (a name such as "Brakkel.exe", relative to the current folder)
// with the given arguments, detached. False when it cannot be started.
bool StartProgram(const std::string& programName, const std::vector<std::string>& args);
// The command line after the program name, its words joined by single blanks, as Win32's lpCmdLine.
std::string JoinCommandLine(int argc, char** argv);

// A lock held while the process lives; false when another process holds the same name.
bool AcquireInstanceLock(const std::string& name);
void ReleaseInstanceLock(const std::string& name);

// Clipboard blocks of a named private format (bytes), for the portal launch parameters.
bool SetClipboardData(const std::string& format, const std::vector<uint8_t>& data);
bool GetClipboardData(const std::string& format, std::vector<uint8_t>* data);

}  // namespace Platform
