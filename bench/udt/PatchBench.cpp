// The launcher's whole patch against `curl` + `arj x` on the same archive, in the same run.
//
// The benchmark makes a patch of game-like files (tables, scripts, models, textures, sounds and programs
// in subfolders), archives it with `arj a -m1` (the archiver's default method), and serves the list and
// the archive from a small HTTP server of its own on 127.0.0.1. Each round then runs, from a fresh
// installation at version 1:
//   project:  the patch worker (version list, download, extraction, commit, version record, music
//             archive), with the screen's waits set to 0;
//   baseline: `curl -o 2.patch URL && arj x -y 2.patch` in an empty folder.
// The two alternate round by round so that both meet the same machine. The figures are the medians.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "Platform/Socket.h"
#include "launcher/PatchWorker.h"

namespace fs = std::filesystem;

namespace {

// Largest accepted quotient of project time by baseline time. It only chooses the word "met" or
// "not met" in main's last line; the exit code does not depend on it.
constexpr double kGoal = 0.5;

// Makes one shell word of a path for std::system. Inside single quotes only the quote itself is
// special, so each one closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Tables and scripts: lines of words, numbers and names, with rows that repeat with small changes.
std::string TableText(std::mt19937& rng, size_t size) {
    static const char* kWords[] = {"monster", "skill", "item", "map", "land0001", "version", "the", "of", "Fire Bolt",
                                   "Vorlane", "Dararo", "wolf", "sword", "shield", "potion", "town", "AddPackage",
                                   "\xc7\xd1\xb1\xdb", "\xb8\xf3\xbd\xba\xc5\xcd", "local", "function", "end", "return"};
    std::string out;
    std::vector<std::string> rows;
    while (out.size() < size) {
        std::string row;
        // About a third of the rows copy a stored row and put a digit over one character, so the
        // archiver finds long matches with small breaks. A stored row has at least three columns
        // and a line end, so the modulo by its size is never by zero.
        if (!rows.empty() && rng() % 3 == 0) {
            row = rows[rng() % rows.size()];
            row[rng() % row.size()] = static_cast<char>('0' + rng() % 10);
        } else {
            for (int i = 0, n = 3 + static_cast<int>(rng() % 9); i < n; ++i) {
                if (rng() % 3 == 0) row += std::to_string(rng() % 100000);
                else row += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
                row += rng() % 4 ? '\t' : ' ';
            }
            row += "\r\n";
            // The pool stops growing at 400 rows; after that a new row replaces a random one, so
            // later copies reach back over varied distances. The altered copies themselves are not
            // stored.
            if (rows.size() < 400) rows.push_back(row);
            else rows[rng() % rows.size()] = row;
        }
        out += row;
    }
    // The loop ends at or past the wanted size, so the last row may be cut in the middle to make
    // the length exact.
    out.resize(size);
    return out;
}

// Models: vertex records of floats on smooth surfaces, with index lists.
std::string ModelData(std::mt19937& rng, size_t size) {
    std::string out = "MOD1";
    std::uniform_real_distribution<float> jitter(-0.01f, 0.01f);
    float phase = static_cast<float>(rng() % 1000) / 100.0f;
    for (uint32_t i = 0; out.size() < size; ++i) {
        // Before records 3000, 7096 and so on, up to 2048 two-byte indices are put in, so the
        // archiver meets two kinds of binary data in one file.
        if (i % 4096 == 3000) {
            for (uint16_t k = 0; k < 2048 && out.size() < size; ++k) {
                // Indices climb by about 3 with a jitter of 0 to 3, and the mask wraps them into
                // 16 bits.
                uint16_t index = static_cast<uint16_t>((i + k * 3 + rng() % 4) & 0xFFFF);
                out.append(reinterpret_cast<const char*>(&index), 2);
            }
        }
        // The angle starts again every 4096 records, so the same curve returns with the same
        // phase; only the jittered component of each 32-byte record keeps it from being an exact
        // repeat.
        float t = static_cast<float>(i % 4096) / 64.0f + phase;
        float v[8] = {std::cos(t) * 2.0f, std::sin(t * 0.5f), std::sin(t) * 2.0f, std::cos(t), 0.5f + jitter(rng), std::sin(t),
                      static_cast<float>(i % 64) / 64.0f, static_cast<float>(i / 64 % 64) / 64.0f};
        out.append(reinterpret_cast<const char*>(v), sizeof v);
    }
    out.resize(size);
    return out;
}

// Textures: 24-bit BMP pictures, flat colours with gradients, outlines and a little noise.
std::string Texture(std::mt19937& rng, int w, int h) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16,
    // while 256 needs 768 and takes no padding.
    const uint32_t row = static_cast<uint32_t>((w * 3 + 3) & ~3);
    const uint32_t pixels = row * static_cast<uint32_t>(h);
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Fields not set below
    // stay zero, which for the compression field means plain pixels.
    std::string out(54 + pixels, '\0');
    // Copied with memcpy because offsets such as 2 and 10 are not aligned for a 32-bit write.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    out[26] = 1;
    out[28] = 24;
    put32(34, pixels);
    uint8_t base[3] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
    int cell = 16 << (rng() % 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = reinterpret_cast<uint8_t*>(&out[54 + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3]);
            bool edge = x % cell == 0 || y % cell == 0;
            // A diagonal gradient, 40 more on every other square of the checkerboard, and on about
            // one pixel in eight a noise of 0 to 5.
            int shade = (x + y) / 8 + ((x / cell + y / cell) % 2) * 40 + (rng() % 8 == 0 ? static_cast<int>(rng() % 6) : 0);
            // The sum wraps at 256, so a base of 250 with a shade of 10 gives 4.
            for (int c = 0; c < 3; ++c) p[c] = edge ? 20 : static_cast<uint8_t>(base[c] + shade);
        }
    }
    return out;
}

// Sounds: 16-bit PCM of a few tones with noise; they hardly compress.
std::string Sound(std::mt19937& rng, size_t samples) {
    std::string out(44 + samples * 2, '\0');
    std::memcpy(&out[0], "RIFF", 4);
    std::memcpy(&out[8], "WAVEfmt ", 8);
    std::memcpy(&out[36], "data", 4);
    std::normal_distribution<float> noise(0.0f, 900.0f);
    float f1 = 0.01f + static_cast<float>(rng() % 100) / 2000.0f, f2 = f1 * 2.7f;
    for (size_t i = 0; i < samples; ++i) {
        float s = 6000.0f * std::sin(f1 * static_cast<float>(i)) + 2500.0f * std::sin(f2 * static_cast<float>(i)) + noise(rng);
        // Clamped first, since converting a float outside the range of int16_t is undefined.
        int16_t v = static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
        std::memcpy(&out[44 + i * 2], &v, 2);
    }
    return out;
}

// A tiny HTTP/1.1 server for the bench: GET /update/NAME from memory, one request per connection.
class CFileServer {
public:
    // Port 0 lets the system choose a free one, which BaseUrl then puts into the address. Without
    // a listener no thread starts, and Up tells the caller.
    explicit CFileServer(std::map<std::string, std::string> files) : m_files(std::move(files)) {
        m_listener = Platform::ListenTcp("127.0.0.1", 0, &m_port);
        if (m_listener != Platform::kNoSocket) m_thread = std::thread([this] { Serve(); });
    }
    // The thread is joined before the listener is closed, so Serve never waits on a closed handle.
    ~CFileServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_listener != Platform::kNoSocket) Platform::CloseSocket(m_listener);
    }
    bool Up() const { return m_listener != Platform::kNoSocket; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/update/"; }

private:
    void Serve() {
        while (!m_stop) {
            Platform::SocketHandle s = Platform::AcceptSocket(m_listener, 100);
            // A wait that ends without a client comes back to the m_stop test, which is how an
            // idle server notices the destructor.
            if (s == Platform::kNoSocket) continue;
            Answer(s);
            Platform::CloseSocket(s);
        }
    }
    void Answer(Platform::SocketHandle s) {
        std::string request;
        char buf[4096];
        // A request may arrive in pieces, so reading goes on until the blank line that ends the
        // headers. If the client closes or fails before that, it gets no answer.
        while (request.find("\r\n\r\n") == std::string::npos) {
            int n = Platform::ReceiveSocket(s, buf, sizeof buf);
            if (n <= 0) return;
            request.append(buf, static_cast<size_t>(n));
        }
        // Skips the four characters of "GET " and stops at the next space: "GET /update/2.patch
        // HTTP/1.1" gives "/update/2.patch", and dropping the eight-character prefix leaves the
        // key "2.patch".
        std::string path = request.substr(4, request.find(' ', 4) - 4);
        auto it = path.rfind("/update/", 0) == 0 ? m_files.find(path.substr(8)) : m_files.end();
        std::string head = it == m_files.end()
                               ? "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                               : "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                     std::to_string(it->second.size()) + "\r\nConnection: close\r\n\r\n";
        if (!SendAll(s, head.data(), head.size()) || it == m_files.end()) return;
        SendAll(s, it->second.data(), it->second.size());
    }
    // A send may take only part of the bytes, so the rest is offered again. The limit of 1 MiB a
    // call also keeps the length within an int.
    static bool SendAll(Platform::SocketHandle s, const char* p, size_t n) {
        while (n > 0) {
            int sent = Platform::SendSocket(s, p, static_cast<int>(std::min<size_t>(n, 1 << 20)));
            if (sent <= 0) return false;
            p += sent;
            n -= static_cast<size_t>(sent);
        }
        return true;
    }

    // Not changed once the thread runs, so Serve reads it without a lock.
    std::map<std::string, std::string> m_files;
    Platform::SocketHandle m_listener = Platform::kNoSocket;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// When a step of the constructor fails, it sets error and may leave server null, so error must be
// tested before anything else is used.
struct Fixture {
    fs::path root;
    std::string error;
    int64_t dataBytes = 0;
    int files = 0;
    int64_t archiveBytes = 0;
    std::string music;
    std::unique_ptr<CFileServer> server;

    Fixture() {
        root = fs::temp_directory_path() / ("vd-patch-bench-" + std::to_string(std::random_device{}()));
        fs::path src = root / "src";
        // The fixed seed makes the generated files the same from run to run with the same build.
        std::mt19937 rng(33);
        auto add = [&](const std::string& name, const std::string& bytes) {
            WriteBytes(src / name, bytes);
            dataBytes += static_cast<int64_t>(bytes.size());
            ++files;
        };
        for (int i = 0; i < 90; ++i)
            add("Data/Table" + std::to_string(i) + ".txt", TableText(rng, 20000 + rng() % 140000));
        for (int i = 0; i < 30; ++i)
            add("Script/Quest" + std::to_string(i) + ".lua", TableText(rng, 5000 + rng() % 40000));
        for (int i = 0; i < 40; ++i)
            add("Model/Mob" + std::to_string(i) + ".mod", ModelData(rng, 60000 + rng() % 300000));
        // Even numbers are 256 x 256 pixels and odd ones 512 x 256, so 196,662 and 393,270 bytes
        // with the header.
        for (int i = 0; i < 36; ++i)
            add("Texture/Tex" + std::to_string(i) + ".bmp", Texture(rng, 256 << (i % 2), 256));
        for (int i = 0; i < 12; ++i)
            add("Sound/Sfx" + std::to_string(i) + ".wav", Sound(rng, 100000 + rng() % 300000));
        // Real machine code: this program itself, twice under program names of the installation.
        std::string self = ReadBytes("/proc/self/exe");
        add("VorlaneDararo", self);
        add("Brakkel", self);

        std::string archive = (root / "2.patch").string();
        // Run from inside src so that names are stored relative to it; the archive lies outside,
        // so it cannot take itself in. The quoted star reaches arj unexpanded.
        if (std::system(("cd " + Quote(src.string()) + " && " VD_ARJ " a -y -r -m1 " + Quote(archive) + " '*' >/dev/null").c_str()) != 0) {
            error = "arj a failed";
            return;
        }
        // The installation's music archive: a small one of its own.
        WriteBytes(root / "music/readme.txt", "music");
        std::string musicPath = (root / "Music.dll").string();
        if (std::system(("cd " + Quote((root / "music").string()) + " && " VD_ARJ " a -y " + Quote(musicPath) + " readme.txt >/dev/null").c_str()) != 0) {
            error = "arj a failed";
            return;
        }
        music = ReadBytes(musicPath);
        std::string patch = ReadBytes(archive);
        archiveBytes = static_cast<int64_t>(patch.size());
        // Each line holds a version and its archive's size. The server has no file for version 1,
        // where every round starts.
        std::string list = "1 100\n2 " + std::to_string(patch.size()) + "\n";
        server = std::make_unique<CFileServer>(std::map<std::string, std::string>{{"patch1.txt", list}, {"2.patch", patch}});
        if (!server->Up()) error = "no loopback listener";
    }
    ~Fixture() {
        server.reset();
        // With an error code, a folder that cannot be deleted does not throw out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // An empty folder of that name below the root.
    fs::path Fresh(const std::string& name) const {
        fs::path p = root / name;
        std::error_code ec;
        fs::remove_all(p, ec);
        fs::create_directories(p);
        return p;
    }
};

Fixture& Data() {
    // Built on the first call, so the files and the archive are made before the first timed round;
    // destroyed at exit, which removes the folder.
    static Fixture f;
    return f;
}

// Takes a copy, so the caller's order stays. 3, 1, 2 gives 2; 4, 1, 3, 2 gives 2.5; an empty list
// gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Filled only by runs whose rounds all succeeded; main reads them for its summary.
std::vector<double> g_project, g_baseline;

// The patch worker from a fresh installation at version 1; its time, or < 0 when it failed.
double RunProject(const Fixture& f, std::string* why) {
    fs::path install = f.Fresh("install");
    WriteBytes(install / "Music.dll", f.music);
    CPatchWorker::WriteVersion(install.string(), 1);
    CPatchWorker::Config c;
    c.baseUrl = f.server->BaseUrl();
    c.installFolder = install.string();
    c.reportWaitMs = 0;
    c.musicDllSize = static_cast<long long>(f.music.size());
    CPatchWorker worker(c);
    // The clock starts after the installation is laid out and the worker constructed, so it covers
    // only the run from Start to the end of the wait.
    auto start = Clock::now();
    worker.Start();
    worker.WaitForEnd(120000);
    double t = Seconds(Clock::now() - start);
    CPatchStatus s = worker.GetStatus();
    // Success needs both the worker's own word and version 2 on disk, so a run that did not finish
    // within the wait is not counted as a time.
    if (!s.m_bSucceeded || CPatchWorker::ReadVersion(install.string()) != 2) {
        std::vector<std::string> reports = worker.GetReports();
        *why = "the patch failed: " + (reports.size() > 1 ? reports[reports.size() - 2] : s.m_strStatus1);
        return -1;
    }
    return t;
}

double RunBaseline(const Fixture& f) {
    fs::path out = f.Fresh("baseline");
    // With -f curl fails on an HTTP error, and && then keeps arj from running. The time includes
    // starting the shell and both programs.
    std::string cmd = "cd " + Quote(out.string()) + " && " VD_CURL " -s -f -o 2.patch " + Quote(f.server->BaseUrl() + "2.patch") +
                      " && " VD_ARJ " x -y 2.patch >/dev/null";
    auto start = Clock::now();
    int rc = std::system(cmd.c_str());
    double t = Seconds(Clock::now() - start);
    return rc == 0 ? t : -1;
}

// One round: the project's patch and the baseline, one right after the other, each round's first the
// other's in the next; the project's time is the benchmark's, the baseline's and the ratio are its counters.
void BM_PatchAgainstCurlArj(benchmark::State& state) {
    Fixture& f = Data();
    if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
    std::vector<double> project, baseline;
    bool projectFirst = true;
    for (auto _ : state) {
        std::string why;
        double p = 0, b = 0;
        if (projectFirst) {
            p = RunProject(f, &why);
            // If the first of the two fails, the other is not run and gets 0, so the checks below
            // report the one that really failed.
            b = p < 0 ? 0 : RunBaseline(f);
        } else {
            b = RunBaseline(f);
            p = b < 0 ? 0 : RunProject(f, &why);
        }
        projectFirst = !projectFirst;
        if (p < 0) return state.SkipWithError(why.c_str());
        if (b < 0) return state.SkipWithError("curl or arj x failed");
        // Only the project's time goes to the benchmark; the baseline run in the same iteration is
        // left out of it.
        state.SetIterationTime(p);
        project.push_back(p);
        baseline.push_back(b);
    }
    g_project.insert(g_project.end(), project.begin(), project.end());
    g_baseline.insert(g_baseline.end(), baseline.begin(), baseline.end());
    state.counters["curl_arj_ms"] = Median(baseline) * 1000;
    // The quotient of the two medians, not the median of each round's quotient: 0.2 s against 0.5
    // s gives 0.4.
    state.counters["ratio"] = Median(project) / Median(baseline);
    state.counters["archive_MiB"] = static_cast<double>(f.archiveBytes) / (1 << 20);
    state.counters["data_MiB"] = static_cast<double>(f.dataBytes) / (1 << 20);
    state.counters["files"] = f.files;
}
// Nine rounds make the median a time really measured; the project goes first in five of them.
BENCHMARK(BM_PatchAgainstCurlArj)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // Empty when the benchmark was filtered out or skipped. The test also keeps Data() from
    // building the whole fixture just for this line.
    if (!g_project.empty()) {
        double p = Median(g_project), b = Median(g_baseline);
        // The goal is tested on the unrounded quotient, so 0.5004 prints as 0.500 and still says
        // "not met".
        std::printf("patch of a %.1f MiB archive (%d files, %.1f MiB): project %.1f ms, curl + arj x %.1f ms, ratio %.3f (goal <= %.2f: %s)\n",
                    static_cast<double>(Data().archiveBytes) / (1 << 20), Data().files, static_cast<double>(Data().dataBytes) / (1 << 20),
                    p * 1000, b * 1000, p / b, kGoal, p / b <= kGoal ? "met" : "not met");
    }
    benchmark::Shutdown();
    return 0;
}
