// Archive bytes from the fuzzer, checked, listed and extracted into a folder that is wiped after each run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include "launcher/UdtExtractor.h"

namespace fs = std::filesystem;

namespace {

struct Folders {
    fs::path root, out;
    std::string archive;
    Folders() {
        root = fs::temp_directory_path() / ("vd-udt-fuzz-" + std::to_string(std::random_device{}()));
        out = root / "out";
        fs::create_directories(out);
        archive = (root / "input.udt").string();
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folders folders;
    std::FILE* f = std::fopen(folders.archive.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // Entries of a few megabytes at most, so that a tiny input cannot ask for gigabytes of output.
    CUdtExtractor extractor({folders.out.string(), nullptr, 4u << 20});
    extractor.IsArchive(folders.archive);
    extractor.Extract(folders.archive, UDT_MODE_LIST);
    int count = extractor.Extract(folders.archive, UDT_MODE_EXTRACT);
    // Nothing may land outside the output folder, and a refused archive leaves it empty.
    std::error_code ec;
    bool empty = fs::is_empty(folders.out, ec);
    if (count == 0 && !empty) __builtin_trap();
    for (const auto& e : fs::directory_iterator(folders.root, ec)) {
        std::string name = e.path().filename().string();
        if (name != "out" && name != "input.udt") __builtin_trap();
    }
    fs::remove_all(folders.out, ec);
    fs::create_directories(folders.out, ec);
    return 0;
}
