/*
 * Brings the installation up to date on a worker thread. The job reads the recorded version,
 * downloads the version list and takes the newer entries in list order, and it ends with the music
 * archive. Each patch is staged by a second thread that reads the part file while it still grows;
 * only after the download has ended is the staged result committed and the version recorded. The
 * worker and its owner share the job through a shared_ptr, so it outlives an owner that has to let
 * the thread go. Stopping is one atomic flag, tested between steps and in the download callbacks,
 * plus a condition variable that cuts the pauses short.
 */
#include "launcher/PatchWorker.h"
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>
#include "Platform/Audio.h"
#include "Platform/Files.h"
#include "Platform/System.h"
#include "Platform/Window.h"
#include "Settings.h"
#include "launcher/LauncherMessages.h"
#include "launcher/LauncherSound.h"
#include "launcher/PatchList.h"
#include "launcher/UdtExtractor.h"

namespace {

// How long Stop waits for the worker before leaving it to end on its own.
constexpr DWORD kStopWaitMs = 3000;
// Download writes under this suffix and renames at the end; DeleteArchives looks for it to clear
// away unfinished files.
constexpr char kPartSuffix[] = ".part";

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string LastSegment(const std::string& url) {
    size_t slash = url.find_last_of('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// The format must take one string and two long long values, in that order. Text beyond 511
// characters is cut off.
std::string Format(const char* format, const std::string& name, long long a, long long b) {
    char text[512];
    std::snprintf(text, sizeof text, format, name.c_str(), a, b);
    return text;
}

// The prefix must be given in lower case, since only s is lowered. The cast is needed because
// tolower is undefined for negative char values.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// A patch archive as it downloads: the extractor reads the part file up to what has arrived and waits
// for the rest, until the download ends. A download that ends short fails the reading at once.
class CArrivingArchive : public IUdtSource {
public:
    CArrivingArchive(std::string path, uint64_t length) : m_path(std::move(path)), m_nLength(length) {}
    ~CArrivingArchive() {
        if (m_f) std::fclose(m_f);
    }
    CArrivingArchive(const CArrivingArchive&) = delete;
    CArrivingArchive& operator=(const CArrivingArchive&) = delete;

    // The download's bytes so far, all of them in the file.
    void Arrived(int64_t bytes) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Opened with the first block, while the file has its download name; unbuffered, so that
            // every read sees the file as it is now.
            if (!m_f && (m_f = Platform::OpenFile(m_path, "rb"))) std::setvbuf(m_f, nullptr, _IONBF, 0);
            // A running total, so it is assigned and not added.
            m_nArrived = static_cast<uint64_t>(bytes);
        }
        m_cv.notify_all();
    }
    // The download has ended; whole: with every byte of the listed size.
    void End(bool whole) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bEnded = true;
            // Both must hold: with 900 of 1000 bytes arrived, even End(true) leaves the archive
            // marked short and wakes the reader to a failure.
            m_bWhole = whole && m_nArrived == m_nLength;
        }
        m_cv.notify_all();
    }

    // Blocks until min bytes are there, then gives up to max of them: with min 4, max 4096 and
    // 1000 arrived it returns 1000. At the end of a whole archive it may return fewer than min, or
    // 0, without setting *failed. It never clears *failed, so the caller must do that beforehand.
    size_t Read(uint8_t* dst, size_t min, size_t max, bool* failed) override {
        uint64_t have = 0;
        if (!WaitFor(min, &have)) {
            *failed = true;
            return 0;
        }
        size_t n = static_cast<size_t>(std::min<uint64_t>(max, have));
        if (n == 0) return 0;
        // Read outside the lock so that Arrived is not held up by the disk. A file that could not
        // be opened gives 0 bytes and so counts as a failure.
        size_t got = m_f ? std::fread(dst, 1, n, m_f) : 0;
        m_nPos += got;
        if (got < n) *failed = true;
        return got;
    }
    bool Skip(uint64_t n) override {
        uint64_t have = 0;
        // After a whole download WaitFor succeeds even with fewer than n bytes left, so a skip
        // past the end has to be refused here.
        if (!WaitFor(n, &have) || have < n || !m_f) return false;
        if (std::fseek(m_f, static_cast<long>(n), SEEK_CUR) != 0) return false;
        m_nPos += n;
        return true;
    }
    uint64_t Length() const override { return m_nLength; }

private:
    // Waits until n bytes after the reading position have arrived or the download has ended; false when
    // it ended short. *have: the bytes there are after the position.
    bool WaitFor(uint64_t n, uint64_t* have) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // With 1000 arrived, the position at 900 and n = 200, this sleeps until 1100 have arrived
        // or End is called. The position moves only over arrived bytes, which keeps the unsigned
        // difference from wrapping.
        m_cv.wait(lock, [&] { return m_bEnded || m_nArrived - m_nPos >= n; });
        if (m_bEnded && !m_bWhole) return false;
        *have = m_nArrived - m_nPos;
        return true;
    }

    const std::string m_path;
    const uint64_t m_nLength;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::FILE* m_f = nullptr;  // read only by the extractor's thread once opened
    uint64_t m_nArrived = 0;
    // Bytes read or skipped so far. Only the reading side uses it, which is why Read and Skip may
    // advance it without the lock.
    uint64_t m_nPos = 0;
    bool m_bEnded = false;
    bool m_bWhole = false;
};

}  // namespace

std::string UpdateBaseUrl(const std::string& setting) {
    std::string base = setting;
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (!StartsWithNoCase(base, "http://") && !StartsWithNoCase(base, "https://")) base = "http://" + base;
    return base + "/update/";
}

// All that the worker thread touches, kept apart from CPatchWorker so that the thread needs no
// pointer to its owner. mutex covers the status and reports, waitMutex serves the pauses and
// endMutex covers ended.
struct CPatchWorker::CJob {
    explicit CJob(Config c) : cfg(std::move(c)) {
        // Defaults are filled in once, here, so the steps can use cfg without testing for unset
        // values.
        if (cfg.baseUrl.empty()) cfg.baseUrl = UpdateBaseUrl(Settings::kUpdateHost);
        if (cfg.installFolder.empty()) cfg.installFolder = Platform::CurrentFolder();
        if (cfg.musicDllSize < 0) cfg.musicDllSize = Settings::kMusicDllSize;
        http = cfg.http;
        // Replaces any cancel callback from the config. It captures a plain this, because a
        // shared_ptr stored in the job's own member would keep the job alive for good.
        http.cancel = [this] { return Stopped(); };
    }

    Config cfg;
    Platform::HttpOptions http;

    mutable std::mutex mutex;  // guards status
    CPatchStatus status;
    // Also guarded by mutex: Report appends while GetReports may be copying on another thread.
    std::vector<std::string> reports;

    // Nothing here sets it back to false, so a job that was stopped stays stopped.
    std::atomic<bool> stop{false};
    std::mutex waitMutex;
    std::condition_variable waitCv;
    mutable std::mutex endMutex;
    mutable std::condition_variable endCv;
    bool ended = false;

    // The run's counters; only the worker thread touches them.
    int64_t installed = 0;
    int archivesToDownload = 0;
    int64_t totalSize = 0;
    int archivesStarted = 0;
    int64_t totalReceived = 0;
    // Set by ApplyPatch for each entry. It is still 0 while the version list downloads, so that
    // progress line shows 0kb as its size.
    int64_t expectedSize = 0;

    bool Stopped() const { return stop.load(); }
    std::string Path(const std::string& name) const { return cfg.installFolder + "/" + name; }

    void Post(UINT msg) {
        if (cfg.window) Platform::PostMessage(cfg.window, msg, 0, 0);
    }
    // The text is stored before the message is posted, so whoever handles the message finds it
    // there. The lock is released first because reading the status takes the same mutex.
    void Report(const std::string& text) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            status.m_strStatus1 = text;
            reports.push_back(text);
        }
        Post(WM_PATCH_STATUS);
    }
    void ReportSuccess() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            status.m_bSucceeded = true;
            // Only a disabled button is enabled; a state the screen has set meanwhile through
            // ChangeStatus is kept.
            if (status.m_nStartState == BUTTON_DISABLED) status.m_nStartState = BUTTON_NORMAL;
            if (status.m_nSetupState == BUTTON_DISABLED) status.m_nSetupState = BUTTON_NORMAL;
        }
        Post(WM_PATCH_DONE);
    }
    // False when the worker was asked to stop.
    bool Wait(DWORD ms) {
        std::unique_lock<std::mutex> lock(waitMutex);
        // wait_for returns true when the stop flag ended the wait, hence the negation. The flag is
        // tested before sleeping, so a stop that came earlier returns at once.
        return !waitCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Stopped(); });
    }
    // Returns false in every case so that a step can end with "return Fail(...)". The text stays
    // up for the wait before Run replaces it with the general failure text.
    bool Fail(const char* text) {
        Report(text);
        Wait(cfg.reportWaitMs);
        return false;
    }
    void End() {
        // ended changes under the lock that WaitForEnd sleeps with; otherwise the signal could
        // fall between its test and its sleep and be missed.
        std::lock_guard<std::mutex> lock(endMutex);
        ended = true;
        endCv.notify_all();
    }

    void Run();
    bool DoPatch();
    bool ReadVersionList(std::vector<CPatchEntry>* entries);
    bool ApplyPatch(const CPatchEntry& entry);
    bool ExtractMusic();
    bool Download(const std::string& url, bool archive, CArrivingArchive* arriving = nullptr);
    bool Extract(const std::string& path);
    bool Installed(CUdtExtractor& extractor, int count, const std::string& path);
};

// A stopped run adds no closing report, leaving the last word to Cancel. End must be reached on
// both outcomes, since Stop waits for it.
void CPatchWorker::CJob::Run() {
    bool ok = DoPatch();
    if (!Stopped()) {
        if (ok) {
            Report(PatchText::kCompleted);
            if (Wait(cfg.reportWaitMs)) {
                PlaySoundFile(Path(kSoundNotify), [this] { return Stopped(); });
                ReportSuccess();
            }
        } else {
            Report(PatchText::kFailed);
            Wait(cfg.reportWaitMs);
        }
    }
    End();
}

bool CPatchWorker::CJob::DoPatch() {
    installed = ReadVersion(cfg.installFolder);
    Platform::DeleteFile(Path(kVersionList));
    DeleteArchives(cfg.installFolder);
    // ReadVersion gives 0 for a missing file and for one without digits. Version 1 is then written
    // and read back, which proves the record can be kept before anything is downloaded; entries
    // from 2 up count as new.
    if (installed == 0) {
        Report(PatchText::kCreateVersion);
        if (!Wait(cfg.reportWaitMs)) return false;
        WriteVersion(cfg.installFolder, 1);
        installed = ReadVersion(cfg.installFolder);
        if (installed == 0) return Fail(PatchText::kCreateVersionFailed);
    }
    std::vector<CPatchEntry> entries;
    if (!ReadVersionList(&entries)) return false;
    // The first failure ends the run, but versions recorded before it stay, so the next run goes
    // on from there.
    for (const CPatchEntry& entry : entries) {
        if (Stopped() || !ApplyPatch(entry)) return false;
    }
    return !Stopped() && ExtractMusic();
}

bool CPatchWorker::CJob::ReadVersionList(std::vector<CPatchEntry>* entries) {
    // Download returns false for a stop too, and only a real failure may be reported.
    if (!Download(cfg.baseUrl + kVersionList, false)) return !Stopped() && Fail(PatchText::kCannotConnect);
    std::string text;
    if (!Platform::ReadWholeFile(Path(kVersionList), &text)) return Fail(PatchText::kCannotOpen);
    switch (ParsePatchList(text, entries)) {
        case PatchListResult::NotIntegers: return Fail(PatchText::kIncorrectList);
        case PatchListResult::Unmatched: return Fail(PatchText::kMatchingFailed);
        case PatchListResult::Ok: break;
    }
    // Lower than any version but INT64_MIN itself, so the first entry does not set off the
    // message. A list out of order is only logged and its entries are still used.
    int64_t previous = INT64_MIN;
    for (const CPatchEntry& e : *entries) {
        if (e.m_nVersion <= previous)
            std::fprintf(stderr, "patch1.txt: version %s follows %lld; the list should ascend\n", e.m_strVersion.c_str(),
                         static_cast<long long>(previous));
        previous = e.m_nVersion;
        // With version 3 installed and a list of 2, 3, 4 and 5, two archives are counted and their
        // sizes added up for the total bar.
        if (e.m_nVersion > installed) {
            ++archivesToDownload;
            totalSize += e.m_nSize;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    status.m_totalBar.m_nMax = totalSize;
    return true;
}

// Returns true for an entry that is already installed, so the loop in DoPatch goes on. Otherwise
// the version is written last: a run that ends before that fetches the same archive again.
bool CPatchWorker::CJob::ApplyPatch(const CPatchEntry& entry) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        status.m_fileBar.m_nMax = entry.m_nSize;
    }
    expectedSize = entry.m_nSize;
    // installed keeps its starting value for the whole run, so this picks the same entries that
    // ReadVersionList counted.
    if (entry.m_nVersion <= installed) return true;
    std::string name = entry.m_strVersion + kArchiveSuffix;
    std::string path = Path(name);
    // The archive is decoded and checked while it downloads; nothing of it leaves its temporary names
    // before the download has ended at the listed size and the extraction has been reported.
    CArrivingArchive arriving(path + kPartSuffix, static_cast<uint64_t>(expectedSize));
    CUdtExtractor extractor({cfg.installFolder, &stop});
    std::thread staging;
    try {
        // The thread uses arriving, extractor and path by reference, so it must be joined before
        // they go out of scope. Destroying a joinable std::thread would also terminate the
        // program.
        staging = std::thread([&] { extractor.Stage(arriving, path); });
    } catch (const std::system_error&) {
        // No second thread: the archive is read once it is whole.
    }
    if (!Download(cfg.baseUrl + name, true, &arriving)) {
        // This join cannot wait for more data, because Download calls End on arriving before it
        // returns.
        if (staging.joinable()) staging.join();
        return !Stopped() && Fail(PatchText::kTransferFailed);
    }
    Report(PatchText::kExtracting);
    bool waited = Wait(cfg.reportWaitMs);
    // The join comes even after a stop. Without a staging thread the archive is staged now, and
    // its reads no longer block since the download has ended.
    if (staging.joinable()) staging.join();
    else if (waited) extractor.Stage(arriving, path);
    // A stop during the wait short-circuits this, so CommitStaged is not called.
    bool extracted = waited && Installed(extractor, extractor.CommitStaged(), path);
    // Deleted whether or not the extraction worked, so each try starts from a fresh download.
    Platform::DeleteFile(path);
    if (!extracted) return false;
    // The files are already in place, so a failure is only logged; the next run sees the older
    // version and applies this patch again.
    if (!WriteVersion(cfg.installFolder, entry.m_nVersion))
        std::fprintf(stderr, "Version.dat: cannot record version %s\n", entry.m_strVersion.c_str());
    return true;
}

bool CPatchWorker::CJob::ExtractMusic() {
    std::string path = Path(kMusicArchive);
    // Opened only to tell a missing or locked file from one of the wrong size. A wrong size adds
    // no text of its own, leaving just Run's failure report.
    std::FILE* f = Platform::OpenFile(path, "rb");
    if (!f) return Fail(PatchText::kCannotOpen);
    std::fclose(f);
    if (Platform::FileSize(path) != cfg.musicDllSize) return false;
    return Extract(path);
}

// IsUdtArchive and ExtractUdtArchive of the installation folder; reports their failures.
bool CPatchWorker::CJob::Extract(const std::string& path) {
    CUdtExtractor extractor({cfg.installFolder, &stop});
    if (!extractor.IsArchive(path)) return Fail(PatchText::kNotArchive);
    // The extraction runs before Installed is entered, as its argument, so the extractor's error
    // texts are set by then.
    return Installed(extractor, extractor.Extract(path, UDT_MODE_EXTRACT), path);
}

// The outcome of an extraction that installed count entries: the archive not found, or nothing installed,
// is reported.
bool CPatchWorker::CJob::Installed(CUdtExtractor& extractor, int count, const std::string& path) {
    if (Stopped()) return false;  // canceled before anything moved into place
    // Tested before the count so that a missing archive gets its own text instead of the general
    // extraction failure.
    if (!extractor.FoundArchive()) return Fail(PatchText::kNotArchive);
    if (count == 0) {
        std::fprintf(stderr, "%s: %s %s\n", path.c_str(), extractor.GetError().c_str(), extractor.GetErrorEntry().c_str());
        return Fail(PatchText::kExtractFailed);
    }
    return true;
}

// Fetches url into the installation folder, under a temporary name until it is whole.
bool CPatchWorker::CJob::Download(const std::string& url, bool archive, CArrivingArchive* arriving) {
    // The last part of the address names the file: ".../update/5.patch" is written as
    // "5.patch.part" and renamed to "5.patch".
    std::string name = LastSegment(url);
    std::string path = Path(name);
    std::string temp = path + kPartSuffix;
    // Counted before the first block, so the first of three archives shows "1/3".
    if (archive) ++archivesStarted;
    // Runs for each block; returning false breaks off the transfer. The lines are formatted before
    // the lock is taken to keep it short, in units of 1000 bytes: 2345678 shows as 2345kb.
    auto onBlock = [&](const void*, size_t size, int64_t received) {
        totalReceived += static_cast<int64_t>(size);
        std::string count = std::to_string(archivesStarted) + "/" + std::to_string(archivesToDownload);
        std::string line1 = Format(PatchText::kProgress, name, received / 1000, expectedSize / 1000);
        std::string line2 = Format(PatchText::kProgress, count, totalReceived / 1000, totalSize / 1000);
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (archive) {
                status.m_fileBar.m_nPos = received;
                status.m_totalBar.m_nPos = totalReceived;
            }
            status.m_strStatus1 = line1;
            status.m_strStatus2 = line2;
        }
        Post(WM_PATCH_STATUS);
        if (arriving) arriving->Arrived(received);
        return !Stopped();
    };
    // An archive is cut off as soon as it passes the size the list gives it.
    Platform::HttpOptions options = http;
    options.maxBytes = archive ? expectedSize : kMaxVersionListBytes;
    Platform::HttpResult result;
    bool ok = Platform::HttpDownload(url, temp, onBlock, &result, options);
    // Called before any return, whatever the outcome. Without it the staging thread could wait for
    // bytes forever and the join in ApplyPatch would hang.
    if (arriving) arriving->End(ok && !Stopped() && result.bytes == expectedSize);
    if (Stopped()) {
        Platform::DeleteFile(temp);
        return false;
    }
    if (!ok) std::fprintf(stderr, "%s: %s\n", url.c_str(), result.error.c_str());
    // An archive cut short or too long goes on to the size report below; other failures, such as
    // no connection, are left for the caller to report.
    if (!ok && !(archive && (result.partial || result.tooLarge))) return false;
    if (archive && (!ok || result.bytes != expectedSize)) {
        Platform::DeleteFile(temp);
        return Fail(PatchText::kIncorrectSize);
    }
    if (!Platform::RenameReplace(temp, path)) {
        Platform::DeleteFile(temp);
        return false;
    }
    return true;
}

CPatchWorker::CPatchWorker(Config config) : m_pJob(std::make_shared<CJob>(std::move(config))) {}

CPatchWorker::~CPatchWorker() { Stop(); }

bool CPatchWorker::Start() {
    // A thread that has finished but was not joined still counts, so a second Start before Stop is
    // refused.
    if (m_thread.joinable()) return false;
    // Reported before the thread exists, so it comes ahead of the worker's own texts and cannot
    // overwrite one.
    Report(PatchText::kConnecting);
    // The thread holds its own reference to the job and never touches this, which lets Stop detach
    // it.
    std::shared_ptr<CJob> job = m_pJob;
    try {
        m_thread = std::thread([job] {
            job->Run();
            Platform::EndSoundThread();  // the worker plays the launcher's sounds
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CPatchWorker::Stop() {
    m_pJob->stop = true;
    {
        // Taking the lock after setting the flag makes sure that a waiting worker is either asleep
        // or has yet to test the flag. Without it the notification could be lost and the pause
        // would run its full time.
        std::lock_guard<std::mutex> lock(m_pJob->waitMutex);
        m_pJob->waitCv.notify_all();
    }
    if (!m_thread.joinable()) return;
    if (WaitForEnd(kStopWaitMs)) {
        m_thread.join();
    } else {
        std::fprintf(stderr, "[PatchWorker] the worker did not stop within %u ms; left to end on its own\n", kStopWaitMs);
        m_thread.detach();
    }
}

// Looks at ended because a finished thread stays joinable until joined. m_thread itself has no
// lock, so Start, Stop and these queries belong on one thread.
bool CPatchWorker::IsRunning() const {
    if (!m_thread.joinable()) return false;
    std::lock_guard<std::mutex> lock(m_pJob->endMutex);
    return !m_pJob->ended;
}

bool CPatchWorker::WaitForEnd(DWORD ms) const {
    // No thread is held before Start, or after Stop has joined or detached it.
    if (!m_thread.joinable()) return true;
    std::unique_lock<std::mutex> lock(m_pJob->endMutex);
    return m_pJob->endCv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_pJob->ended; });
}

// Blocks its caller for the report time, the sound and up to kStopWaitMs. The worker goes on until
// Stop, so the archives are deleted only after it.
void CPatchWorker::Cancel() {
    Report(PatchText::kCanceled);
    Platform::Sleep(m_pJob->cfg.reportWaitMs);
    PlaySoundFile(m_pJob->Path(kSoundButton));
    Stop();
    DeleteArchives(m_pJob->cfg.installFolder);
    ChangeStatus([](CPatchStatus& s) {
        s.m_strStatus1 = PatchText::kCanceled;  // the worker may have written progress during the wait
        s.m_nCancelState = BUTTON_NORMAL;
    });
}

// Returns a copy, so the screen can draw one consistent state without holding the lock.
CPatchStatus CPatchWorker::GetStatus() const {
    std::lock_guard<std::mutex> lock(m_pJob->mutex);
    return m_pJob->status;
}

std::vector<std::string> CPatchWorker::GetReports() const {
    std::lock_guard<std::mutex> lock(m_pJob->mutex);
    return m_pJob->reports;
}

// change runs with the mutex held, and the mutex is not recursive: calling GetStatus, GetReports
// or Report from inside it would deadlock.
void CPatchWorker::ChangeStatus(const std::function<void(CPatchStatus&)>& change) {
    std::lock_guard<std::mutex> lock(m_pJob->mutex);
    change(m_pJob->status);
}

void CPatchWorker::Report(const std::string& text) { m_pJob->Report(text); }

// cfg stays unchanged after the job's constructor, so these references need no lock.
const std::string& CPatchWorker::BaseUrl() const { return m_pJob->cfg.baseUrl; }
const std::string& CPatchWorker::InstallFolder() const { return m_pJob->cfg.installFolder; }

int64_t CPatchWorker::ReadVersion(const std::string& installFolder) {
    std::string text;
    if (!Platform::ReadWholeFile(installFolder + "/" + kVersionFile, &text)) return 0;
    const char* p = text.c_str();  // stops at the record's zero bytes
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Stops before the next digit could overflow: up to this bound v * 10 + 9 still fits. The
        // digits left over are ignored.
        if (v > (INT64_MAX - 9) / 10) break;
        v = v * 10 + (*p - '0');
    }
    return negative ? -v : v;
}

bool CPatchWorker::WriteVersion(const std::string& installFolder, int64_t version) {
    // The record has a fixed length and is zero-filled: version 7 is stored as '7' and 127 zero
    // bytes, the first of which ends the number for ReadVersion.
    char record[kVersionRecordSize] = {};
    std::snprintf(record, sizeof record, "%lld", static_cast<long long>(version));
    return Platform::WriteFileAtomic(installFolder + "/" + kVersionFile, record, sizeof record);
}

void CPatchWorker::DeleteArchives(const std::string& installFolder) {
    for (const std::string& name : Platform::ListFolder(installFolder)) {
        // Matches "5.patch", "5.patch.part" and "patch1.txt.part". The finished "patch1.txt" is
        // not matched, so DoPatch deletes it separately.
        if (EndsWith(name, kArchiveSuffix) || EndsWith(name, ".patch.part") || name == std::string(kVersionList) + kPartSuffix)
            Platform::DeleteFile(installFolder + "/" + name);
    }
}
