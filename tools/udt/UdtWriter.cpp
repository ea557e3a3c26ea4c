/*
 * Builds archives in memory from a list of entries, with overrides that let a header disagree with
 * its data. Finish joins the prefix, the main header, each entry's header and stored bytes, and a
 * closing mark; BasicHeader lays out the fields and Header frames them with a size and a CRC. For
 * method 4 EncodeFast finds repeats and CBitWriter packs the codes.
 */
#include "tools/udt/UdtWriter.h"
#include <algorithm>
#include <cstring>

namespace UdtMake {
namespace {

std::string Le16(uint16_t v) {
    std::string s(2, '\0');
    Udt::Put16(reinterpret_cast<uint8_t*>(s.data()), v);
    return s;
}
std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    Udt::Put32(reinterpret_cast<uint8_t*>(s.data()), v);
    return s;
}

std::string BasicHeader(const Entry& e, uint32_t compressed, uint32_t original, uint32_t crc) {
    std::string b(e.firstHeaderSize, '\0');
    auto* p = reinterpret_cast<uint8_t*>(b.data());
    p[Udt::kOffFirstHeaderSize] = e.firstHeaderSize;
    // A smaller first header has just its size byte set, since the fixed fields would run past the
    // string. In a larger one the extra bytes stay zero.
    if (b.size() >= static_cast<size_t>(Udt::kFirstHeaderSize)) {
        p[Udt::kOffArchiverVersion] = e.archiverVersion;
        p[Udt::kOffMinVersion] = e.minVersion;
        p[Udt::kOffHostOs] = e.hostOs;
        p[Udt::kOffFlags] = e.flags;
        p[Udt::kOffMethod] = static_cast<uint8_t>(e.method);
        p[Udt::kOffFileType] = e.fileType;
        Udt::Put32(p + Udt::kOffDateTime, 0x5B2A0000);  // 2025-09-10 00:00:00 in DOS form
        Udt::Put32(p + Udt::kOffCompressedSize, compressed);
        Udt::Put32(p + Udt::kOffOriginalSize, original);
        Udt::Put32(p + Udt::kOffFileCrc, crc);
        Udt::Put16(p + Udt::kOffAccessMode, e.accessMode);
    }
    b += e.name;
    b += '\0';
    b += e.comment;
    b += '\0';
    return b;
}

}  // namespace

CUdtWriter::CUdtWriter(std::string archiveName, std::string comment)
    : m_name(std::move(archiveName)), m_comment(std::move(comment)) {}

std::string CUdtWriter::Header(const std::string& basic, bool breakCrc, const std::vector<std::string>& extended) {
    uint32_t crc = Udt::Crc32(basic.data(), basic.size());
    // Flipping one bit makes the stored CRC certain to differ from the computed one.
    if (breakCrc) crc ^= 1;
    std::string h;
    h += static_cast<char>(Udt::kHeaderId0);
    h += static_cast<char>(Udt::kHeaderId1);
    // The size word counts the basic header alone, so first header, name and comment together must
    // stay below 65536 bytes.
    h += Le16(static_cast<uint16_t>(basic.size()));
    h += basic;
    h += Le32(crc);
    for (const std::string& x : extended) {
        h += Le16(static_cast<uint16_t>(x.size()));
        h += x;
        h += Le32(Udt::Crc32(x.data(), x.size()));
    }
    h += Le16(0);
    return h;
}

std::string CUdtWriter::Finish(bool end) const {
    Entry main;
    main.name = m_name;
    main.comment = m_comment;
    main.fileType = Udt::kTypeMainHeader;
    main.flags = 0;
    std::string out = m_prefix + Header(BasicHeader(main, 0, 0, 0));
    for (const Entry& e : m_entries) {
        // Raw bytes win over the method; without them method 4 is encoded and other methods store
        // the data as it is. CRC and original size come from e.data, the compressed size from the
        // stored bytes, and an override changes just the header field.
        std::string stored = e.raw ? *e.raw : e.method == 4 ? EncodeFast(e.data) : e.data;
        uint32_t crc = e.crc.value_or(Udt::Crc32(e.data.data(), e.data.size()));
        uint32_t original = e.originalSize.value_or(static_cast<uint32_t>(e.data.size()));
        uint32_t compressed = e.compressedSize.value_or(static_cast<uint32_t>(stored.size()));
        out += Header(BasicHeader(e, compressed, original, crc), e.breakHeaderCrc, e.extendedHeaders);
        out += stored;
    }
    if (end) {
        out += static_cast<char>(Udt::kHeaderId0);
        out += static_cast<char>(Udt::kHeaderId1);
        out += Le16(0);
    }
    return out;
}

// Highest bit first: Put(5, 3) adds 1, 0, 1. With bits 0 nothing is added, which EncodeFast relies
// on for an empty prefix.
void CBitWriter::Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
        m_acc = (m_acc << 1) | ((value >> i) & 1);
        if (++m_nAcc == 8) {
            m_bytes += static_cast<char>(m_acc);
            m_acc = 0;
            m_nAcc = 0;
        }
    }
}

std::string CBitWriter::Bytes() const {
    std::string out = m_bytes;
    // Zero bits fill the last byte on the right: a pending 101 becomes 0xA0.
    if (m_nAcc) out += static_cast<char>(m_acc << (8 - m_nAcc));
    return out;
}

std::string EncodeFast(const std::string& data) {
    // The five distance classes reach 512 + 1024 + 2048 + 4096 + 8192 = 15872; a greater distance
    // has no code.
    constexpr size_t kMaxDist = 15872;
    constexpr int kHashBits = 15;
    constexpr int kMaxChain = 64;
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    const size_t n = data.size();
    std::vector<int64_t> head(size_t{1} << kHashBits, -1), prev(n, -1);
    auto hash = [&](size_t i) { return ((p[i] << 10) ^ (p[i + 1] << 5) ^ p[i + 2]) & ((1u << kHashBits) - 1); };
    auto insert = [&](size_t i) {
        if (i + 2 >= n) return;
        uint32_t h = hash(i);
        prev[i] = head[h];
        head[h] = static_cast<int64_t>(i);
    };
    CBitWriter w;
    size_t i = 0;
    while (i < n) {
        size_t bestLen = 0, bestDist = 0;
        if (i + 2 < n) {
            int chain = kMaxChain;
            // Runs from the newest position back, so distances only grow and the first one too far
            // ends the search.
            for (int64_t j = head[hash(i)]; j >= 0 && chain-- > 0; j = prev[static_cast<size_t>(j)]) {
                size_t dist = i - static_cast<size_t>(j);
                if (dist > kMaxDist) break;
                size_t len = 0, limit = std::min<size_t>(Udt::kMaxMatch, n - i);
                while (len < limit && p[static_cast<size_t>(j) + len] == p[i + len]) ++len;
                // On equal length the earlier find stays, which is the nearer one.
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = dist;
                }
            }
        }
        if (bestLen >= static_cast<size_t>(Udt::kThreshold)) {
            // Length 10 gives c 8 and k 3: three ones, a zero, then 8 - 7 = 1 in three bits. With
            // k 7 the zero is left out, as no longer prefix exists.
            uint32_t c = static_cast<uint32_t>(bestLen - 2);
            int k = 0;
            while (k < 7 && c >= (2u << k) - 1) ++k;
            w.Put((1u << k) - 1, k);
            if (k < 7) w.Put(0, 1);
            w.Put(c - ((1u << k) - 1), k);
            // Distance 601 gives d 600 and m 1: a one, a zero, then 600 - 512 = 88 in ten bits.
            uint32_t d = static_cast<uint32_t>(bestDist - 1);
            int m = 0;
            while (m < 4 && d >= 512u * ((2u << m) - 1)) ++m;
            w.Put((1u << m) - 1, m);
            if (m < 4) w.Put(0, 1);
            w.Put(d - 512u * ((1u << m) - 1), 9 + m);
            for (size_t k2 = 0; k2 < bestLen; ++k2) insert(i + k2);
            i += bestLen;
        } else {
            // A zero bit marks a literal; a match of three or more bytes starts with a one.
            w.Put(0, 1);
            w.Put(p[i], 8);
            insert(i);
            ++i;
        }
    }
    return w.Bytes();
}

bool PadArchive(std::string* archive, size_t size) {
    // Too long an archive is refused untouched; one of exactly this size is a success.
    if (archive->size() > size) return false;
    archive->append(size - archive->size(), '\0');
    return true;
}

}  // namespace UdtMake
