// The patch worker: on its own thread it brings the installation up to date from the update server and
// records the installed version. The status it shares with the patch screen sits under one lock; the
// worker never holds it while it posts, downloads, extracts or waits.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Platform/Http.h"
#include "Platform/WinTypes.h"

namespace PatchText {
inline constexpr char kConnecting[] = "Trying to connect update server. ";
inline constexpr char kCompleted[] = "Update has completed. ";
inline constexpr char kFailed[] = "Update has failed. ";
inline constexpr char kCanceled[] = "Update has canceled. ";
inline constexpr char kCreateVersion[] = "Create Version.dat file.";
inline constexpr char kCreateVersionFailed[] = "Creating Version.dat file has failed.";
inline constexpr char kCannotConnect[] = "Cannot connect to update server. ";
inline constexpr char kIncorrectList[] = "patch1.txt file error - incorrect patch file.";
inline constexpr char kCannotOpen[] = "patch1.txt file error - cannot open the file. ";
inline constexpr char kMatchingFailed[] = "patch1.txt file error - matching has failed.";
inline constexpr char kTransferFailed[] = "patch1.txt file error - transfer file failed.";
inline constexpr char kExtracting[] = "Now file extract is processing.  ";
inline constexpr char kNotArchive[] = "There is no patch file or header error. ";
inline constexpr char kExtractFailed[] = "File extract has failed ";
inline constexpr char kIncorrectSize[] = "The file is incorrect size.";
inline constexpr char kProgress[] = "%s ( %lldkb / %lldkb )";
inline constexpr char kCount[] = "%d/%d";
}  // namespace PatchText

inline constexpr char kVersionFile[] = "Version.dat";
inline constexpr char kVersionList[] = "patch1.txt";
inline constexpr char kMusicArchive[] = "Music.dll";
inline constexpr char kArchiveSuffix[] = ".patch";
inline constexpr size_t kVersionRecordSize = 128;
// The version list announces no size of its own: a longer one is not read (a real list is a few lines).
inline constexpr int64_t kMaxVersionListBytes = 1 << 20;

// The update server's base address from the installation's setting: "host[:port]" is served over http
// ("http://host[:port]/update/"); a setting that begins with "http://" or "https://" names its scheme.
std::string UpdateBaseUrl(const std::string& setting);

// Button states, as the screens draw them.
enum : int { BUTTON_NORMAL = 0, BUTTON_PRESSED = 1, BUTTON_DISABLED = 2 };

struct CPatchBar {
    int64_t m_nMax = 0;
    int64_t m_nPos = 0;
};

// What the patch screen draws.
struct CPatchStatus {
    std::string m_strStatus1;
    std::string m_strStatus2;
    CPatchBar m_fileBar;   // the archive being downloaded
    CPatchBar m_totalBar;  // all archives of this run
    int m_nStartState = BUTTON_DISABLED;
    int m_nCancelState = BUTTON_NORMAL;
    int m_nSetupState = BUTTON_DISABLED;
    bool m_bSucceeded = false;
};

class CPatchWorker {
public:
    struct Config {
        std::string baseUrl;        // empty: UpdateBaseUrl of the installation's setting
        std::string installFolder;  // empty: the current folder
        HWND window = nullptr;      // the view; null posts nothing
        DWORD reportWaitMs = 1000;  // how long each report stays before the next step
        long long musicDllSize = -1;  // -1: the installation's expected length of "Music.dll"
        Platform::HttpOptions http;
    };

    explicit CPatchWorker(Config config);
    ~CPatchWorker();  // stops a worker that still runs
    CPatchWorker(const CPatchWorker&) = delete;
    CPatchWorker& operator=(const CPatchWorker&) = delete;

    // Sets status line 1 to the connecting text and starts the thread; false when it cannot start.
    bool Start();
    // Asks the worker to stop at once and waits a little for it; a worker that has not ended by then
    // is left to end on its own (it starts no further step).
    void Stop();
    bool IsRunning() const;
    // Waits until the worker's thread has ended, at most ms; true when it has.
    bool WaitForEnd(DWORD ms) const;

    // The cancel button: status line 1 := "Update has canceled. ", report it, wait, play the button
    // sound, stop the worker and delete every archive of the run.
    void Cancel();

    CPatchStatus GetStatus() const;
    // Every text reported so far in this worker's life, oldest first (the progress lines excepted).
    std::vector<std::string> GetReports() const;
    // For the screen's mouse handling: changes the status under the lock.
    void ChangeStatus(const std::function<void(CPatchStatus&)>& change);
    // Reports a text from the screen's side (status line 1 and WM_PATCH_STATUS).
    void Report(const std::string& text);

    const std::string& BaseUrl() const;
    const std::string& InstallFolder() const;

    // The installed version ("Version.dat"; 0 when missing) and its record, written by write-and-rename.
    static int64_t ReadVersion(const std::string& installFolder);
    static bool WriteVersion(const std::string& installFolder, int64_t version);
    // Deletes "*.patch" (and the worker's unfinished downloads) in the folder.
    static void DeleteArchives(const std::string& installFolder);

private:
    struct CJob;
    std::shared_ptr<CJob> m_pJob;
    std::thread m_thread;
};
