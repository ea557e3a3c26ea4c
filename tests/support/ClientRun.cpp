/*
 * Runs the client as a child process inside a temporary folder that mirrors the staged
 * installation through links. The constructor builds the folder, ReplaceFile may then swap single
 * files, and Start writes the server address and the GUI script before it forks. From then on the
 * child is followed through its process id and the trace file it writes. The id is positive only
 * while a child has not been reaped, and WaitExit, Terminate and the destructor rely on that.
 */
#include "support/ClientRun.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Wait.h"

namespace fs = std::filesystem;

namespace support {

ClientRun::ClientRun() {
    const fs::path from = StageFolder();
    const fs::path root = m_root.Path();
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        // A link to server.ini or errlog.txt would send this run's writes into the stage's own
        // files, so neither is linked.
        if (name == "VorlaneDararo" || name == "server.ini" || name == "errlog.txt") continue;
        fs::create_symlink(entry.path(), root / name);
    }
    fs::copy_file(from / "VorlaneDararo", root / "VorlaneDararo");
}

// Walks the path part by part from the root, turning linked folders into real ones, and writes the
// file at the last part. An empty name has no parts and gives false.
bool ClientRun::ReplaceFile(const std::string& name, const std::string& bytes) {
    std::error_code ec;
    fs::path at = m_root.Path();
    const fs::path relative(name);
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        fs::path next = at / *part;
        // When no entry matches, next keeps the spelling given, so a new file can be added to an
        // existing folder.
        for (const fs::directory_entry& entry : fs::directory_iterator(at, ec))
            if (strcasecmp(entry.path().filename().c_str(), part->c_str()) == 0) next = entry.path();
        if (std::next(part) == relative.end()) {
            // The link has to go first: writing through it would change the stage's file.
            fs::remove(next, ec);
            return WriteFile(next.string(), bytes);
        }
        if (fs::is_symlink(next, ec)) {
            // A folder of the stage's: one of the run's own, with links to what the stage's holds.
            const fs::path target = fs::read_symlink(next, ec);
            // Removes the link alone; the folder it points to stays.
            fs::remove(next, ec);
            if (!fs::create_directory(next, ec)) return false;
            for (const fs::directory_entry& entry : fs::directory_iterator(target, ec))
                fs::create_symlink(entry.path(), next / entry.path().filename(), ec);
        }
        if (!fs::is_directory(next, ec)) return false;
        at = next;
    }
    return false;
}

// The child is killed and reaped here, before the member m_root removes the folder the child runs
// in.
ClientRun::~ClientRun() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool ClientRun::Start(const std::string& address, const std::string& guiScript) {
    m_root.Write("server.ini", "SetLoginServer(\"" + address + "\", 1, \"" + address + "\")\n");
    m_root.Write("script.txt", guiScript);
    const std::string script = m_root / "script.txt";
    const std::string trace = m_root / "trace.txt";
    const std::string out = m_root / "output.txt";
    m_pid = ::fork();
    if (m_pid < 0) return false;
    // The child leaves through _exit, so the parent's exit handlers and buffered output don't run
    // a second time. Code 126 means the set-up failed, 127 that the program could not be started.
    if (m_pid == 0) {
        if (::chdir(m_root.Path().c_str()) != 0) ::_exit(126);
        ::setenv("VD_GUI_SCRIPT", script.c_str(), 1);
        ::setenv("VD_GUI_TRACE", trace.c_str(), 1);
        // The World's lines of the effects it starts go into the same trace.
        ::setenv("VD_WORLD_TRACE", trace.c_str(), 1);
        ::setenv("VD_FAKE_PAGEFILE_BYTES", "4000000000", 1);
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(out.c_str(), "a", stderr)) ::_exit(126);
        ::execl("./VorlaneDararo", "VorlaneDararo", "NOCHECK", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Says only that the fork worked; a program that could not be started shows later as exit code
    // 127.
    return true;
}

bool ClientRun::WaitExit(std::chrono::milliseconds wait) {
    if (m_pid <= 0) return true;
    const bool ended = WaitFor(
        [&] {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
            // A child ended by a signal has no exit code and is given -1.
            m_nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return true;
        },
        wait);
    // Once reaped, the id may be given to another process, so it is forgotten before the
    // destructor could kill it.
    if (ended) m_pid = -1;
    return ended;
}

bool ClientRun::Terminate() {
    if (m_pid > 0) ::kill(m_pid, SIGTERM);
    return WaitExit();
}

bool ClientRun::WaitTrace(const std::string& line, std::chrono::milliseconds wait) const {
    // The added line break lets the first line match too, and the one after the text keeps a
    // half-written line or a longer one from matching.
    return WaitFor([&] { return ("\n" + Trace()).find("\n" + line + "\n") != std::string::npos; }, wait);
}

}  // namespace support
