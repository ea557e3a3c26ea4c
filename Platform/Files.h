// Files and folders. Names from data use '/' or '\' as separators and are matched without regard to
// letter case: an existing file is found by exact match first, then by a case-folded match per component.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace Platform {

// The folder that holds the running program ("/opt/vd"), without a trailing separator.
std::string ProgramFolder();
bool SetCurrentFolder(const std::string& folder);
std::string CurrentFolder();

// The path on disk that a data name means: separators normalised, and every component that exists
// in another letter case replaced by its spelling on disk. Components that do not exist are kept as named.
std::string ResolvePath(const std::string& name);
// fopen through ResolvePath; mode as fopen's ("rb", "wb", "ab", "r", ...).
FILE* OpenFile(const std::string& name, const char* mode);
bool FileExists(const std::string& name);
bool IsDirectory(const std::string& name);
long long FileSize(const std::string& name);  // -1 when missing
// The bytes a program without special rights may still write on the file system that holds the folder;
// -1 when it cannot be told.
long long FreeSpace(const std::string& folder);
bool DeleteFile(const std::string& name);
// Rename that never replaces an existing target, whatever its letter case (fails instead).
bool RenameNoReplace(const std::string& from, const std::string& to);
// Rename that replaces the target in one step.
bool RenameReplace(const std::string& from, const std::string& to);
// Creates the folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& folder);
bool ReadWholeFile(const std::string& name, std::string* out);
// Writes under a temporary name in the same folder, flushes it to disk, then renames it over the target
// (which keeps its permission bits). On failure the target is untouched and no temporary file is left.
bool WriteFileAtomic(const std::string& name, const void* data, size_t size);
std::vector<std::string> ListFolder(const std::string& folder);  // names only, without "." and ".."
// Sets the execute bits (the owner's, and the group's and others' where they may read) or clears them all
// (programs delivered by patches keep theirs).
bool SetExecutable(const std::string& name, bool executable);
bool IsExecutable(const std::string& name);

}  // namespace Platform
