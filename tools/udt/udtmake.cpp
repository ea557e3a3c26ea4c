// udtmake [--method 0|4] [--pad-to SIZE] OUTPUT NAME=FILE...
// Writes a UDT archive of the files, each stored under NAME; --pad-to makes the archive exactly SIZE
// bytes long with zero bytes after its end-of-archive header (how "Music.dll" gets its expected length).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "tools/udt/UdtWriter.h"

namespace {

// Appends to `out` instead of replacing it, so the caller passes an empty string. On a read error
// it returns false, with the bytes read so far left in `out`.
bool ReadFile(const char* path, std::string* out) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart,
    // and it must be asked before fclose.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

int Usage() {
    std::fprintf(stderr, "usage: udtmake [--method 0|4] [--pad-to SIZE] OUTPUT NAME=FILE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int method = 0;
    long long padTo = -1;
    int i = 1;
    // Options come first: the first argument without "--" is OUTPUT. An option that lacks its
    // value falls through to the usage message.
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (!std::strcmp(argv[i], "--method") && i + 1 < argc) method = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--pad-to") && i + 1 < argc) padTo = std::atoll(argv[++i]);
        else return Usage();
    }
    if (i >= argc || (method != 0 && method != 4)) return Usage();
    std::string output = argv[i++];
    // The writer gets only the last path component: "out/Music.dll" gives "Music.dll".
    size_t slash = output.find_last_of('/');
    UdtMake::CUdtWriter writer(slash == std::string::npos ? output : output.substr(slash + 1));
    for (; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        // The first '=' splits the argument, so "a=b=c" stores file "b=c" under "a". An empty name
        // is refused.
        if (!eq || eq == argv[i]) return Usage();
        UdtMake::Entry e;
        e.name.assign(argv[i], static_cast<size_t>(eq - argv[i]));
        e.method = method;
        if (!ReadFile(eq + 1, &e.data)) {
            std::fprintf(stderr, "udtmake: cannot read %s\n", eq + 1);
            return 1;
        }
        writer.Add(e);
    }
    std::string archive = writer.Finish();
    if (padTo >= 0 && !UdtMake::PadArchive(&archive, static_cast<size_t>(padTo))) {
        std::fprintf(stderr, "udtmake: the archive takes %zu bytes, more than %lld\n", archive.size(), padTo);
        return 1;
    }
    // Written beside the output and renamed at the end, so a failed write leaves an existing
    // output as it was.
    std::string temp = output + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "udtmake: cannot create %s\n", temp.c_str());
        return 1;
    }
    bool ok = std::fwrite(archive.data(), 1, archive.size(), f) == archive.size();
    // fclose stands first so that it runs even after a short write; flushing buffered bytes can
    // still fail here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), output.c_str()) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "udtmake: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
