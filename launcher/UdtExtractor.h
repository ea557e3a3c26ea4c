// The UDT archive extractor: checks a file for a UDT (ARJ-format) archive and extracts all of its entries.
// An archive is installed whole or not at all: entries are decoded under temporary names, each checked
// against its CRC-32, and moved into place only when the whole archive has been read without error.
// Otherwise nothing on disk changes and the count is 0. A move that fails puts back every file the run
// has already replaced; the staging folder of a run that was interrupted goes at the next run.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The extractor's reports (GetError). The first seven are the format's own.
namespace UdtText {
inline constexpr char kNotArchive[] = "%s is not an UDT archive";
inline constexpr char kInvalidComment[] = "Invalid comment header";
inline constexpr char kBadHeader[] = "Bad header";
inline constexpr char kHeaderCrc[] = "Header CRC error!";
inline constexpr char kDiskFull[] = "Can't write file. Disk full?";
inline constexpr char kCantRead[] = "Can't read file or unexpected end of file";
inline constexpr char kBadHuffman[] = "Bad Huffman code";
inline constexpr char kCrcError[] = "CRC error!";
inline constexpr char kBadName[] = "Bad file name";
inline constexpr char kCantCreate[] = "Can't create file";
inline constexpr char kBadData[] = "Bad compressed data";
inline constexpr char kTooLarge[] = "File too large";
inline constexpr char kCanceled[] = "Extraction canceled";
}  // namespace UdtText

// What one archive may write in all, far above any real patch.
inline constexpr uint64_t kMaxArchiveOutput = uint64_t{1} << 30;

inline constexpr int UDT_MODE_EXTRACT = 'X';
inline constexpr int UDT_MODE_LIST = 'L';

// Where the extractor reads an archive from, front to back: a whole file, or one still arriving.
class IUdtSource {
public:
    virtual ~IUdtSource() = default;
    // Up to max bytes into dst, and at least min of them unless the archive ends first. Sets *failed
    // when the bytes cannot be read.
    virtual size_t Read(uint8_t* dst, size_t min, size_t max, bool* failed) = 0;
    // Passes over n bytes; false when they cannot be read.
    virtual bool Skip(uint64_t n) = 0;
    // The archive's length in bytes (for one that arrives, the length it will have).
    virtual uint64_t Length() const = 0;
};

class CUdtExtractor {
public:
    struct Options {
        std::string outputFolder;                  // empty: the program's own folder
        const std::atomic<bool>* cancel = nullptr;  // stops the run before anything is moved into place
        uint64_t maxEntrySize = UINT64_MAX;        // larger entries fail the archive
        // The entries to extract may not add up to more than this, nor to more than the output folder's
        // file system has free; otherwise the archive fails before anything is written.
        uint64_t maxTotalSize = kMaxArchiveOutput;
    };

    CUdtExtractor() = default;
    explicit CUdtExtractor(Options options) : m_options(std::move(options)) {}
    ~CUdtExtractor();  // takes away what was staged and not committed
    CUdtExtractor(const CUdtExtractor&) = delete;
    CUdtExtractor& operator=(const CUdtExtractor&) = delete;

    // 1 when the file holds a valid main header, else 0.
    int IsArchive(const std::string& path);
    // Mode 'X' extracts, 'L' only counts the entries. Returns the number of entries extracted (or
    // counted); 0 when the archive is damaged, refused or cannot be opened.
    int Extract(const std::string& path, int mode);

    // Mode 'X' in two steps, so that an archive can be read while it arrives and installed only once it
    // is known to be whole: Stage decodes and checks every entry under temporary names and returns their
    // count (0 when the archive is damaged, refused or canceled; nothing is then kept); CommitStaged moves
    // them into place all together and returns the count, or 0 with nothing changed.
    int Stage(IUdtSource& source, const std::string& name);
    int CommitStaged();
    // Whether the last run found a main header (IsArchive of what it read).
    bool FoundArchive() const { return m_bFoundArchive; }

    // The report of the last run ("" after a clean one) and the entry it concerns.
    const std::string& GetError() const { return m_strError; }
    const std::string& GetErrorEntry() const { return m_strErrorEntry; }
    // Entries the last 'X' run left out: garbled, a newer format version, an unknown method or file type.
    int GetSkippedCount() const { return m_nSkipped; }
    // Where the last 'X' run put its files (paths on disk), in archive order.
    const std::vector<std::string>& GetWrittenFiles() const { return m_written; }

private:
    struct Header;
    struct Staged {
        std::string temp;
        std::string name;
        bool executable;
    };
    struct Replaced {
        std::string target;
        std::string backup;  // empty: there was no file before
    };

    class CReader;
    class CWriter;
    class CStagedOutput;

    bool Fail(const char* text, const std::string& entry = {});
    void Reset();
    uint64_t Room() const;
    bool FindMainHeader(CReader& r);
    int ReadHeader(CReader& r, bool main, Header* h);
    static bool Extractable(const Header& h);
    bool CheckOutputSize(IUdtSource& source);
    int ReadEntries(IUdtSource& source, int mode);
    bool ExtractEntry(CReader& r, const Header& h, CWriter& writer);
    bool WriterFailed(CWriter& writer);
    bool Commit();
    bool Install(const Staged& s, const std::string& target, const std::string& backup);
    void Rollback();
    void Discard();
    void RemoveLeftovers();
    std::string OutputFolder() const;

    Options m_options;
    std::string m_strError;
    std::string m_strErrorEntry;
    int m_nSkipped = 0;
    int m_nStaged = 0;
    std::string m_strArchive;
    bool m_bFoundArchive = false;
    std::string m_out;
    std::string m_staging;
    std::vector<Staged> m_staged;
    std::vector<Replaced> m_replaced;
    std::vector<std::string> m_createdFolders;
    std::vector<std::string> m_written;
};

// The calls of the patch worker; the output folder is the program's own folder.
int IsUdtArchive(const char* path);
int ExtractUdtArchive(const char* path, int mode);
// The report of this thread's last ExtractUdtArchive.
std::string UdtLastError();
