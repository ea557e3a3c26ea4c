/*
 * Gives the programs their clock, memory figure, process start, instance lock and clipboard on
 * Linux. Programs and the browser both start through StartDetached, which forks twice and learns
 * through a pipe whether the exec worked. Locks and clipboard blocks are files whose paths
 * RuntimeFile builds from the runtime folder, the user id and a cleaned name. Held locks are
 * remembered in g_locks under g_lockMutex together with the process that took them, so that a
 * forked child does not mistake its parent's lock for its own.
 */
#include "Platform/System.h"
#include "Platform/Browser.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "Platform/Files.h"
#include "Platform/Internal.h"

namespace Platform {

DWORD GetTickCount() {
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so 4294967301 ms reads as 5. Callers must compare ticks by
    // their difference, not by size.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

LocalTime GetLocalTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    // tm counts years from 1900 and months from 0, hence the offsets: 124 and 0 become 2024 and 1.
    return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                     static_cast<int>(ts.tv_nsec / 1000000)};
}

uint64_t GetAvailablePageFile() {
    // Text that is not a number makes strtoull return 0, which then stands as the answer.
    if (const char* fake = std::getenv("VD_FAKE_PAGEFILE_BYTES")) return std::strtoull(fake, nullptr, 10);
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    uint64_t total = 0;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key;
        uint64_t kb = 0;
        fields >> key >> kb;
        // The file gives kilobytes: 1000 available and 24 of free swap make 1024 * 1024 = 1048576
        // bytes. If the file cannot be read, the total stays 0.
        if (key == "MemAvailable:" || key == "SwapFree:") total += kb * 1024;
    }
    return total;
}

std::string ExecutableName(const std::string& programName) {
    size_t n = programName.size();
    // Setting bit 0x20 lowers ASCII letters, so ".EXE" and ".exe" are both cut; a name with
    // another ending passes unchanged.
    if (n >= 4 && programName[n - 4] == '.' && (programName[n - 3] | 0x20) == 'e' &&
        (programName[n - 2] | 0x20) == 'x' && (programName[n - 1] | 0x20) == 'e')
        return programName.substr(0, n - 4);
    return programName;
}

namespace {
// Runs the program (a path, or a name looked up in PATH) with the arguments, detached, without a shell;
// false when it cannot be run.
bool StartDetached(std::string path, const std::vector<std::string>& args, bool searchPath) {
    // The array points into path and copies, so neither may change after this. It is built before
    // the fork because a child of a threaded process should not allocate memory before its exec.
    std::vector<char*> argv;
    argv.push_back(path.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec closes it silently.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        // Double fork: the program is re-parented to init and never becomes our zombie.
        setsid();
        pid_t grandchild = fork();
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        // The signal mask and ignored signals survive an exec, so both are reset to keep our
        // settings from the new program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        // The pipe moves to descriptor 3 so that one range can close the rest. dup3 fails when
        // both numbers are equal, hence the test; the flag is given again because a duplicate does
        // not inherit close-on-exec.
        if (report[1] != 3) {
            dup3(report[1], 3, O_CLOEXEC);
        }
        close_range(4, ~0U, 0);
        if (searchPath) execvp(argv[0], argv.data());
        else execv(argv[0], argv.data());
        // Reached only when the exec failed, since a successful one does not return.
        int error = errno;
        ssize_t ignored = write(3, &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    // The parent's copy of the write end must go, or the read below would never see the end of the
    // pipe.
    close(report[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    // n is 0 when the exec closed the pipe. A missing program sends its errno instead, so n is 4
    // and the result is false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}
}  // namespace

bool StartProgram(const std::string& programName, const std::vector<std::string>& args) {
    std::string path = ResolvePath("./" + ExecutableName(programName));
    if (!IsExecutable(path)) return false;
    return StartDetached(path, args, false);
}

bool OpenInSystemBrowser(const std::string& url) {
    const char* opener = std::getenv("VD_URL_OPENER");
    // The address travels as one argument, so blanks or shell characters in it have no special
    // meaning. An empty variable counts as unset.
    return StartDetached(opener && *opener ? opener : "xdg-open", {url}, true);
}

std::string JoinCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        // Words are not quoted: the arguments "a" and "b c" give "a b c".
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

namespace Internal {
std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
    return "/tmp";
}
}  // namespace Internal

namespace {

std::string Sanitised(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == '_';
        out += plain ? c : '_';
    }
    // A leading dot or an empty name gets an underscore in front: "../x" first becomes ".._x" and
    // then "_.._x".
    if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
    return out;
}

// Files in the runtime folder carry the user id, since /tmp is shared between users.
std::string RuntimeFile(const std::string& kind, const std::string& name) {
    return Internal::RuntimeFolder() + "/vd-" + kind + "-" + std::to_string(getuid()) + "-" + Sanitised(name);
}

struct HeldLock {
    int fd;
    pid_t owner;
};
std::mutex g_lockMutex;
std::map<std::string, HeldLock> g_locks;

}  // namespace

bool AcquireInstanceLock(const std::string& name) { return TryInstanceLock(name) == InstanceLock::Acquired; }

InstanceLock TryInstanceLock(const std::string& name, std::string* lockFile, std::string* error) {
    std::lock_guard<std::mutex> guard(g_lockMutex);
    auto held = g_locks.find(name);
    if (held != g_locks.end()) {
        if (held->second.owner == getpid()) return InstanceLock::Acquired;
        // Inherited through fork: the lock belongs to the parent.
        close(held->second.fd);
        g_locks.erase(held);
    }
    std::string path = RuntimeFile("lock", name + ".lock");
    if (lockFile) *lockFile = path;
    // Releasing the lock leaves this file in place. If it were unlinked, one process could hold
    // the old file while another locked a new one at the same path.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return InstanceLock::Unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may change errno.
        int e = errno;
        close(fd);
        if (e == EWOULDBLOCK) return InstanceLock::HeldElsewhere;
        if (error) *error = std::strerror(e);
        return InstanceLock::Unavailable;
    }
    g_locks[name] = HeldLock{fd, getpid()};
    return InstanceLock::Acquired;
}

void ReleaseInstanceLock(const std::string& name) {
    std::lock_guard<std::mutex> guard(g_lockMutex);
    auto held = g_locks.find(name);
    if (held == g_locks.end()) return;
    // A forked child shares the parent's flock, so an unlock there would drop the lock for the
    // parent as well. The child therefore only closes its copy.
    if (held->second.owner == getpid()) flock(held->second.fd, LOCK_UN);
    close(held->second.fd);
    g_locks.erase(held);
}

bool SetClipboardData(const std::string& format, const std::vector<uint8_t>& data) {
    std::string path = RuntimeFile("clipboard", format);
    if (data.empty()) {
        unlink(path.c_str());
        return true;
    }
    // Made private first: the atomic write keeps the mode of the file it replaces.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // Opened without truncating, so an earlier block stays readable until the new one replaces it.
    if (fd >= 0) close(fd);
    return WriteFileAtomic(path, data.data(), data.size());
}

bool GetClipboardData(const std::string& format, std::vector<uint8_t>* data) {
    std::string bytes;
    // On failure *data is left as it was.
    if (!ReadWholeFile(RuntimeFile("clipboard", format), &bytes) || bytes.empty()) return false;
    data->assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace Platform
