// Shared libraries loaded at run time (the component packages).
#pragma once
#include <string>

namespace Platform {

// Opens a shared library by path with every symbol bound at once and kept local to it. Null on
// failure; the loader's reason goes to *error when given.
void* OpenLibrary(const std::string& path, std::string* error = nullptr);
// The address of an exported symbol, or null.
void* FindLibrarySymbol(void* library, const char* name);
// Gives back one OpenLibrary; null is ignored.
void CloseLibrary(void* library);

}  // namespace Platform
