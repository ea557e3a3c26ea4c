// The UDT archive format (ARJ, version 2 headers): the layout the extractor reads and the makers write.
// All integers are little-endian.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Udt {

// Every header: id, u16 basic-header size (0 ends the archive), basic header, u32 CRC-32 of it,
// then extended headers (u16 size, bytes, u32 CRC) up to a u16 size of 0.
inline constexpr uint8_t kHeaderId0 = 0x60;
inline constexpr uint8_t kHeaderId1 = 0xEA;
inline constexpr uint16_t kHeaderId = 0xEA60;
inline constexpr int kMaxBasicHeader = 2600;

// Offsets inside the basic header.
inline constexpr int kOffFirstHeaderSize = 0;
inline constexpr int kOffArchiverVersion = 1;
inline constexpr int kOffMinVersion = 2;
inline constexpr int kOffHostOs = 3;
inline constexpr int kOffFlags = 4;
inline constexpr int kOffMethod = 5;
inline constexpr int kOffFileType = 6;
inline constexpr int kOffReserved = 7;
inline constexpr int kOffDateTime = 8;
inline constexpr int kOffCompressedSize = 12;
inline constexpr int kOffOriginalSize = 16;
inline constexpr int kOffFileCrc = 20;
inline constexpr int kOffEntryPos = 24;
inline constexpr int kOffAccessMode = 26;
inline constexpr int kOffHostData = 28;
// The fixed fields end here; the first-header size is at least this (more when extra fields follow).
inline constexpr int kFirstHeaderSize = 30;

// Flags.
inline constexpr uint8_t kFlagGarbled = 0x01;
inline constexpr uint8_t kFlagPathSym = 0x10;  // separators stored as '/'

// File types.
inline constexpr uint8_t kTypeBinary = 0;
inline constexpr uint8_t kTypeText = 1;
inline constexpr uint8_t kTypeMainHeader = 2;
inline constexpr uint8_t kTypeDirectory = 3;

// Host systems whose access mode carries Unix permission bits.
inline constexpr uint8_t kHostUnix = 2;
inline constexpr uint8_t kHostNext = 8;

// The newest format version this extractor reads; entries needing more are skipped.
inline constexpr uint8_t kMaxExtractVersion = 3;

// Methods 1 to 3: LZ77 with static Huffman coding.
inline constexpr int kDicSize = 26624;
inline constexpr int kMaxMatch = 256;
inline constexpr int kThreshold = 3;
inline constexpr int kNC = 255 + kMaxMatch + 2 - kThreshold;  // 510 literal and length codes
inline constexpr int kNP = 16 + 1;                           // position codes
inline constexpr int kNT = 16 + 3;                           // code-length codes
inline constexpr int kCBit = 9;
inline constexpr int kPBit = 5;
inline constexpr int kTBit = 5;
inline constexpr int kMaxCodeLength = 16;
// Method 4: unary-prefixed lengths (0..7 ones) and positions (9..13 bit widths).
inline constexpr int kFastLenStart = 0, kFastLenStop = 7;
inline constexpr int kFastPosStart = 9, kFastPosStop = 13;

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void Put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
inline void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The standard reflected CRC-32 (0xEDB88320). Chain by passing the previous result.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

}  // namespace Udt
