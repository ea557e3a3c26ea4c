// The check before SDL reads a BMP: headers that announce more than their file can give are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Platform/BmpCheck.h"

namespace {

// A BMP of the Windows header with the given fields and bytes after the headers.
std::string Bmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const std::string& data) {
    std::string b = "BM";
    auto put = [&b](uint64_t v, int bytes) {
        // Bytes go out lowest first, as BMP fields are stored. The value is 64 bits wide so that
        // the 8-byte fields can be shifted by up to 56 bits.
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    // The 14-byte file header and the 40-byte info header make 54, which is also where the pixels
    // start.
    put(54 + data.size(), 4), put(0, 4), put(54, 4);
    // A negative height is stored in two's complement: -2 becomes 0xFFFFFFFE.
    put(40, 4), put(static_cast<uint32_t>(width), 4), put(static_cast<uint32_t>(height), 4), put(1, 2);
    put(bits, 2), put(compression, 4), put(data.size(), 4), put(0, 8), put(0, 8);
    return b + data;
}

TEST(BmpCheckTest, ABmpMustHoldWhatItsHeaderAnnounces) {
    // Rows are padded to 4 bytes: "plain" needs 6 bytes rounded up to 8 and has them, while
    // "rows_missing" needs 60 x 30 = 1800 and has 8. RLE data may stand for many pixels, so two
    // bytes pass at 4096 x 4096 but not at 4097 x 4096. A width of 0 needs no bytes, and input
    // that is no BMP passes this check.
    const struct {
        const char* name;
        std::string bytes;
        bool credible;
    } cases[] = {
        {"plain", Bmp(2, 1, 24, 0, std::string(8, '\x7f')), true},
        {"top_down", Bmp(1, -2, 32, 0, std::string(8, '\x7f')), true},
        {"rows_missing", Bmp(20, 30, 24, 0, std::string(8, '\x7f')), false},
        {"huge", Bmp(0x40001, 0x10013, 32, 0, std::string(4, '\x7f')), false},
        {"most_negative_height", Bmp(1, INT32_MIN, 8, 0, ""), false},
        {"bitfields", Bmp(4096, 4096, 32, 3, ""), false},
        {"odd_compression", Bmp(0x3232, 0x4dc23600, 1, 0x28004a, ""), false},
        {"short_header", Bmp(0x130b3b00, 779, 4, 0, "").substr(0, 32), false},
        {"rle8", Bmp(4096, 4096, 8, 1, std::string("\0\1", 2)), true},
        {"huge_rle8", Bmp(4097, 4096, 8, 1, std::string("\0\1", 2)), false},
        {"huge_rle4", Bmp(65536, 65536, 4, 2, std::string("\0\1", 2)), false},
        {"os2_core", std::string("BM\0\0\0\0\0\0\0\0\x1a\0\0\0\x0c\0\0\0\xff\xff\xff\xff\x01\0\x18\0", 26), false},
        {"empty_width", Bmp(0, 100000, 24, 0, ""), true},
        {"not_a_bmp", std::string("GIF89a") + std::string(40, '\xff'), true},
        {"nothing", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.credible, Platform::BmpSizeCredible(c.bytes, static_cast<long long>(c.bytes.size()))) << c.name;
}

}  // namespace
