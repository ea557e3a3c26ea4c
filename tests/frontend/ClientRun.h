// The real client program in a temporary installation made from the staged one: the program is copied
// (its folder is the program folder), everything else is linked, and server.ini names the test's
// loopback address. The player acts through a GUI script and the GUI's trace shows what the window
// shows.
#pragma once
#include <csignal>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FrontendTest.h"

namespace frontend {

class ClientRun {
public:
    ClientRun() : m_root(MakeTempFolder("vd-frontend-run")) {
        const char* stage = std::getenv("VD_STAGE");
        const fs::path from = stage ? stage : "";
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            const fs::path name = entry.path().filename();
            if (name == "VorlaneDararo" || name == "server.ini" || name == "errlog.txt") continue;
            fs::create_symlink(entry.path(), m_root / name);
        }
        fs::copy_file(from / "VorlaneDararo", m_root / "VorlaneDararo");
    }
    ~ClientRun() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::error_code error;
        fs::remove_all(m_root, error);
    }
    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;

    const fs::path& Root() const { return m_root; }

    // Starts the program ("NOCHECK", as the launcher does) with the login and game server at address.
    bool Start(const std::string& address, const std::string& guiScript) {
        WriteFile(m_root / "server.ini", "SetLoginServer(\"" + address + "\", 1, \"" + address + "\")\n");
        WriteFile(m_root / "script.txt", guiScript);
        const std::string script = (m_root / "script.txt").string();
        const std::string trace = (m_root / "trace.txt").string();
        const std::string out = (m_root / "output.txt").string();
        m_pid = ::fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            if (::chdir(m_root.c_str()) != 0) ::_exit(126);
            ::setenv("VD_GUI_SCRIPT", script.c_str(), 1);
            ::setenv("VD_GUI_TRACE", trace.c_str(), 1);
            ::setenv("VD_FAKE_PAGEFILE_BYTES", "4000000000", 1);
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(out.c_str(), "a", stderr)) ::_exit(126);
            ::execl("./VorlaneDararo", "VorlaneDararo", "NOCHECK", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return true;
    }

    // Waits for the program to end by itself; false while it still runs after the wait.
    bool WaitExit(std::chrono::milliseconds wait = 30s) {
        if (m_pid <= 0) return true;
        const bool ended = WaitFor([&] {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
            m_nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        }, wait);
        if (ended) m_pid = -1;
        return ended;
    }
    // Asks the program to end as a closed window would (SIGTERM becomes the window's close).
    bool Terminate() {
        if (m_pid > 0) ::kill(m_pid, SIGTERM);
        return WaitExit();
    }
    bool Running() const { return m_pid > 0; }
    int ExitCode() const { return m_nExitCode; }

    // The GUI's trace (UTF-8) and the error log (CP949).
    std::string Trace() const { return ReadFile(m_root / "trace.txt"); }
    std::string Log() const { return ReadFile(m_root / "errlog.txt"); }
    std::string Output() const { return ReadFile(m_root / "output.txt"); }
    // Until the trace has that whole line.
    bool WaitTrace(const std::string& line, std::chrono::milliseconds wait = 30s) const {
        return WaitFor([&] { return ("\n" + Trace()).find("\n" + line + "\n") != std::string::npos; }, wait);
    }

private:
    fs::path m_root;
    pid_t m_pid = -1;
    int m_nExitCode = -1;
};

}  // namespace frontend
