// The staged installation's component packages in tests: one package for a scope, or a list of them
// for the whole test program.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace support {

// Loads one package of the staged installation for the scope; unloading it ends what it still holds.
class PackageScope {
public:
    explicit PackageScope(const char* name);
    ~PackageScope() { Unload(); }
    PackageScope(const PackageScope&) = delete;
    PackageScope& operator=(const PackageScope&) = delete;
    void Unload();
    bool Loaded() const { return m_loaded; }

private:
    std::string m_name;
    bool m_loaded = false;
};

// The packages loaded before the first test and unloaded after the last; a package that does not load
// fails the program. Add one with
//   inline auto* const g_pPackages = ::testing::AddGlobalTestEnvironment(new support::StagePackages({"Scene"}));
class StagePackages : public ::testing::Environment {
public:
    explicit StagePackages(std::initializer_list<const char*> names) : m_names(names) {}
    void SetUp() override;
    void TearDown() override;

private:
    std::vector<const char*> m_names;
    std::vector<const char*> m_loaded;
};

}  // namespace support
