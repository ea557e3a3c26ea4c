#include "Common/Component.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Common/PackageLog.h"
#include "Platform/Files.h"
#include "Platform/Library.h"
#include "Settings.h"

namespace {

// Kinds by name. A name registered again is shadowed, not lost: removing the later list brings the
// earlier kind back. Never destroyed, so that static destructors elsewhere may still make components.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::vector<const ComponentInfo*>> kinds;
};

Registry& GetRegistry() {
    static Registry& registry = *new Registry;
    return registry;
}

struct LoadedPackage {
    void* library;
    const ComponentPackage* package;
    int loads;
};

// Package loads by name. Lock order: packages, then the registry.
struct Packages {
    std::mutex mutex;
    std::map<std::string, LoadedPackage> loaded;
    std::string folder;  // empty: the installation's package folder
};

Packages& GetPackages() {
    static Packages& packages = *new Packages;
    return packages;
}

constexpr size_t kMaxPackageName = 64;

// Package names come from scripts; only plain names may become a file path.
bool IsPlainName(const char* name) {
    if (!name || !*name) return false;
    size_t length = 0;
    for (const char* p = name; *p; ++p, ++length) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (!plain || length >= kMaxPackageName) return false;
    }
    return true;
}

std::string PackageFolder(const Packages& packages) {
    if (!packages.folder.empty()) return packages.folder;
    return Platform::ProgramFolder() + "/" + Settings::kPackageDir;
}

}  // namespace

IComponent::~IComponent() = default;

void IComponent::Release() { _ComponentRelease(this); }

void _ComponentReference(IComponent* component) {
    if (!component) return;
    std::atomic_ref<int32_t>(component->m_nRefCount).fetch_add(1, std::memory_order_relaxed);
}

void _ComponentRelease(IComponent* component) {
    if (!component) return;
    const int32_t left = std::atomic_ref<int32_t>(component->m_nRefCount).fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete component;
    else if (left < 0)
        WritePackageLog("Common: a component was released more often than referenced");
}

int AddComponent(const ComponentInfo* list) {
    if (!list) return 0;
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    int added = 0;
    for (const ComponentInfo* info = list; info->name; ++info) {
        if (!info->create) continue;
        registry.kinds[info->name].push_back(info);
        ++added;
    }
    return added;
}

void RemoveComponent(const ComponentInfo* list) {
    if (!list) return;
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    for (const ComponentInfo* info = list; info->name; ++info) {
        auto found = registry.kinds.find(info->name);
        if (found == registry.kinds.end()) continue;
        std::vector<const ComponentInfo*>& stack = found->second;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (*it == info) {
                stack.erase(std::next(it).base());
                break;
            }
        }
        if (stack.empty()) registry.kinds.erase(found);
    }
}

IComponent* MakeComponent(const char* name) {
    if (!name) return nullptr;
    IComponent* (*create)() = nullptr;
    {
        Registry& registry = GetRegistry();
        std::lock_guard lock(registry.mutex);
        auto found = registry.kinds.find(name);
        if (found == registry.kinds.end()) return nullptr;
        create = found->second.back()->create;
    }
    // Made outside the lock: a create function may make other components. Packages are unloaded
    // only after every thread has stopped making their kinds.
    return create();
}

void SetComponentPackageFolder(const char* folder) {
    Packages& packages = GetPackages();
    std::lock_guard lock(packages.mutex);
    packages.folder = folder ? folder : "";
}

int LoadComponentPackage(const char* name) {
    if (!IsPlainName(name)) return 0;
    Packages& packages = GetPackages();
    std::lock_guard lock(packages.mutex);
    auto found = packages.loaded.find(name);
    if (found != packages.loaded.end()) {
        ++found->second.loads;
        return 1;
    }

    const std::string path = PackageFolder(packages) + "/" + name + ".so";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return 0;  // a missing package is not worth a word
    std::string error;
    void* library = Platform::OpenLibrary(path, &error);
    if (!library) {
        WritePackageLog("Common: package %s: %s", path.c_str(), error.c_str());
        return 0;
    }
    auto entry = reinterpret_cast<VD_GetComponentPackageFn>(Platform::FindLibrarySymbol(library, VD_PACKAGE_ENTRY));
    const ComponentPackage* package = entry ? entry() : nullptr;
    if (!package) {
        WritePackageLog("Common: package %s: no %s", path.c_str(), VD_PACKAGE_ENTRY);
        Platform::CloseLibrary(library);
        return 0;
    }
    AddComponent(package->components);
    packages.loaded.emplace(name, LoadedPackage{library, package, 1});
    return 1;
}

int UnloadComponentPackage(const char* name) {
    if (!IsPlainName(name)) return 0;
    Packages& packages = GetPackages();
    std::lock_guard lock(packages.mutex);
    auto found = packages.loaded.find(name);
    if (found == packages.loaded.end()) return 0;
    LoadedPackage& loaded = found->second;
    if (--loaded.loads > 0) return 1;

    // Kinds go first, so that nothing new of the package is made while its hook ends what it holds.
    RemoveComponent(loaded.package->components);
    if (loaded.package->unload) loaded.package->unload();
    Platform::CloseLibrary(loaded.library);
    packages.loaded.erase(found);
    return 1;
}
