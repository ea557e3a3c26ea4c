// The component model: every service the client makes by name is an IComponent, a table of virtual
// operations followed by a 32-bit reference count. Packages are shared libraries in the installation's
// package folder; loading one registers its components.
#pragma once
#include <cstdint>

class IComponent {
public:
    // Slot 0: gives one reference back; the component ends when the count reaches 0.
    virtual void Release();
    // Slot 1: the deleting destructor.
    virtual ~IComponent();

    // The exact count; references may be taken and given back from any thread.
    int32_t GetRefCount() const { return __atomic_load_n(&m_nRefCount, __ATOMIC_ACQUIRE); }

protected:
    IComponent() = default;
    IComponent(const IComponent&) = delete;
    IComponent& operator=(const IComponent&) = delete;

private:
    friend void _ComponentReference(IComponent* component);
    friend void _ComponentRelease(IComponent* component);
    int32_t m_nRefCount = 0;
};

// One kind of component: its name and a function that makes one with one reference, or null.
// A list of them ends with an entry whose name is null.
struct ComponentInfo {
    const char* name;
    IComponent* (*create)();
};

void _ComponentReference(IComponent* component);
// At 0 the component is deleted through its virtual destructor. Both are thread-safe; null is ignored.
void _ComponentRelease(IComponent* component);

// Registers the kinds of a null-terminated list (entries without a create function are skipped); a
// later registration of a name shadows the earlier. The list must live as long as its kinds may be made.
// Returns the number of kinds registered.
int AddComponent(const ComponentInfo* list);
// Removes the kinds of a list registered with AddComponent; a kind it shadowed comes back.
void RemoveComponent(const ComponentInfo* list);
// A new component of that kind with one reference for the caller, or null when the kind is unknown.
// Any thread may make components; a package must not be unloaded while another thread makes its kinds.
IComponent* MakeComponent(const char* name);

// Makes a component and gives it as its interface type (the name must be that interface's kind).
template <class T>
T* MakeComponentAs(const char* name) {
    return static_cast<T*>(MakeComponent(name));
}

// Loads the package of that name from the installation's package folder and registers its components.
// A name is a plain name (letters, digits, '_' and '-'); any other name, or a package that cannot be
// loaded, is ignored (0): its kinds are then simply not made. Loading a name again counts the load.
// Results are ignored by the client.
int LoadComponentPackage(const char* name);
// Gives back one load of the package (loads are counted per name). The last one removes the package's
// kinds, runs its unload hook and unloads it: every component of the package must have ended by then,
// apart from what the hook ends. 0 when the name is not loaded.
int UnloadComponentPackage(const char* name);
// The folder packages are loaded from (<folder>/<name>.so); by default the program folder's package
// folder (Settings::kPackageDir). Null or empty restores the default. Tests point it elsewhere.
void SetComponentPackageFolder(const char* folder);

// What a package exports: its components, and a hook run before it is unloaded (may be null), which
// ends what the package still holds (the shared "Scene" and "ItemInfoMgr" instances).
struct ComponentPackage {
    const ComponentInfo* components;
    void (*unload)();
};
#define VD_PACKAGE_ENTRY "VD_GetComponentPackage"
extern "C" {
using VD_GetComponentPackageFn = const ComponentPackage* (*)();
}
// In one source file of each package:  VD_DEFINE_PACKAGE(listOfComponentInfo, unloadHookOrNull)
#define VD_DEFINE_PACKAGE(list, unloadHook)                                                        \
    extern "C" __attribute__((visibility("default"))) const ComponentPackage* VD_GetComponentPackage() { \
        static const ComponentPackage package{list, unloadHook};                                   \
        return &package;                                                                           \
    }
