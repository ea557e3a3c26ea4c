// The entry decoders alone, without the headers' CRCs in the way: method and size from the first bytes.
#include <cstdint>
#include <cstring>
#include "launcher/UdtDecoder.h"

namespace {

// Feeds the input after its first four bytes to Udt::Decode from memory, into an output that only
// counts. The decoded bytes are dropped, so the check is on length: a result of Ok must have
// written exactly originalSize bytes, while other results are accepted.
class CMemoryInput : public Udt::IInput {
public:
    CMemoryInput(const uint8_t* p, size_t n) : m_p(p), m_n(n) {}
    // Gives fewer bytes than asked near the end and 0 once all are read.
    size_t Read(uint8_t* dst, size_t size, bool*) override {
        size_t k = size < m_n ? size : m_n;
        std::memcpy(dst, m_p, k);
        m_p += k;
        m_n -= k;
        return k;
    }

private:
    const uint8_t* m_p;
    size_t m_n;
};

class CCountingOutput : public Udt::IOutput {
public:
    bool Write(const uint8_t*, size_t size) override {
        m_total += size;
        return true;
    }
    uint64_t m_total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    Udt::DecodeJob job;
    // Gives methods 1 to 4; a first byte of 7 selects 4.
    job.method = 1 + data[0] % 4;
    // Lowest byte first, 21 bits: 00 10 00 asks for 4096 bytes.
    job.originalSize = (static_cast<uint64_t>(data[1]) | (static_cast<uint64_t>(data[2]) << 8) |
                        (static_cast<uint64_t>(data[3] & 0x1F) << 16));  // up to 2 MB
    job.compressedSize = size - 4;
    CMemoryInput in(data + 4, size - 4);
    CCountingOutput out;
    uint32_t crc = 0;
    if (Udt::Decode(job, in, out, &crc) == Udt::DecodeResult::Ok && out.m_total != job.originalSize) __builtin_trap();
    return 0;
}
