/*
 * File access for names that may use backslashes or the wrong letter case. Names given by callers
 * pass through ResolvePath, which walks them one component at a time and swaps in the spelling
 * found on disk, and the result goes to the system call. Relative names depend on the process's
 * current folder, which SetCurrentFolder changes for all later calls. Failures come back as false,
 * -1 or an empty list.
 */
#include "Platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Platform {
namespace {

// lstat does not follow links, so a link whose target is gone still counts as an existing name.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Folds only A to Z; other bytes, such as those of multibyte characters, must match exactly. Both
// names must also end together, so a mere prefix is not equal.
bool SameFolded(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return a[i] == 0 && i == b.size();
}

// The entry of the folder that equals the name without regard to ASCII letter case; the smallest
// such name when several do, so the choice does not depend on the order of the folder.
bool FindFolded(const std::string& folder, const std::string& name, std::string* found) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (dirent* entry = readdir(dir)) {
        // With both "Data" and "DATA" in the folder the latter wins, since 'A' sorts before 'a'.
        // The any flag keeps *found from being compared before it holds a match.
        if (SameFolded(entry->d_name, name) && (!any || *found > entry->d_name)) {
            *found = entry->d_name;
            any = true;
        }
    }
    closedir(dir);
    return any;
}

std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return CurrentFolder();
    std::string path(buffer, static_cast<size_t>(n));
    return ParentOf(path);
}

bool SetCurrentFolder(const std::string& folder) { return chdir(ResolvePath(folder).c_str()) == 0; }

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// For "data\MAP.bmp" with Data/map.bmp on disk, "data" is missing but folds to "Data", then
// "Data/MAP.bmp" is missing and "map.bmp" is found, giving "Data/map.bmp". From the first
// component without a match on, the rest is kept as given, so a new file gets the spelling asked
// for.
std::string ResolvePath(const std::string& name) {
    std::string out;
    size_t i = 0;
    bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
    if (absolute) out = "/";
    bool resolving = true;  // once a component is missing, the ones below it cannot exist either
    while (i < name.size()) {
        size_t end = name.find_first_of("/\\", i);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(i, end - i);
        i = end + 1;
        // Doubled and trailing separators give empty parts and drop out.
        if (part.empty()) continue;
        std::string folder = out;
        std::string candidate = out.empty() || out == "/" ? out + part : out + "/" + part;
        // An exact match is taken before any folded one, and "." and ".." are passed on unchanged.
        if (resolving && part != "." && part != ".." && !Exists(candidate)) {
            std::string found;
            if (FindFolded(folder == "/" ? folder : (folder.empty() ? "." : folder), part, &found))
                candidate = out.empty() || out == "/" ? out + found : out + "/" + found;
            else
                resolving = false;
        }
        out = candidate;
    }
    if (out.empty()) out = name.empty() ? std::string() : ".";
    return out;
}

FILE* OpenFile(const std::string& name, const char* mode) { return std::fopen(ResolvePath(name).c_str(), mode); }

bool FileExists(const std::string& name) {
    struct stat st;
    // Unlike Exists, stat follows links, so a link without its target gives false.
    return stat(ResolvePath(name).c_str(), &st) == 0;
}

bool IsDirectory(const std::string& name) {
    struct stat st;
    return stat(ResolvePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long FileSize(const std::string& name) {
    struct stat st;
    if (stat(ResolvePath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

long long FreeSpace(const std::string& folder) {
    struct statvfs fs;
    if (statvfs(ResolvePath(folder).c_str(), &fs) != 0) return -1;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
    unsigned long long bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    return bytes > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(bytes);
}

bool DeleteFile(const std::string& name) { return unlink(ResolvePath(name).c_str()) == 0; }

bool RenameNoReplace(const std::string& from, const std::string& to) {
    std::string src = ResolvePath(from);
    std::string dst = ResolvePath(to);
    // The kernel checks the target and renames in one step, so a file that appears meanwhile is
    // not overwritten.
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only a missing feature leads on to the fallback; other errors, an existing target among
    // them, are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: a hard link fails on an existing target just the same.
    if (link(src.c_str(), dst.c_str()) != 0) return false;
    // After the link both names lead to the same file; dropping the old one completes the move.
    unlink(src.c_str());
    return true;
}

bool RenameReplace(const std::string& from, const std::string& to) {
    return std::rename(ResolvePath(from).c_str(), ResolvePath(to).c_str()) == 0;
}

bool MakeFolders(const std::string& folder) {
    std::error_code error;
    std::string path = ResolvePath(folder);
    std::filesystem::create_directories(path, error);
    // create_directories returns false for a folder that was already there, so the answer comes
    // from looking at the path afterwards.
    return std::filesystem::is_directory(path, error);
}

bool ReadWholeFile(const std::string& name, std::string* out) {
    FILE* file = OpenFile(name, "rb");
    if (!file) return false;
    out->clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out->append(buffer, n);
    // fread gives 0 at the end and on an error alike; ferror tells them apart. After an error out
    // holds what was read so far.
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// The data goes into a temporary file that is then renamed over the target, so readers find either
// the old content or the whole new one. Until the rename the target is untouched, and a failure
// removes the temporary file.
bool WriteFileAtomic(const std::string& name, const void* data, size_t size) {
    std::string path = ResolvePath(name);
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Placed beside the target, as a rename cannot cross file systems: "a/b.dat" gives
    // "a/.b.dat.tmpXXXXXX". mkstemp replaces the X's in this string, which the rename needs later.
    std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." + base +
                       ".tmpXXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; give it the target's mode, or the usual one for a new file.
    struct stat st;
    mode_t mode;
    if (stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // mode 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (ok && left > 0) {
        ssize_t n = write(fd, p, left);
        // A signal may interrupt the write before any byte is taken; trying again is right then. A
        // write may also take only part, hence the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    // The content must be on disk before the rename makes it the target.
    ok = ok && fsync(fd) == 0;
    // close stands first so that it runs even after an earlier failure.
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

std::vector<std::string> ListFolder(const std::string& folder) {
    // An unreadable folder and an empty one both give an empty list.
    std::vector<std::string> names;
    DIR* dir = opendir(ResolvePath(folder).c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string n = entry->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(dir);
    return names;
}

bool SetExecutable(const std::string& name, bool executable) {
    std::string path = ResolvePath(name);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    if (executable) {
        // Group and others gain execution only where they may read: 0640 becomes 0750.
        mode |= S_IXUSR;
        if (mode & S_IRGRP) mode |= S_IXGRP;
        if (mode & S_IROTH) mode |= S_IXOTH;
    } else {
        mode &= static_cast<mode_t>(~(S_IXUSR | S_IXGRP | S_IXOTH));
    }
    return chmod(path.c_str(), mode) == 0;
}

bool IsExecutable(const std::string& name) {
    std::string path = ResolvePath(name);
    struct stat st;
    // The X bit on a folder means it may be entered, so only regular files count.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace Platform
