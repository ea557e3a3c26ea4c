// Writes UDT archives with chosen methods, flags and fields, and crafts broken ones for tests.
// Shares the format with the launcher's extractor through its own header.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "launcher/UdtFormat.h"

namespace UdtMake {

struct Entry {
    std::string name;
    std::string data;                 // the file's bytes
    int method = 0;                   // 0 stored and 4 fast are encoded here; others need `raw`
    std::optional<std::string> raw;   // the entry's data exactly as stored, instead of encoding `data`
    std::string comment;
    uint8_t fileType = Udt::kTypeBinary;
    uint8_t flags = Udt::kFlagPathSym;
    uint8_t archiverVersion = 11;
    uint8_t minVersion = 1;
    uint8_t hostOs = Udt::kHostUnix;
    uint16_t accessMode = 0644;
    uint8_t firstHeaderSize = Udt::kFirstHeaderSize;
    // Overrides of the computed fields.
    std::optional<uint32_t> crc, originalSize, compressedSize;
    bool breakHeaderCrc = false;
    std::vector<std::string> extendedHeaders;
};

class CUdtWriter {
public:
    explicit CUdtWriter(std::string archiveName = "archive.udt", std::string comment = {});
    // Bytes before the main header (an archive found further into a file).
    void Prefix(const std::string& bytes) { m_prefix = bytes; }
    void Add(const Entry& entry) { m_entries.push_back(entry); }
    // The main header, the entries and the end-of-archive header (left out with end = false).
    std::string Finish(bool end = true) const;

    // One basic header with its CRC and extended headers, as the format frames it.
    static std::string Header(const std::string& basic, bool breakCrc = false,
                              const std::vector<std::string>& extended = {});

private:
    std::string m_name;
    std::string m_comment;
    std::string m_prefix;
    std::vector<Entry> m_entries;
};

// Most significant bit first, as the format's decoders read.
class CBitWriter {
public:
    void Put(uint32_t value, int bits);
    std::string Bytes() const;  // the last byte padded with 0 bits

private:
    std::string m_bytes;
    uint32_t m_acc = 0;
    int m_nAcc = 0;
};

// Method 4 (greedy matches within the format's limits).
std::string EncodeFast(const std::string& data);

// Pads an archive to exactly size bytes with zero bytes after its end-of-archive header, which readers
// of the format never look at. False when the archive is already longer.
bool PadArchive(std::string* archive, size_t size);

}  // namespace UdtMake
