// UDT extraction speed against the arj program (as a subprocess) on the same archive, made by `arj a -m1`.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include "launcher/UdtExtractor.h"

namespace fs = std::filesystem;

namespace {

// Game-patch-like contents: text with repeated phrases, and binary data with runs and copies.
std::string PatchData(size_t size, uint32_t seed) {
    static const char* kWords[] = {"monster", "skill", "item", "map", "land0001", "version", "the", "of", "\n",
                                   "0.5", "1024", "Vorlane", "=", "{", "}", "\t"};
    std::mt19937 rng(seed);
    std::string out;
    while (out.size() < size) {
        if (rng() % 2) {
            for (int i = 0, n = 20 + static_cast<int>(rng() % 200); i < n; ++i) {
                out += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
                out += ' ';
            }
        } else {
            for (int i = 0, n = static_cast<int>(rng() % 64); i < n; ++i) out += static_cast<char>(rng());
            if (out.size() > 40000) {
                size_t dist = 1 + rng() % 26000, len = 3 + rng() % 250;
                for (size_t i = 0; i < len; ++i) out += out[out.size() - dist];
            }
            out.append(rng() % 100, static_cast<char>(rng()));
        }
    }
    out.resize(size);
    return out;
}

struct Fixture {
    fs::path root;
    std::string archive;
    int64_t bytes = 0;
    Fixture() {
        root = fs::temp_directory_path() / ("vd-udt-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "src");
        for (int i = 0; i < 4; ++i) {
            std::string data = PatchData(3 << 20, static_cast<uint32_t>(i + 1));
            std::ofstream(root / "src" / ("part" + std::to_string(i) + ".dat"), std::ios::binary) << data;
            bytes += static_cast<int64_t>(data.size());
        }
        archive = (root / "bench.arj").string();
        std::string cmd = "cd '" + (root / "src").string() + "' && " VD_ARJ " a -y -m1 '" + archive + "' '*' >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "arj a failed\n");
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

void BM_ExtractUdtArchive(benchmark::State& state) {
    Fixture& f = Data();
    fs::path out = f.root / "ours";
    fs::create_directories(out);
    CUdtExtractor extractor({out.string()});
    for (auto _ : state) {
        if (extractor.Extract(f.archive, UDT_MODE_EXTRACT) != 4) state.SkipWithError(extractor.GetError().c_str());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(f.archive)) / 1e6;
}
BENCHMARK(BM_ExtractUdtArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArjExtract(benchmark::State& state) {
    Fixture& f = Data();
    fs::path out = f.root / "arj";
    fs::create_directories(out);
    std::string cmd = "cd '" + out.string() + "' && " VD_ARJ " x -y '" + f.archive + "' >/dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("arj x failed");
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_ArjExtract)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
