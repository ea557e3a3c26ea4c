#include "launcher/UdtExtractor.h"
#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include "Platform/Files.h"
#include "launcher/UdtDecoder.h"
#include "launcher/UdtFormat.h"

namespace fs = std::filesystem;

namespace {

// Entry names longer than this are beyond the extractor's limits.
constexpr size_t kMaxNameLength = 259;
constexpr uint32_t kOwnerExecute = 0100;
// A run stages its entries in a folder of this name in the output folder; replaced files wait there
// under the entry's number with this suffix.
constexpr char kStagingPrefix[] = ".udt-";
constexpr char kBackupSuffix[] = ".old";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;


long long FileLength(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long long n = std::ftell(f);
    std::rewind(f);
    return n;
}

// The name as a relative path below the output folder ('/'-separated), or "" when it would leave it:
// empty, absolute, with a drive letter or a ".." component, or too long.
std::string SafeName(const std::string& raw) {
    if (raw.empty() || raw.size() > kMaxNameLength) return {};
    std::string s = raw;
    for (char& c : s)
        if (c == '\\') c = '/';
    if (s[0] == '/' || (s.size() >= 2 && s[1] == ':')) return {};
    if (s.back() == '/') return {};
    std::string out;
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = s.find('/', i);
        if (j == std::string::npos) j = s.size();
        std::string part = s.substr(i, j - i);
        if (part == "..") return {};
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        i = j + 1;
    }
    return out;
}

// A whole archive file.
class CFileSource : public IUdtSource {
public:
    CFileSource(std::FILE* f, uint64_t length) : m_f(f), m_nLength(length) {}
    size_t Read(uint8_t* dst, size_t, size_t max, bool* failed) override {
        size_t got = std::fread(dst, 1, max, m_f);
        if (got < max && std::ferror(m_f)) *failed = true;
        return got;
    }
    bool Skip(uint64_t n) override { return std::fseek(m_f, static_cast<long>(n), SEEK_CUR) == 0; }
    uint64_t Length() const override { return m_nLength; }

private:
    std::FILE* m_f;
    uint64_t m_nLength;
};

const char* DecodeText(Udt::DecodeResult r) {
    switch (r) {
        case Udt::DecodeResult::BadTable: return UdtText::kBadHuffman;
        case Udt::DecodeResult::BadData: return UdtText::kBadData;
        case Udt::DecodeResult::ReadFailed: return UdtText::kCantRead;
        case Udt::DecodeResult::WriteFailed: return UdtText::kDiskFull;
        case Udt::DecodeResult::Canceled: return UdtText::kCanceled;
        case Udt::DecodeResult::Ok: break;
    }
    return "";
}

thread_local std::string t_strLastError;

}  // namespace

struct CUdtExtractor::Header {
    uint8_t archiverVersion = 0;
    uint8_t minVersion = 0;
    uint8_t hostOs = 0;
    uint8_t flags = 0;
    uint8_t method = 0;
    uint8_t fileType = 0;
    uint32_t compressedSize = 0;
    uint32_t originalSize = 0;
    uint32_t fileCrc = 0;
    uint16_t accessMode = 0;
    std::string name;
    std::string comment;
};

enum { kHeaderOk, kHeaderEnd, kHeaderError };

// The archive through a buffer, front to back: headers are read from it and each entry's data passes
// through it to the decoder.
class CUdtExtractor::CReader : public Udt::IInput {
public:
    explicit CReader(IUdtSource& source) : m_source(source), m_buf(new uint8_t[kBufferSize]) {}

    // Buffers at least n bytes (n <= kBufferSize) from the position when the archive has them; the
    // number buffered.
    size_t Ensure(size_t n) {
        if (m_end - m_at >= n || m_bFailed) return m_end - m_at;
        std::memmove(m_buf.get(), m_buf.get() + m_at, m_end - m_at);
        m_end -= m_at;
        m_at = 0;
        while (m_end < n) {
            size_t got = m_source.Read(m_buf.get() + m_end, n - m_end, kBufferSize - m_end, &m_bFailed);
            m_end += got;
            if (got == 0 || m_bFailed) break;
        }
        return m_end - m_at;
    }
    const uint8_t* Data() const { return m_buf.get() + m_at; }
    void Advance(size_t n) {
        m_at += n;
        m_nPos += n;
    }
    bool ReadExact(void* dst, size_t n) {
        if (Ensure(n) < n) return false;
        std::memcpy(dst, Data(), n);
        Advance(n);
        return true;
    }
    bool Skip(uint64_t n) {
        size_t have = m_end - m_at;
        if (n <= have) {
            Advance(static_cast<size_t>(n));
            return true;
        }
        m_nPos += n;
        m_at = m_end = 0;
        if (!m_source.Skip(n - have)) m_bFailed = true;
        return !m_bFailed;
    }
    // Bytes of the archive after the position.
    uint64_t Left() const { return m_nPos < m_source.Length() ? m_source.Length() - m_nPos : 0; }

    // The next entry's data, for the decoder; SkipData passes over what it left unread.
    void BeginData(uint64_t size) { m_nDataLeft = size; }
    bool SkipData() {
        uint64_t n = m_nDataLeft;
        m_nDataLeft = 0;
        return Skip(n);
    }
    size_t Read(uint8_t* dst, size_t size, bool* failed) override {
        if (m_nDataLeft == 0) return 0;
        size_t want = static_cast<size_t>(std::min<uint64_t>({uint64_t{size}, m_nDataLeft, uint64_t{kBufferSize}}));
        size_t n = std::min(Ensure(want), want);
        if (n < want) *failed = true;
        std::memcpy(dst, Data(), n);
        Advance(n);
        m_nDataLeft -= n;
        return n;
    }

private:
    static constexpr size_t kBufferSize = 1 << 18;
    IUdtSource& m_source;
    std::unique_ptr<uint8_t[]> m_buf;
    size_t m_at = 0;
    size_t m_end = 0;
    uint64_t m_nPos = 0;
    uint64_t m_nDataLeft = 0;
    bool m_bFailed = false;
};

// Writes the staged files and reckons their CRC-32 on a thread of its own, so that the next bytes are
// decoded meanwhile. Jobs run in the order given; the first failure is kept, and later blocks are
// dropped (their files are still closed). Without a thread it does the work at once.
class CUdtExtractor::CWriter {
public:
    CWriter() {
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
        }
    }
    ~CWriter() { Finish(); }
    CWriter(const CWriter&) = delete;
    CWriter& operator=(const CWriter&) = delete;

    // A block of the file (copied); false once a job has failed.
    bool Write(std::FILE* f, const uint8_t* data, size_t size) {
        Job job{f, TakeBuffer(), false, 0, {}};
        job.data.assign(data, data + size);
        return Push(std::move(job));
    }
    // The file is whole: closed, and its CRC compared with crc when check is set.
    void Close(std::FILE* f, bool check, uint32_t crc, const std::string& entry) { Push(Job{f, {}, true, check ? 1 : 0, crc, entry}); }
    bool Failed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_strError.empty();
    }
    // Waits for every job; the first failure's text and entry ("" when none).
    void Finish(std::string* error = nullptr, std::string* entry = nullptr) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_bDone = true;
            m_cv.notify_all();
        }
        if (m_thread.joinable()) m_thread.join();
        if (error) *error = m_strError;
        if (entry) *entry = m_strEntry;
    }

private:
    struct Job {
        std::FILE* f;
        std::vector<uint8_t> data;
        bool close;
        int check;
        uint32_t crc;
        std::string entry;
    };
    // Blocks in flight at most; the decoder waits for room beyond that.
    static constexpr size_t kMaxQueued = 8;

    std::vector<uint8_t> TakeBuffer() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.empty()) return {};
        std::vector<uint8_t> b = std::move(m_free.back());
        m_free.pop_back();
        return b;
    }
    bool Push(Job job) {
        if (!m_thread.joinable()) {
            Do(job);
            return m_strError.empty();
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_jobs.size() < kMaxQueued; });
        m_jobs.push_back(std::move(job));
        m_cv.notify_all();
        return m_strError.empty();
    }
    void Run() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait(lock, [this] { return !m_jobs.empty() || m_bDone; });
                if (m_jobs.empty()) return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_cv.notify_all();
            }
            Do(job);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (job.data.capacity() && m_free.size() < kMaxQueued) m_free.push_back(std::move(job.data));
        }
    }
    // Runs on the writer's thread (or the caller's); m_strError is changed only here, under the lock.
    void Do(Job& job) {
        bool failed;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            failed = !m_strError.empty();
        }
        const char* error = nullptr;
        if (!job.close) {
            if (!failed) {
                if (std::fwrite(job.data.data(), 1, job.data.size(), job.f) != job.data.size()) error = UdtText::kDiskFull;
                m_crc = Udt::Crc32(job.data.data(), job.data.size(), m_crc);
            }
        } else {
            if (std::fclose(job.f) != 0) error = UdtText::kDiskFull;
            else if (job.check && m_crc != job.crc) error = UdtText::kCrcError;
            m_crc = 0;
        }
        if (error && !failed) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_strError = error;
            m_strEntry = job.entry;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_jobs;
    std::vector<std::vector<uint8_t>> m_free;
    bool m_bDone = false;
    std::string m_strError;
    std::string m_strEntry;
    uint32_t m_crc = 0;  // of the file being written; the writer's thread only
    std::thread m_thread;
};

// One staged file's bytes, handed to the writer.
class CUdtExtractor::CStagedOutput : public Udt::IOutput {
public:
    CStagedOutput(CWriter& writer, std::FILE* f) : m_writer(writer), m_f(f) {}
    bool Write(const uint8_t* data, size_t size) override { return m_writer.Write(m_f, data, size); }

private:
    CWriter& m_writer;
    std::FILE* m_f;
};


// Mode 'X' writes only entries of a format version, method and file type it knows; the rest are skipped.
bool CUdtExtractor::Extractable(const Header& h) {
    return h.minVersion <= Udt::kMaxExtractVersion && !(h.flags & Udt::kFlagGarbled) && h.method <= 4 &&
           !(h.method == 4 && h.archiverVersion == 1) && h.fileType <= Udt::kTypeText;
}

bool CUdtExtractor::Fail(const char* text, const std::string& entry) {
    m_strError = text;
    m_strErrorEntry = entry;
    return false;
}

std::string CUdtExtractor::OutputFolder() const {
    std::string out = m_options.outputFolder.empty() ? Platform::ProgramFolder() : m_options.outputFolder;
    while (out.size() > 1 && (out.back() == '/' || out.back() == '\\')) out.pop_back();
    return out;
}

// The first position with the header id, a basic-header size of at most 2600 and a matching CRC; the
// reader is left there.
bool CUdtExtractor::FindMainHeader(CReader& r) {
    constexpr size_t kStep = 1 << 16;
    constexpr size_t kOverlap = 4 + Udt::kMaxBasicHeader + 4;
    for (;;) {
        size_t n = r.Ensure(kStep + kOverlap);
        const uint8_t* buf = r.Data();
        bool last = n < kStep + kOverlap;  // the archive ends within this window
        size_t scan = last ? n : kStep;
        for (size_t i = 0; i < scan && i + 1 < n; ++i) {
            if (buf[i] != Udt::kHeaderId0 || buf[i + 1] != Udt::kHeaderId1) continue;
            if (i + 4 > n) continue;
            size_t size = Udt::Get16(&buf[i + 2]);
            if (size > static_cast<size_t>(Udt::kMaxBasicHeader) || i + 4 + size + 4 > n) continue;
            if (Udt::Crc32(&buf[i + 4], size) == Udt::Get32(&buf[i + 4 + size])) {
                r.Advance(i);
                return true;
            }
        }
        if (last) return false;
        r.Advance(kStep);
    }
}

int CUdtExtractor::ReadHeader(CReader& r, bool main, Header* h) {
    uint8_t head[4];
    if (!r.ReadExact(head, 4)) return Fail(UdtText::kCantRead), kHeaderError;
    if (Udt::Get16(head) != Udt::kHeaderId) return Fail(main ? UdtText::kNotArchive : UdtText::kBadHeader), kHeaderError;
    size_t size = Udt::Get16(head + 2);
    if (size == 0) {
        if (main) return Fail(UdtText::kInvalidComment), kHeaderError;
        return kHeaderEnd;
    }
    if (size > static_cast<size_t>(Udt::kMaxBasicHeader)) return Fail(UdtText::kBadHeader), kHeaderError;
    uint8_t b[Udt::kMaxBasicHeader + 4];
    if (!r.ReadExact(b, size + 4)) return Fail(UdtText::kCantRead), kHeaderError;
    if (Udt::Crc32(b, size) != Udt::Get32(b + size)) return Fail(UdtText::kHeaderCrc), kHeaderError;

    size_t first = b[Udt::kOffFirstHeaderSize];
    if (first < static_cast<size_t>(Udt::kFirstHeaderSize) || first >= size) return Fail(UdtText::kBadHeader), kHeaderError;
    const char* text = reinterpret_cast<const char*>(b);
    const void* nameEnd = std::memchr(text + first, 0, size - first);
    if (!nameEnd) return Fail(UdtText::kBadHeader), kHeaderError;
    size_t nameLen = static_cast<size_t>(static_cast<const char*>(nameEnd) - (text + first));
    size_t commentAt = first + nameLen + 1;
    const void* commentEnd = commentAt < size ? std::memchr(text + commentAt, 0, size - commentAt) : nullptr;
    h->name.assign(text + first, nameLen);
    h->comment = commentEnd ? std::string(text + commentAt, static_cast<const char*>(commentEnd)) : std::string();
    h->archiverVersion = b[Udt::kOffArchiverVersion];
    h->minVersion = b[Udt::kOffMinVersion];
    h->hostOs = b[Udt::kOffHostOs];
    h->flags = b[Udt::kOffFlags];
    h->method = b[Udt::kOffMethod];
    h->fileType = b[Udt::kOffFileType];
    h->compressedSize = Udt::Get32(b + Udt::kOffCompressedSize);
    h->originalSize = Udt::Get32(b + Udt::kOffOriginalSize);
    h->fileCrc = Udt::Get32(b + Udt::kOffFileCrc);
    h->accessMode = Udt::Get16(b + Udt::kOffAccessMode);

    // Extended headers: skipped, but each must be whole and match its CRC.
    std::vector<uint8_t> ext;
    for (;;) {
        uint8_t sz[2];
        if (!r.ReadExact(sz, 2)) return Fail(UdtText::kCantRead), kHeaderError;
        size_t n = Udt::Get16(sz);
        if (n == 0) break;
        ext.resize(n + 4);
        if (!r.ReadExact(ext.data(), n + 4)) return Fail(UdtText::kCantRead), kHeaderError;
        if (Udt::Crc32(ext.data(), n) != Udt::Get32(&ext[n])) return Fail(UdtText::kHeaderCrc), kHeaderError;
    }
    if (main) return kHeaderOk;  // its size fields hold dates and the archive size
    if (h->compressedSize > r.Left()) return Fail(UdtText::kCantRead), kHeaderError;
    return kHeaderOk;
}

// What the run may write: the bound of the options, and no more than the file system has free.
uint64_t CUdtExtractor::Room() const {
    long long free = Platform::FreeSpace(m_out);
    uint64_t room = m_options.maxTotalSize;
    if (free >= 0 && static_cast<uint64_t>(free) < room) room = static_cast<uint64_t>(free);
    return room;
}

// The decoders write exactly the sizes the headers give, so their sum bounds the run's output. A whole
// file is checked over all its headers before the first entry is written; an archive that is still
// arriving, entry by entry as it is read.
bool CUdtExtractor::CheckOutputSize(IUdtSource& source) {
    CReader r(source);
    Header h;
    m_bFoundArchive = FindMainHeader(r);
    if (!m_bFoundArchive || ReadHeader(r, true, &h) != kHeaderOk) return true;  // the reading pass reports it
    const uint64_t room = Room();
    uint64_t total = 0;
    for (;;) {
        int result = ReadHeader(r, false, &h);
        if (result == kHeaderEnd) return true;
        if (result == kHeaderError) return false;
        if (Extractable(h)) {
            if (h.originalSize > room - total) {
                bool overBound = h.originalSize > m_options.maxTotalSize - total;
                return Fail(overBound ? UdtText::kTooLarge : UdtText::kDiskFull, h.name);
            }
            total += h.originalSize;
        }
        if (!r.Skip(h.compressedSize)) return Fail(UdtText::kCantRead);
    }
}

bool CUdtExtractor::ExtractEntry(CReader& r, const Header& h, CWriter& writer) {
    std::string name = SafeName(h.name);
    if (name.empty()) return Fail(UdtText::kBadName, h.name);
    if (h.originalSize > m_options.maxEntrySize) return Fail(UdtText::kTooLarge, h.name);
    if (m_staging.empty()) {
        std::random_device rd;
        for (int attempt = 0; attempt < 16 && m_staging.empty(); ++attempt) {
            char tag[32];
            std::snprintf(tag, sizeof tag, "/%s%08x%08x", kStagingPrefix, rd(), rd());
            std::error_code ec;
            if (fs::create_directory(m_out + tag, ec)) m_staging = m_out + tag;
        }
        if (m_staging.empty()) return Fail(UdtText::kCantCreate, h.name);
    }
    std::string temp = m_staging + "/" + std::to_string(m_staged.size());
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return Fail(UdtText::kCantCreate, h.name);
    bool unixMode = h.hostOs == Udt::kHostUnix || h.hostOs == Udt::kHostNext;
    m_staged.push_back({temp, name, unixMode && (h.accessMode & kOwnerExecute) != 0});

    // The writer writes the file, closes it and checks its CRC; its failures count at the next entry
    // and at the end of the archive.
    CStagedOutput output(writer, out);
    Udt::DecodeJob job{h.method, h.compressedSize, h.originalSize, m_options.cancel, false};
    uint32_t crc = 0;
    Udt::DecodeResult result = Udt::Decode(job, r, output, &crc);
    writer.Close(out, result == Udt::DecodeResult::Ok, h.fileCrc, h.name);
    if (result != Udt::DecodeResult::Ok && !writer.Failed()) return Fail(DecodeText(result), h.name);
    return !WriterFailed(writer);
}

// Moves every staged entry onto its file, spelled as the file on disk already is. A file it replaces is
// kept (linked, else copied) in the staging folder until the whole archive is in place; when a move
// fails, everything done so far is undone, so a failed commit changes nothing.
bool CUdtExtractor::Commit() {
    const std::string prefix = m_out + "/";
    auto target = [&](const Staged& s) { return Platform::ResolvePath(prefix + s.name); };
    // Refuse before anything moves when a target cannot take a file.
    for (const Staged& s : m_staged) {
        std::string t = target(s);
        if (t.compare(0, prefix.size(), prefix) != 0) return Fail(UdtText::kBadName, s.name);
        if (Platform::IsDirectory(t)) return Fail(UdtText::kCantCreate, s.name);
        for (fs::path p = fs::path(t).parent_path(); p.string().size() > m_out.size(); p = p.parent_path()) {
            std::error_code ec;
            auto st = fs::status(p, ec);
            if (fs::exists(st) && !fs::is_directory(st)) return Fail(UdtText::kCantCreate, s.name);
        }
    }
    for (size_t i = 0; i < m_staged.size(); ++i) {
        const Staged& s = m_staged[i];
        if (!Install(s, target(s), m_staging + "/" + std::to_string(i) + kBackupSuffix)) {
            Fail(UdtText::kCantCreate, s.name);
            Rollback();
            return false;
        }
    }
    return true;
}

bool CUdtExtractor::Install(const Staged& s, const std::string& t, const std::string& backup) {
    // The folders this entry needs, outermost first, so that a rollback can take away the new ones.
    std::vector<std::string> missing;
    for (fs::path p = fs::path(t).parent_path(); p.string().size() > m_out.size(); p = p.parent_path()) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(p, ec))) break;
        missing.insert(missing.begin(), p.string());
    }
    for (const std::string& folder : missing) {
        std::error_code ec;
        if (!fs::create_directory(folder, ec)) return false;
        m_createdFolders.push_back(folder);
    }
    Replaced r{t, {}};
    std::error_code ec;
    if (fs::exists(fs::symlink_status(t, ec))) {
        // A second name of the old file: the target is never missing, even after a crash.
        fs::create_hard_link(t, backup, ec);
        if (ec && !fs::copy_file(t, backup, fs::copy_options::overwrite_existing, ec)) return false;
        r.backup = backup;
    }
    if (s.executable || Platform::IsExecutable(t)) Platform::SetExecutable(s.temp, true);
    if (!Platform::RenameReplace(s.temp, t)) {
        if (!r.backup.empty()) Platform::DeleteFile(r.backup);
        return false;
    }
    m_replaced.push_back(std::move(r));
    m_written.push_back(t);
    return true;
}

// Puts back what the commit has replaced, newest first, and takes away the files and folders it made.
void CUdtExtractor::Rollback() {
    for (auto it = m_replaced.rbegin(); it != m_replaced.rend(); ++it) {
        bool restored = it->backup.empty() ? Platform::DeleteFile(it->target) : Platform::RenameReplace(it->backup, it->target);
        if (!restored) std::fprintf(stderr, "%s: the file before the patch cannot be put back\n", it->target.c_str());
    }
    for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it) {
        std::error_code ec;
        fs::remove(*it, ec);
    }
    m_replaced.clear();
    m_createdFolders.clear();
    m_written.clear();
}

void CUdtExtractor::Discard() {
    if (!m_staging.empty()) {
        std::error_code ec;
        fs::remove_all(m_staging, ec);
    }
    m_staging.clear();
    m_staged.clear();
    m_replaced.clear();
    m_createdFolders.clear();
}

// Staging folders of a run that was killed or lost power. Each target still holds its old file or its new
// one, never neither, and that run's version was not recorded (the next run applies its archive again),
// so only temporaries and backups are left.
void CUdtExtractor::RemoveLeftovers() {
    std::vector<fs::path> leftovers;
    std::error_code ec;
    for (auto it = fs::directory_iterator(m_out, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind(kStagingPrefix, 0) == 0) leftovers.push_back(it->path());
    for (const fs::path& p : leftovers) {
        std::error_code removed;
        fs::remove_all(p, removed);
        if (removed) std::fprintf(stderr, "%s: %s\n", p.c_str(), removed.message().c_str());
    }
}

CUdtExtractor::~CUdtExtractor() { Discard(); }

void CUdtExtractor::Reset() {
    Discard();
    m_strError.clear();
    m_strErrorEntry.clear();
    m_nSkipped = 0;
    m_nStaged = 0;
    m_bFoundArchive = false;
    m_written.clear();
    m_out = OutputFolder();
}

int CUdtExtractor::IsArchive(const std::string& path) {
    FilePtr f(Platform::OpenFile(path, "rb"));
    if (!f) return 0;
    CFileSource source(f.get(), static_cast<uint64_t>(std::max(0ll, FileLength(f.get()))));
    CReader r(source);
    return FindMainHeader(r) ? 1 : 0;
}

// The writer's first failure, if any, becomes the run's.
bool CUdtExtractor::WriterFailed(CWriter& writer) {
    if (!writer.Failed()) return false;
    std::string error, entry;
    writer.Finish(&error, &entry);
    return !Fail(error.c_str(), entry);
}

// Reads the archive to its end: counts the entries (mode 'L') or stages them (mode 'X'). False when
// anything in it is wrong.
int CUdtExtractor::ReadEntries(IUdtSource& source, int mode) {
    CReader r(source);
    if (!FindMainHeader(r)) {
        char text[600];
        std::snprintf(text, sizeof text, UdtText::kNotArchive, m_strArchive.c_str());
        m_strError = text;
        return -1;
    }
    m_bFoundArchive = true;
    Header h;
    if (ReadHeader(r, true, &h) != kHeaderOk) return -1;
    const bool extract = mode == UDT_MODE_EXTRACT;
    const uint64_t room = extract ? Room() : 0;
    uint64_t total = 0;
    int count = 0;
    CWriter writer;
    for (;;) {
        int result = ReadHeader(r, false, &h);
        if (result == kHeaderEnd) break;
        if (result == kHeaderError) return -1;
        r.BeginData(h.compressedSize);
        if (!extract) {
            ++count;
        } else if (!Extractable(h)) {
            ++m_nSkipped;
        } else {
            if (h.originalSize > room - total) {
                bool overBound = h.originalSize > m_options.maxTotalSize - total;
                return Fail(overBound ? UdtText::kTooLarge : UdtText::kDiskFull, h.name), -1;
            }
            total += h.originalSize;
            if (!ExtractEntry(r, h, writer)) return -1;
            ++count;
        }
        if (m_options.cancel && m_options.cancel->load()) return Fail(UdtText::kCanceled), -1;
        if (!r.SkipData()) return Fail(UdtText::kCantRead), -1;
    }
    std::string error, entry;
    writer.Finish(&error, &entry);
    if (!error.empty()) return Fail(error.c_str(), entry), -1;
    return count;
}

int CUdtExtractor::Extract(const std::string& path, int mode) {
    Reset();
    m_strArchive = path;
    if (mode == UDT_MODE_EXTRACT) RemoveLeftovers();
    FilePtr f(Platform::OpenFile(path, "rb"));
    if (!f) return Fail(UdtText::kCantRead, path), 0;
    const uint64_t length = static_cast<uint64_t>(std::max(0ll, FileLength(f.get())));
    if (mode == UDT_MODE_EXTRACT) {
        CFileSource headers(f.get(), length);
        if (!CheckOutputSize(headers)) return 0;
        std::rewind(f.get());
    }
    CFileSource source(f.get(), length);
    int count = ReadEntries(source, mode);
    f.reset();
    bool ok = count >= 0;
    if (ok && mode == UDT_MODE_EXTRACT) ok = Commit();
    Discard();
    return ok ? count : 0;
}

int CUdtExtractor::Stage(IUdtSource& source, const std::string& name) {
    Reset();
    m_strArchive = name;
    RemoveLeftovers();
    int count = ReadEntries(source, UDT_MODE_EXTRACT);
    if (count <= 0) {
        Discard();
        return 0;
    }
    return m_nStaged = count;
}

int CUdtExtractor::CommitStaged() {
    int count = m_nStaged;
    m_nStaged = 0;
    bool ok = count > 0 && Commit();
    Discard();
    return ok ? count : 0;
}

int IsUdtArchive(const char* path) {
    CUdtExtractor extractor;
    return extractor.IsArchive(path);
}

int ExtractUdtArchive(const char* path, int mode) {
    CUdtExtractor extractor;
    int n = extractor.Extract(path, mode);
    t_strLastError = extractor.GetError();
    return n;
}

std::string UdtLastError() { return t_strLastError; }
