// Decoding of one UDT entry's data: stored (method 0), LZ77 with static Huffman coding (1 to 3) and the
// fast method (4). Input and output are streamed in large blocks; the output's CRC-32 is computed on the way.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Udt {

// The entry's compressed bytes, at most the compressed size in total.
class IInput {
public:
    virtual ~IInput() = default;
    // Up to size bytes into dst; 0 at the end. Sets *failed when the bytes cannot be read.
    virtual size_t Read(uint8_t* dst, size_t size, bool* failed) = 0;
};

class IOutput {
public:
    virtual ~IOutput() = default;
    virtual bool Write(const uint8_t* data, size_t size) = 0;
};

enum class DecodeResult {
    Ok,
    BadTable,     // an impossible Huffman table
    BadData,      // a match before the start of the data, beyond the dictionary or past the entry's size
    ReadFailed,   // the input ended too early or could not be read
    WriteFailed,
    Canceled,
};

struct DecodeJob {
    int method = 0;
    uint64_t compressedSize = 0;
    uint64_t originalSize = 0;
    const std::atomic<bool>* cancel = nullptr;
    bool crc = true;  // false: the output reckons the CRC itself, and *crc stays 0
};

// Decodes exactly job.originalSize bytes into out. *crc gets the CRC-32 of what was written.
DecodeResult Decode(const DecodeJob& job, IInput& in, IOutput& out, uint32_t* crc);

}  // namespace Udt
