/*
 * Loads shared libraries at run time; an open fails if any symbol cannot be resolved.
 */
#include "Platform/Library.h"

#include <dlfcn.h>

namespace Platform {

void* OpenLibrary(const std::string& path, std::string* error) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && error) {
        const char* reason = dlerror();
        *error = reason ? reason : "cannot load";
    }
    return library;
}

void* FindLibrarySymbol(void* library, const char* name) {
    // Some systems take a null handle as a search of the whole program.
    if (!library || !name) return nullptr;
    return dlsym(library, name);
}

void CloseLibrary(void* library) {
    if (library) dlclose(library);
}

}  // namespace Platform
