// UDT extraction speed against the arj program (as a subprocess) on the same archives, one made by
// `arj a -m1` to `arj a -m4` each. Bytes per second count the extracted data; the counters give the data's
// and the archive's sizes in MiB.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include "launcher/UdtExtractor.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 4;
constexpr size_t kFileSize = size_t{3} << 20;
constexpr double kMiB = 1 << 20;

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

// The source files (shared) and one archive per method.
struct Fixture {
    fs::path root;
    int64_t dataBytes = 0;
    std::map<int, std::string> archives;
    Fixture() {
        root = fs::temp_directory_path() / ("vd-udt-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "src");
        for (int i = 0; i < kFiles; ++i) {
            std::string data = PatchData(kFileSize, static_cast<uint32_t>(i + 1));
            std::ofstream(root / "src" / ("part" + std::to_string(i) + ".dat"), std::ios::binary) << data;
            dataBytes += static_cast<int64_t>(data.size());
        }
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The archive of the method, made on first use; "" when arj fails.
    const std::string& Archive(int method) {
        auto it = archives.find(method);
        if (it != archives.end()) return it->second;
        std::string path = (root / ("bench-m" + std::to_string(method) + ".arj")).string();
        std::string cmd = "cd '" + (root / "src").string() + "' && " VD_ARJ " a -y -m" + std::to_string(method) + " '" +
                          path + "' '*' >/dev/null";
        if (std::system(cmd.c_str()) != 0) path.clear();
        return archives[method] = path;
    }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

// What every run of a method reports beside its time.
void Describe(benchmark::State& state, const Fixture& f, const std::string& archive) {
    state.SetBytesProcessed(state.iterations() * f.dataBytes);
    state.counters["data_MiB"] = static_cast<double>(f.dataBytes) / kMiB;
    state.counters["archive_MiB"] = static_cast<double>(fs::file_size(archive)) / kMiB;
}

void BM_ExtractUdtArchive(benchmark::State& state) {
    Fixture& f = Data();
    const std::string& archive = f.Archive(static_cast<int>(state.range(0)));
    if (archive.empty()) return state.SkipWithError("arj a failed");
    fs::path out = f.root / ("ours-m" + std::to_string(state.range(0)));
    fs::create_directories(out);
    CUdtExtractor extractor({out.string()});
    for (auto _ : state) {
        if (extractor.Extract(archive, UDT_MODE_EXTRACT) != kFiles) state.SkipWithError(extractor.GetError().c_str());
    }
    Describe(state, f, archive);
}
BENCHMARK(BM_ExtractUdtArchive)->DenseRange(1, 4)->ArgName("method")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArjExtract(benchmark::State& state) {
    Fixture& f = Data();
    const std::string& archive = f.Archive(static_cast<int>(state.range(0)));
    if (archive.empty()) return state.SkipWithError("arj a failed");
    fs::path out = f.root / ("arj-m" + std::to_string(state.range(0)));
    fs::create_directories(out);
    std::string cmd = "cd '" + out.string() + "' && " VD_ARJ " x -y '" + archive + "' >/dev/null";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("arj x failed");
    }
    Describe(state, f, archive);
}
BENCHMARK(BM_ArjExtract)->DenseRange(1, 4)->ArgName("method")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
