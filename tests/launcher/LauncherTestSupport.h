// Shared helpers of the launcher tests: folder snapshots, test data, the `arj`
// program and the loopback update server.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/Folders.h"

namespace LauncherTest {

// Temporary folders and whole files are the test library's.
using CTempFolder = support::TempFolder;
using support::Exists;
using support::ReadFile;
using support::WriteFile;

// Every file below the folder: relative path -> contents ("<dir>" for a folder).
std::map<std::string, std::string> Snapshot(const std::string& folder);

// Reproducible data: text-like (words, repeated phrases) or binary with structure, so every method
// finds matches at many distances.
std::string TextData(uint32_t seed, size_t size);
std::string BinaryData(uint32_t seed, size_t size);
std::string RandomData(uint32_t seed, size_t size);

// The CRC-32 of the bytes by zlib, a reckoning independent of the launcher's own.
uint32_t ZlibCrc32(const std::string& bytes);

// Runs a shell command in a folder; its exit status.
int Run(const std::string& folder, const std::string& command);
std::string Quote(const std::string& s);
// The arj program's path ("" when the build did not find it).
std::string ArjProgram();

// A self-signed certificate for 127.0.0.1, "cert.pem" and "key.pem" in the folder; false when openssl fails.
bool MakeTestCertificate(const std::string& folder);

// A tiny PCM WAV file (a few milliseconds of silence).
std::string SilentWav();

// The loopback update server (patch_server.py) serving a folder under /update/.
class CUpdateServer {
public:
    CUpdateServer() = default;
    ~CUpdateServer();
    // Starts it on an ephemeral port; false when it did not come up within 10 s.
    bool Start(const std::string& root, const std::string& workFolder, bool tls = false, const std::string& cert = {},
               const std::string& key = {});
    std::string BaseUrl() const;  // "http://127.0.0.1:PORT/update/"
    int Port() const { return m_nPort; }
    // Per-file behaviour, as JSON: {"6.patch": {"status": 404}}.
    void SetRules(const std::string& json);
    // The paths requested so far, oldest first.
    std::vector<std::string> Requests() const;
    void Stop();

private:
    std::string m_work;
    int m_nPort = 0;
    bool m_bTls = false;
    std::string m_cert;
};

}  // namespace LauncherTest
