/*
 * Tells the format by its first bytes and reads the size at fixed offsets, or for JPEG walks the
 * segments to the frame header. A size not found stays -1 and is refused at the end, so the
 * outputs are written only on success.
 */
#include "Platform/PictureHeader.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Platform {
namespace {
uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
uint32_t Be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t Le16(const uint8_t* p) { return uint32_t{p[1]} << 8 | p[0]; }
int32_t Le32(const uint8_t* p) { return static_cast<int32_t>(uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]); }
}  // namespace

bool PictureSize(const void* bytes, size_t size, int* width, int* height) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    long long w = -1, h = -1;
    if (!p) return false;
    if (size >= 24 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
        w = Be32(p + 16);
        h = Be32(p + 20);
    } else if (size >= 10 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0)) {
        w = Le16(p + 6);
        h = Le16(p + 8);
    } else if (size >= 26 && p[0] == 'B' && p[1] == 'M') {
        if (Le32(p + 14) == 12) {
            w = Le16(p + 18);
            h = Le16(p + 20);
        } else {
            w = Le32(p + 18);
            // A negative height means rows from the top down. Widening first keeps llabs defined
            // for INT32_MIN, whose 2147483648 then fails the range test.
            h = std::llabs(static_cast<long long>(Le32(p + 22)));
        }
    } else if (size >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
        size_t i = 2;
        // Nine bytes reach from the 0xFF to the end of the width.
        while (i + 9 <= size) {
            if (p[i] != 0xFF) return false;
            uint8_t marker = p[i + 1];
            if (marker == 0xFF) { ++i; continue; }
            // C4, C8 and CC lie in the range but are no frame headers.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                h = Be16(p + i + 5);
                w = Be16(p + i + 7);
                break;
            }
            if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) { i += 2; continue; }
            // The length counts its own two bytes but not the marker's: 16 at i = 2 leads to 20.
            i += 2 + Be16(p + i + 2);
        }
    }
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

}  // namespace Platform
