/*
 * Points package loading at the staged installation before loading by name, for one scope or a
 * whole test program.
 */
#include "support/Packages.h"

#include "Common/Component.h"
#include "support/Folders.h"

namespace support {

namespace {
void UseStagedPackages() { SetComponentPackageFolder((StageFolder() + "/Packages").c_str()); }
}  // namespace

PackageScope::PackageScope(const char* name) : m_name(name) {
    UseStagedPackages();
    m_loaded = LoadComponentPackage(name) != 0;
}

// Clearing the flag lets an early call and the destructor's call together unload once.
void PackageScope::Unload() {
    if (m_loaded) UnloadComponentPackage(m_name.c_str());
    m_loaded = false;
}

void StagePackages::SetUp() {
    UseStagedPackages();
    for (const char* name : m_names) {
        if (LoadComponentPackage(name))
            m_loaded.push_back(name);
        else
            ADD_FAILURE() << "the staged package " << name << " does not load";
    }
}

void StagePackages::TearDown() {
    // Last loaded goes first, so a package goes before those it may build on.
    for (auto name = m_loaded.rbegin(); name != m_loaded.rend(); ++name) UnloadComponentPackage(*name);
    m_loaded.clear();
    SetComponentPackageFolder(nullptr);
}

}  // namespace support
