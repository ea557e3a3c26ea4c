// Helpers of the service tests: the staged packages and a private temporary folder.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "Common/Component.h"

namespace services_test {

inline std::string StageFolder() {
    const char* stage = std::getenv("VD_STAGE");
    return stage ? stage : VD_STAGE_DEFAULT;
}

// Loads one package of the installation for the scope; unloading it ends what it still holds.
class PackageScope {
public:
    explicit PackageScope(const char* name) : m_name(name) {
        SetComponentPackageFolder((StageFolder() + "/Packages").c_str());
        m_loaded = LoadComponentPackage(name) != 0;
    }
    ~PackageScope() { Unload(); }
    void Unload() {
        if (m_loaded) UnloadComponentPackage(m_name.c_str());
        m_loaded = false;
    }
    bool Loaded() const { return m_loaded; }

private:
    std::string m_name;
    bool m_loaded = false;
};

// A fresh folder, removed with its content at the end of the scope.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vd-services-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Makes the folder the current one for the scope (the services read their files relative to it).
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder) : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() {
        std::error_code ec;
        std::filesystem::current_path(m_old, ec);
    }

private:
    std::filesystem::path m_old;
};

}  // namespace services_test
