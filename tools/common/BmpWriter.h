// The makers' pictures as 24-bit BMP files (BITMAPINFOHEADER, rows bottom-up, each padded to 4 bytes).
#pragma once
#include <cstdint>
#include <string>

namespace BmpWriter {

inline void PutU16(std::string* out, uint32_t v) {
    out->push_back(static_cast<char>(v & 0xFF));
    out->push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void PutU32(std::string* out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// The file's bytes of a width x height picture; pixel(x, y) gives 0xRRGGBB, y counted from the top.
template <class Pixel>
std::string Bmp24(int width, int height, Pixel pixel) {
    const uint32_t rowSize = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowSize * static_cast<uint32_t>(height);
    std::string out = "BM";
    PutU32(&out, 54 + pixelBytes);
    PutU32(&out, 0);
    PutU32(&out, 54);
    PutU32(&out, 40);
    PutU32(&out, static_cast<uint32_t>(width));
    PutU32(&out, static_cast<uint32_t>(height));
    PutU16(&out, 1);
    PutU16(&out, 24);
    PutU32(&out, 0);
    PutU32(&out, pixelBytes);
    PutU32(&out, 2835);  // 72 dots an inch
    PutU32(&out, 2835);
    PutU32(&out, 0);
    PutU32(&out, 0);
    out.reserve(out.size() + pixelBytes);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>((c >> 8) & 0xFF));
            out.push_back(static_cast<char>((c >> 16) & 0xFF));
        }
        out.append(rowSize - static_cast<uint32_t>(width) * 3, '\0');
    }
    return out;
}

}  // namespace BmpWriter
