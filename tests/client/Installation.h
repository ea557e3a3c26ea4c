// A temporary installation of the client: a copy of the staged program (its folder is the program
// folder), the staged libraries, the test packages, the skill data, the three scripts and a stand-in
// launcher "Brakkel" that records its start in "launcher.txt".
#pragma once
#include <chrono>
#include <filesystem>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "Settings.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "support/Wait.h"

namespace ClientTest {

namespace fs = std::filesystem;
using support::ReadFile;
using support::WriteFile;

struct RunResult {
    int exitCode = -1;
    std::string err;  // standard error, UTF-8
};

class Installation {
public:
    Installation() {
        const char* stage = std::getenv("VD_STAGE");
        m_stage = stage ? stage : "";
        fs::copy_file(m_stage / "VorlaneDararo", m_root / "VorlaneDararo");
        fs::create_directory_symlink(m_stage / "lib", m_root / "lib");
        fs::create_directory(m_root / "Packages");
        LinkTestPackages(m_root / "Packages");
        WriteFile(m_root / "Skill" / "skill.dat", std::string(Settings::kSkillDatSize, '\0'));
        WriteFile(m_root / "config.ini", "-- defaults\n");
        WriteFile(m_root / "server.ini", "SetLoginServer(\"127.0.0.1\", 1, \"127.0.0.1\")\n");
        WriteFile(m_root / "start.lua", "AddPackage(\"TestServices\")\nAddPackage(\"TestMarker\")\n");
        WriteLauncher("Brakkel", "launcher");
    }
    const fs::path& Root() const { return m_root; }
    const fs::path& Stage() const { return m_stage; }
    fs::path operator/(const std::string& name) const { return m_root / name; }

    // The test packages in a package folder.
    static void LinkTestPackages(const fs::path& folder) {
        for (const char* package : {"TestServices", "TestMarker", "TestQuit"})
            fs::create_symlink(fs::path(VD_CLIENT_TEST_PACKAGES) / (std::string(package) + ".so"),
                               folder / (std::string(package) + ".so"));
    }

    // A launcher stand-in that appends "<word> <argument count>" to launcher.txt.
    void WriteLauncher(const std::string& file, const std::string& word) {
        WriteFile(m_root / file, "#!/bin/sh\necho \"" + word + " $#\" >> \"$(dirname \"$0\")/launcher.txt\"\n");
        fs::permissions(m_root / file, fs::perms::owner_all, fs::perm_options::add);
    }

    // Runs the program with one argument (none when null) and extra environment "NAME=value ...".
    RunResult Run(const char* argument, const std::string& environment = "") {
        const fs::path err = m_root / "stderr.txt";
        std::string command = "cd '" + m_root.string() + "' && env VD_FAKE_PAGEFILE_BYTES=4000000000 VD_TEST_CALLLOG='" +
                              (m_root / "calls.txt").string() + "' " + environment + " timeout 60 ./VorlaneDararo";
        if (argument) command += " '" + std::string(argument) + "'";
        command += " 2>'" + err.string() + "' </dev/null >/dev/null";
        const int status = std::system(command.c_str());
        RunResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = ReadFile(err);
        fs::remove(err);
        return result;
    }

    std::string Log() const { return support::NormaliseLog(ReadFile(m_root / "errlog.txt")); }
    std::vector<std::string> Calls() const { return support::ReadLines(m_root / "calls.txt"); }
    bool Exists(const std::string& name) const { return fs::exists(fs::symlink_status(m_root / name)); }

    // The launcher's record once it has been written (the launcher runs detached), or "" after a while.
    std::string WaitForLauncher() const {
        std::string text;
        support::WaitFor([&] {
            text = ReadFile(m_root / "launcher.txt");
            return !text.empty() && text.back() == '\n';
        }, std::chrono::seconds(5));
        return ReadFile(m_root / "launcher.txt");
    }

private:
    support::TempFolder m_folder{"vd-client"};
    fs::path m_root{m_folder.Path()};
    fs::path m_stage;
};

}  // namespace ClientTest
