// Preloaded into the real client by the crowd test: every 100 ms it writes the process's live heap (the
// allocator's bytes in use, mmapped blocks included) and its resident size to the file named by
// VD_HEAP_PROBE, as one line "live <bytes> resident <bytes>", replaced whole.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

size_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void Watch(std::string path) {
    const std::string part = path + ".part";
    for (;;) {
        const struct mallinfo2 m = mallinfo2();
        if (FILE* f = std::fopen(part.c_str(), "w")) {
            std::fprintf(f, "live %zu resident %zu\n", m.uordblks + m.hblkhd, ResidentBytes());
            std::fclose(f);
            std::rename(part.c_str(), path.c_str());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

struct Start {
    Start() {
        const char* path = std::getenv("VD_HEAP_PROBE");
        if (path && *path) std::thread(Watch, std::string(path)).detach();
    }
} g_start;

}  // namespace
