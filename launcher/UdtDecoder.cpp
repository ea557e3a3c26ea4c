#include "launcher/UdtDecoder.h"
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include "launcher/UdtFormat.h"

namespace Udt {
namespace {

constexpr size_t kInputChunk = 1 << 16;
constexpr size_t kFlushSize = 1 << 20;
// Zero bytes fed past the end of the data before decoding counts as runaway; a valid stream needs
// only the few bytes of look-ahead.
constexpr uint64_t kMaxPadBytes = 64;

inline uint64_t LoadBigEndian64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// Most significant bit first; the next bit to read is bit 63 of m_buf. Past the end of the data it reads
// zero bits (the format's decoders look ahead a little), and counts them so that runaway streams stop.
class CBitReader {
public:
    CBitReader(IInput& in, uint64_t size) : m_in(in), m_nLeft(size), m_chunk(new uint8_t[kInputChunk]) {}

    // At least 56 bits are valid afterwards.
    inline void Refill() {
        if (m_nBits > 56) return;
        if (m_pEnd - m_p >= 8) {
            m_buf |= LoadBigEndian64(m_p) >> m_nBits;
            int bytes = (63 - m_nBits) >> 3;
            m_p += bytes;
            m_nLoaded += static_cast<uint64_t>(bytes);
            m_nBits += bytes * 8;
            return;
        }
        RefillSlow();
    }
    inline uint32_t Peek(int n) const { return static_cast<uint32_t>(m_buf >> (64 - n)); }  // 1 <= n <= 32
    inline uint64_t Window() const { return m_buf; }
    inline void Skip(int n) {
        m_buf <<= n;
        m_nBits -= n;
    }
    inline uint32_t Get(int n) {
        if (n == 0) return 0;
        uint32_t v = Peek(n);
        Skip(n);
        return v;
    }
    // For the slow paths that may need more bits than one refill holds.
    uint32_t GetRefilled(int n) {
        Refill();
        return Get(n);
    }
    // The hot loops keep the reader's state in registers (stores into the output would otherwise make the
    // compiler reload it after every byte) and put it back before the next call of the reader.
    struct State {
        uint64_t buf;
        int bits;
        const uint8_t* p;
    };
    State Load() const { return {m_buf, m_nBits, m_p}; }
    void Save(const State& s) {
        m_nLoaded += static_cast<uint64_t>(s.p - m_p);
        m_buf = s.buf;
        m_nBits = s.bits;
        m_p = s.p;
    }
    // Bytes of the current chunk not yet loaded into the window.
    size_t Buffered(const State& s) const { return static_cast<size_t>(m_pEnd - s.p); }
    // At least 56 valid bits afterwards; needs Buffered(s) >= 8.
    static inline void RefillFast(State& s) {
        s.buf |= LoadBigEndian64(s.p) >> s.bits;
        int bytes = (63 - s.bits) >> 3;
        s.p += bytes;
        s.bits += bytes * 8;
    }
    bool Failed() const { return m_bFailed; }
    bool RanAway() const { return m_nPad > kMaxPadBytes; }
    // True when the decoder used no bit beyond the entry's data.
    bool WithinData(uint64_t size) const {
        uint64_t consumed = (m_nLoaded + m_nPad) * 8 - static_cast<uint64_t>(m_nBits);
        return consumed <= size * 8;
    }

private:
    void RefillSlow() {
        while (m_nBits <= 56) {
            if (m_p == m_pEnd && !NextChunk()) {
                ++m_nPad;
                m_nBits += 8;
                continue;
            }
            m_buf |= static_cast<uint64_t>(*m_p++) << (56 - m_nBits);
            ++m_nLoaded;
            m_nBits += 8;
        }
    }
    bool NextChunk() {
        if (m_nLeft == 0 || m_bFailed) return false;
        size_t want = static_cast<size_t>(std::min<uint64_t>(m_nLeft, kInputChunk));
        size_t got = m_in.Read(m_chunk.get(), want, &m_bFailed);
        if (got == 0) {
            m_bFailed = true;
            return false;
        }
        m_nLeft -= got;
        m_p = m_chunk.get();
        m_pEnd = m_p + got;
        return true;
    }

    IInput& m_in;
    uint64_t m_nLeft;
    std::unique_ptr<uint8_t[]> m_chunk;
    const uint8_t* m_p = nullptr;
    const uint8_t* m_pEnd = nullptr;
    uint64_t m_buf = 0;
    int m_nBits = 0;
    uint64_t m_nLoaded = 0;
    uint64_t m_nPad = 0;
    bool m_bFailed = false;
};

// Copies a match of len bytes from dist bytes back, in 8-byte steps; writes up to 7 bytes past the end.
inline void CopyMatch(uint8_t* d, size_t dist, size_t len) {
    const uint8_t* s = d - dist;
    if (dist >= 8) {
        for (size_t i = 0; i < len; i += 8) std::memcpy(d + i, s + i, 8);
        return;
    }
    // A short period: the first bytes one by one, then 8-byte steps from a whole number of periods back
    // (at least 8 bytes, at most 14, all written by then).
    size_t head = std::min<size_t>(len, 16);
    size_t i = 0;
    for (; i < head; ++i) d[i] = s[i];
    const size_t period = dist * ((8 + dist - 1) / dist);
    for (; i < len; i += 8) std::memcpy(d + i, d + i - period, 8);
}

// The decoded data: the dictionary followed by the bytes not yet written, so that matches copy forward
// without wrapping. Flushed in large blocks.
class COutWindow {
public:
    COutWindow(IOutput& out, bool crc) : m_out(out), m_buf(new uint8_t[kBufSize]), m_bCrc(crc) {}

    inline void Put(uint8_t b) { m_buf[m_pos++] = b; }
    // A valid match: 1 <= dist <= Dictionary(), len <= kMaxMatch.
    inline size_t Dictionary() const { return std::min<size_t>(m_pos, kDicSize); }
    inline void Copy(size_t dist, size_t len) {
        CopyMatch(m_buf.get() + m_pos, dist, len);
        m_pos += len;
    }
    // For the hot loops: the buffer, the write position and where the window counts as full.
    uint8_t* Base() { return m_buf.get(); }
    size_t Pos() const { return m_pos; }
    void SetPos(size_t pos) { m_pos = pos; }
    static constexpr size_t kLimit = kDicSize + kFlushSize;
    inline void PutBlock(const uint8_t* p, size_t n) {
        std::memcpy(m_buf.get() + m_pos, p, n);
        m_pos += n;
    }
    inline bool Full() const { return m_pos >= kLimit; }
    size_t Room() const { return kDicSize + kFlushSize - m_pos; }
    bool Flush() {
        if (m_pos > m_start) {
            if (!m_out.Write(m_buf.get() + m_start, m_pos - m_start)) return false;
            if (m_bCrc) m_crc = Crc32(m_buf.get() + m_start, m_pos - m_start, m_crc);
        }
        if (m_pos > kDicSize) {
            std::memmove(m_buf.get(), m_buf.get() + m_pos - kDicSize, kDicSize);
            m_pos = kDicSize;
        }
        m_start = m_pos;
        return true;
    }
    uint32_t Crc() const { return m_crc; }

private:
    // Room for a last match that starts just before the flush mark, plus the 8-byte copy overrun.
    static constexpr size_t kBufSize = kDicSize + kFlushSize + kMaxMatch + 16;
    IOutput& m_out;
    std::unique_ptr<uint8_t[]> m_buf;
    size_t m_pos = 0;
    size_t m_start = 0;
    bool m_bCrc;
    uint32_t m_crc = 0;
};

// A canonical Huffman code (shorter codes first, then by symbol), decoded through a table of the first
// kTableBits bits; longer codes are found by their length.
template <int kSymbols, int kTableBits>
class CHuffman {
public:
    // False for a code that is empty, over-subscribed or incomplete, or has a length above 16.
    bool Build(const uint8_t* lengths) {
        uint32_t count[kMaxCodeLength + 1] = {};
        for (int i = 0; i < kSymbols; ++i) {
            if (lengths[i] > kMaxCodeLength) return false;
            ++count[lengths[i]];
        }
        count[0] = 0;
        uint32_t code = 0;
        uint32_t index = 0;
        uint32_t next[kMaxCodeLength + 1] = {};
        uint32_t slot[kMaxCodeLength + 1] = {};
        for (int len = 1; len <= kMaxCodeLength; ++len) {
            m_first[len] = code;
            m_base[len] = static_cast<uint16_t>(index);
            next[len] = code;
            slot[len] = index;
            code += count[len] << (kMaxCodeLength - len);
            index += count[len];
            m_limit[len] = code;
        }
        if (code != (1u << kMaxCodeLength)) return false;
        for (int sym = 0; sym < kSymbols; ++sym) {
            int len = lengths[sym];
            if (len == 0) continue;
            m_sorted[slot[len]++] = static_cast<uint16_t>(sym);
            uint32_t c = next[len];
            next[len] += 1u << (kMaxCodeLength - len);
            uint32_t first = c >> (kMaxCodeLength - kTableBits);
            if (len <= kTableBits) {
                uint16_t entry = static_cast<uint16_t>(sym | (len << 10));
                std::fill_n(m_table + first, 1u << (kTableBits - len), entry);
            } else {
                m_table[first] = kLong;
            }
        }
        return true;
    }
    // Every code reads as sym, taking no bits.
    void BuildSingle(int sym) { std::fill_n(m_table, 1u << kTableBits, static_cast<uint16_t>(sym)); }

    // Needs 16 valid bits.
    inline int Decode(CBitReader& br) const {
        int len;
        int sym = Lookup(br.Peek(kMaxCodeLength), &len);
        br.Skip(len);
        return sym;
    }
    // The same on a reader's state of the hot loops.
    inline int Decode(CBitReader::State& s) const {
        int len;
        int sym = Lookup(static_cast<uint32_t>(s.buf >> (64 - kMaxCodeLength)), &len);
        s.buf <<= len;
        s.bits -= len;
        return sym;
    }

private:
    // The symbol of the code at the top of the next 16 bits, and its length.
    inline int Lookup(uint32_t v, int* length) const {
        uint16_t e = m_table[v >> (kMaxCodeLength - kTableBits)];
        if (!(e & kLong)) {
            *length = e >> 10;
            return e & 0x3FF;
        }
        for (int len = kTableBits + 1; len <= kMaxCodeLength; ++len) {
            if (v < m_limit[len]) {
                *length = len;
                return m_sorted[m_base[len] + ((v - m_first[len]) >> (kMaxCodeLength - len))];
            }
        }
        *length = 0;
        return 0;  // not reached for a complete code
    }

    static constexpr uint16_t kLong = 0x8000;
    uint16_t m_table[1u << kTableBits] = {};
    uint32_t m_first[kMaxCodeLength + 1] = {};
    uint32_t m_limit[kMaxCodeLength + 1] = {};
    uint16_t m_base[kMaxCodeLength + 1] = {};
    uint16_t m_sorted[kSymbols] = {};
};

// Methods 1 to 3.
class CHuffmanDecoder {
public:
    CHuffmanDecoder(CBitReader& br, COutWindow& win) : m_br(br), m_win(win) {}

    DecodeResult Run(uint64_t size, const std::atomic<bool>* cancel) {
        uint16_t blockLeft = 0;
        while (size > 0) {
            if (blockLeft == 0) {
                // Empty blocks with one-symbol tables take no bits: past the input, nothing else would stop.
                if (m_br.RanAway() || m_br.Failed()) return DecodeResult::ReadFailed;
                m_br.Refill();
                blockLeft = static_cast<uint16_t>(m_br.Get(16));
                if (!ReadLengthTable(m_tLengths, kNT, kTBit, 3, m_t) || !ReadCharTable() ||
                    !ReadLengthTable(m_pLengths, kNP, kPBit, -1, m_p))
                    return m_br.RanAway() ? DecodeResult::ReadFailed : DecodeResult::BadTable;
            }
            if (!RunFast(&blockLeft, &size)) return DecodeResult::BadData;
            // Near the end of an input chunk, of the data or of the window: one symbol the careful way.
            if (size > 0 && blockLeft > 0 && !m_win.Full()) {
                --blockLeft;
                m_br.Refill();
                int c = m_c.Decode(m_br);
                if (c < 256) {
                    m_win.Put(static_cast<uint8_t>(c));
                    --size;
                } else {
                    size_t len = static_cast<size_t>(c - (256 - kThreshold));
                    size_t dist = DecodePosition() + 1;
                    if (len > size || dist > m_win.Dictionary()) return DecodeResult::BadData;
                    m_win.Copy(dist, len);
                    size -= len;
                }
            }
            if (m_win.Full()) {
                if (!m_win.Flush()) return DecodeResult::WriteFailed;
                if (m_br.RanAway() || m_br.Failed()) return DecodeResult::ReadFailed;
                if (cancel && cancel->load(std::memory_order_relaxed)) return DecodeResult::Canceled;
            }
        }
        return DecodeResult::Ok;
    }

private:
    // Symbols of the current block while the input chunk holds a whole symbol's bits (at most 16 + 16 + 15)
    // and the window has room for a whole match. False on a match that the data cannot hold.
    bool RunFast(uint16_t* blockLeftIo, uint64_t* sizeIo) {
        CBitReader::State s = m_br.Load();
        uint8_t* out = m_win.Base();
        size_t pos = m_win.Pos();
        uint64_t size = *sizeIo;
        uint16_t blockLeft = *blockLeftIo;
        bool ok = true;
        while (blockLeft > 0 && size > 0 && pos < COutWindow::kLimit && m_br.Buffered(s) >= 8) {
            CBitReader::RefillFast(s);
            --blockLeft;
            int c = m_c.Decode(s);
            if (c < 256) {
                out[pos++] = static_cast<uint8_t>(c);
                --size;
                continue;
            }
            size_t len = static_cast<size_t>(c - (256 - kThreshold));
            int j = m_p.Decode(s);
            size_t dist = 1;
            if (j > 0) {
                dist += size_t{1} << (j - 1);
                if (j > 1) {
                    dist += static_cast<size_t>(s.buf >> (64 - (j - 1)));
                    s.buf <<= (j - 1);
                    s.bits -= j - 1;
                }
            }
            if (len > size || dist > std::min<size_t>(pos, kDicSize)) {
                ok = false;
                break;
            }
            CopyMatch(out + pos, dist, len);
            pos += len;
            size -= len;
        }
        m_br.Save(s);
        m_win.SetPos(pos);
        *sizeIo = size;
        *blockLeftIo = blockLeft;
        return ok;
    }

    inline size_t DecodePosition() {
        int j = m_p.Decode(m_br);
        if (j == 0) return 0;
        return (size_t{1} << (j - 1)) + m_br.Get(j - 1);
    }

    // The code-length table of the length codes (nn = kNT, with the run of zeros after the third) or
    // of the position codes (nn = kNP).
    template <int kN, int kBits>
    bool ReadLengthTable(uint8_t* lengths, int nn, int nbit, int special, CHuffman<kN, kBits>& table) {
        int n = static_cast<int>(m_br.GetRefilled(nbit));
        if (n == 0) {
            int c = static_cast<int>(m_br.GetRefilled(nbit));
            if (c >= nn) return false;
            table.BuildSingle(c);
            return true;
        }
        if (n > nn) return false;
        int i = 0;
        while (i < n) {
            m_br.Refill();
            int c = static_cast<int>(m_br.Peek(3));
            if (c == 7) {
                // Further 1 bits lengthen the code, up to a 0 bit.
                uint64_t rest = ~(m_br.Window() << 3);
                int ones = rest ? std::countl_zero(rest) : 64;
                c += ones;
                if (c > kMaxCodeLength) return false;
                m_br.Skip(c - 3);
            } else {
                m_br.Skip(3);
            }
            lengths[i++] = static_cast<uint8_t>(c);
            if (i == special) {
                int zeros = static_cast<int>(m_br.Get(2));
                if (i + zeros > nn) return false;
                while (zeros-- > 0) lengths[i++] = 0;
            }
        }
        std::fill(lengths + i, lengths + nn, uint8_t{0});
        return table.Build(lengths);
    }

    bool ReadCharTable() {
        int n = static_cast<int>(m_br.GetRefilled(kCBit));
        if (n == 0) {
            int c = static_cast<int>(m_br.GetRefilled(kCBit));
            if (c >= kNC) return false;
            m_c.BuildSingle(c);
            return true;
        }
        if (n > kNC) return false;
        int i = 0;
        while (i < n) {
            m_br.Refill();
            int c = m_t.Decode(m_br);
            if (c <= 2) {
                int zeros = c == 0 ? 1 : c == 1 ? static_cast<int>(m_br.Get(4)) + 3 : static_cast<int>(m_br.Get(kCBit)) + 20;
                if (i + zeros > kNC) return false;
                std::fill_n(m_cLengths + i, zeros, uint8_t{0});
                i += zeros;
            } else {
                m_cLengths[i++] = static_cast<uint8_t>(c - 2);
            }
        }
        std::fill(m_cLengths + i, m_cLengths + kNC, uint8_t{0});
        return m_c.Build(m_cLengths);
    }

    CBitReader& m_br;
    COutWindow& m_win;
    uint8_t m_tLengths[kNT] = {};
    uint8_t m_pLengths[kNP] = {};
    uint8_t m_cLengths[kNC] = {};
    CHuffman<kNT, 8> m_t;
    CHuffman<kNP, 10> m_p;
    CHuffman<kNC, 12> m_c;
};

// The count of 1 bits at the top of the window, at most max; consumes them and the 0 bit that ends them.
inline int ReadUnary(CBitReader& br, int max) {
    uint64_t rest = ~br.Window();
    int ones = rest ? std::countl_zero(rest) : 64;
    if (ones >= max) {
        br.Skip(max);
        return max;
    }
    br.Skip(ones + 1);
    return ones;
}

// Method 4.
DecodeResult DecodeFast(CBitReader& br, COutWindow& win, uint64_t size, const std::atomic<bool>* cancel) {
    while (size > 0) {
        br.Refill();
        int width = ReadUnary(br, kFastLenStop - kFastLenStart);
        uint32_t c = width ? br.Get(width) + ((1u << width) - 1) : 0;
        if (c == 0) {
            win.Put(static_cast<uint8_t>(br.Get(8)));
            --size;
        } else {
            size_t len = c - 1 + kThreshold;
            int k = ReadUnary(br, kFastPosStop - kFastPosStart);
            size_t dist = br.Get(kFastPosStart + k) + (size_t{1} << kFastPosStart) * ((size_t{1} << k) - 1) + 1;
            if (len > size || dist > win.Dictionary()) return DecodeResult::BadData;
            win.Copy(dist, len);
            size -= len;
        }
        if (win.Full()) {
            if (!win.Flush()) return DecodeResult::WriteFailed;
            if (br.RanAway() || br.Failed()) return DecodeResult::ReadFailed;
            if (cancel && cancel->load(std::memory_order_relaxed)) return DecodeResult::Canceled;
        }
    }
    return DecodeResult::Ok;
}

DecodeResult DecodeStored(const DecodeJob& job, IInput& in, IOutput& out, uint32_t* crc) {
    if (job.compressedSize != job.originalSize) return DecodeResult::BadData;
    std::unique_ptr<uint8_t[]> buf(new uint8_t[kFlushSize]);
    uint64_t left = job.compressedSize;
    uint32_t c = 0;
    while (left > 0) {
        bool failed = false;
        size_t got = in.Read(buf.get(), static_cast<size_t>(std::min<uint64_t>(left, kFlushSize)), &failed);
        if (got == 0 || failed) return DecodeResult::ReadFailed;
        if (!out.Write(buf.get(), got)) return DecodeResult::WriteFailed;
        if (job.crc) c = Crc32(buf.get(), got, c);
        left -= got;
        if (job.cancel && job.cancel->load(std::memory_order_relaxed)) return DecodeResult::Canceled;
    }
    *crc = c;
    return DecodeResult::Ok;
}

}  // namespace

DecodeResult Decode(const DecodeJob& job, IInput& in, IOutput& out, uint32_t* crc) {
    *crc = 0;
    if (job.method == 0) return DecodeStored(job, in, out, crc);
    CBitReader br(in, job.compressedSize);
    COutWindow win(out, job.crc);
    DecodeResult r;
    if (job.method == 4) {
        r = DecodeFast(br, win, job.originalSize, job.cancel);
    } else {
        auto decoder = std::make_unique<CHuffmanDecoder>(br, win);
        r = decoder->Run(job.originalSize, job.cancel);
    }
    if (r != DecodeResult::Ok) return r;
    if (!win.Flush()) return DecodeResult::WriteFailed;
    if (br.Failed() || !br.WithinData(job.compressedSize)) return DecodeResult::ReadFailed;
    *crc = win.Crc();
    return DecodeResult::Ok;
}

}  // namespace Udt
