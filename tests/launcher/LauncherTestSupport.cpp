/*
 * Supplies the launcher's tests with seeded data, folder snapshots, shell commands and a local
 * update server. The server is a Python script in the background, and the tests talk to it through
 * files in its work folder: it leaves its port there, SetRules replaces its rules and Requests
 * reads its log. Start has to come first, as it sets the folder and the port that the other
 * methods build on. Stop ends the script through a request of its own.
 */
#include "LauncherTestSupport.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <zlib.h>
#include "Platform/Http.h"

namespace fs = std::filesystem;

namespace LauncherTest {

// Maps each path, relative to the folder, to the file's content. Folders get a marker, so that an
// empty one made or removed shows when two snapshots are compared.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    // With an error code the iterator of a folder that cannot be opened equals the end, so the
    // result is an empty map.
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), folder).string();
        out[rel] = it->is_directory() ? std::string("<dir>") : ReadFile(it->path().string());
    }
    return out;
}

// Text that compresses well: one step in four, on average, repeats an earlier phrase, which gives
// long matches at varied distances.
std::string TextData(uint32_t seed, size_t size) {
    static const char* kWords[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "Vorlane",
                                   "Dararo", "patch", "archive", "version", "server", "update", "launcher",
                                   "\xc7\xd1\xb1\xdb", "map", "land0001", "monster", "skill", "item", "\n", "\n"};
    std::mt19937 rng(seed);
    std::string out;
    std::vector<std::string> phrases;
    while (out.size() < size) {
        if (!phrases.empty() && rng() % 4 == 0) {
            out += phrases[rng() % phrases.size()];
            continue;
        }
        std::string phrase;
        int n = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < n; ++i) {
            // The line break is in the table twice, so about one word in twelve is one.
            phrase += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
            phrase += ' ';
        }
        // Past 500 phrases new ones are still written but no longer remembered for repeating.
        if (phrases.size() < 500) phrases.push_back(phrase);
        out += phrase;
    }
    // The last phrase usually runs over, so the text is cut to the exact size, even inside a word.
    out.resize(size);
    return out;
}

// Mixes runs, noise and copies, so that a compressor meets its different cases in one input. Two
// of the four values lead to the copy.
std::string BinaryData(uint32_t seed, size_t size) {
    std::mt19937 rng(seed);
    std::string out;
    out.reserve(size);
    while (out.size() < size) {
        switch (rng() % 4) {
            case 0:  // a run
                out.append(1 + rng() % 300, static_cast<char>(rng()));
                break;
            case 1:  // noise
                for (int i = 0, n = static_cast<int>(rng() % 64); i < n; ++i) out += static_cast<char>(rng());
                break;
            default:  // a copy from far or near back
                if (out.size() > 16) {
                    // Never more than what is already written, so the copy below starts inside the
                    // string.
                    size_t dist = 1 + rng() % std::min<size_t>(out.size(), rng() % 2 ? 30000 : 64);
                    size_t len = 3 + rng() % 400;
                    // Byte by byte, because the length may pass the distance: with a distance of 1
                    // the last byte is repeated, and a block copy could not read what it has yet
                    // to write.
                    for (size_t i = 0; i < len; ++i) out += out[out.size() - dist];
                }
                break;
        }
    }
    out.resize(size);
    return out;
}

std::string RandomData(uint32_t seed, size_t size) {
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(rng());
    return out;
}

uint32_t ZlibCrc32(const std::string& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* p = reinterpret_cast<const Bytef*>(bytes.data());
    for (size_t left = bytes.size(); left > 0;) {  // zlib takes at most a uInt at a time
        uInt n = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
        crc = crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return static_cast<uint32_t>(crc);
}

// A quote inside closes the string, adds an escaped quote and opens it again: o'k becomes
// 'o'\''k'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// The folder is quoted here, but the command goes to the shell as it is, so callers quote its
// parts. If the folder cannot be entered, the command does not run and the code of cd comes back.
int Run(const std::string& folder, const std::string& command) {
    int status = std::system(("cd " + Quote(folder) + " && " + command).c_str());
    // The exit code sits in the second byte of the status: an exit with 3 gives 0x0300 and so 3.
    return status == -1 ? -1 : (status >> 8) & 0xFF;
}

std::string ArjProgram() { return VD_ARJ; }

std::string SilentWav() {
    const uint32_t samples = 220;  // 10 ms at 22050 Hz, 16-bit mono
    std::string w;
    // Lowest byte first, as the format wants it, whatever the byte order of the machine.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) w += static_cast<char>(v >> (8 * i)); };
    w += "RIFF";
    // What follows this field: 36 bytes of headers and 440 of samples make 476, in a file of 484
    // bytes.
    u32(36 + samples * 2);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    w += "data";
    u32(samples * 2);
    w.append(samples * 2, '\0');
    return w;
}

// The address stands in subjectAltName because clients check the host of the URL against it, and
// BaseUrl uses the bare address.
bool MakeTestCertificate(const std::string& folder) {
    return Run(folder, Quote(VD_OPENSSL) +
                           " req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 1 "
                           "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1") == 0;
}

// Ends the server even when a test leaves early on a failed assertion.
CUpdateServer::~CUpdateServer() { Stop(); }

bool CUpdateServer::Start(const std::string& root, const std::string& workFolder, bool tls, const std::string& cert,
                          const std::string& key) {
    m_work = workFolder;
    m_bTls = tls;
    m_cert = cert;
    std::error_code ec;
    fs::create_directories(m_work, ec);
    std::string cmd = Quote(VD_PYTHON3) + " " + Quote(VD_PATCH_SERVER) + " --root " + Quote(root) + " --port-file " +
                      Quote(m_work + "/port") + " --rules " + Quote(m_work + "/rules.json") + " --log " +
                      Quote(m_work + "/requests.log") + " --lifetime 180";
    if (tls) cmd += " --tls " + Quote(cert) + " " + Quote(key);
    // The & lets the shell return at once, so a 0 from it does not yet mean that the server runs;
    // the port file tells that.
    cmd += " >" + Quote(m_work + "/server.out") + " 2>&1 &";
    if (std::system(cmd.c_str()) != 0) return false;
    // Waits up to 10 s, in steps of 50 ms.
    for (int i = 0; i < 200; ++i) {
        std::string port = ReadFile(m_work + "/port");
        if (!port.empty()) {
            m_nPort = std::atoi(port.c_str());
            return m_nPort > 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string CUpdateServer::BaseUrl() const {
    return std::string(m_bTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_nPort) + "/update/";
}

// Written aside and then renamed over the old file, so that the server does not meet half-written
// rules.
void CUpdateServer::SetRules(const std::string& json) {
    WriteFile(m_work + "/rules.json.tmp", json);
    std::error_code ec;
    fs::rename(m_work + "/rules.json.tmp", m_work + "/rules.json", ec);
}

std::vector<std::string> CUpdateServer::Requests() const {
    std::vector<std::string> out;
    std::istringstream s(ReadFile(m_work + "/requests.log"));
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

void CUpdateServer::Stop() {
    // Port 0 means not started or already stopped, which makes a second Stop harmless, as when the
    // destructor follows an explicit one.
    if (m_nPort == 0) return;
    Platform::HttpOptions options;
    // The server's own certificate is self-signed, so over https the request to quit would be
    // refused without it.
    options.caFile = m_cert;
    options.connectTimeoutMs = 2000;
    options.stallTimeoutMs = 2000;
    std::string url = std::string(m_bTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_nPort) + "/quit";
    // The result is ignored, and the two limits of 2 s keep a server that is already gone from
    // holding up the test.
    Platform::HttpDownload(url, m_work + "/quit.txt", {}, nullptr, options);
    m_nPort = 0;
}

}  // namespace LauncherTest
