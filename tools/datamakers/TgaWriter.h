// The makers' pictures as uncompressed 24-bit TGA files (image type 2, rows bottom-up).
#pragma once
#include <cstdint>
#include <string>

namespace TgaWriter {

// The file's bytes of a width x height picture; pixel(x, y) gives 0xRRGGBB, y counted from the top.
template <class Pixel>
std::string Tga24(int width, int height, Pixel pixel) {
    std::string out(18, '\0');
    out[2] = 2;  // uncompressed true colour
    out[12] = static_cast<char>(width & 0xFF);
    out[13] = static_cast<char>((width >> 8) & 0xFF);
    out[14] = static_cast<char>(height & 0xFF);
    out[15] = static_cast<char>((height >> 8) & 0xFF);
    out[16] = 24;
    out.reserve(out.size() + static_cast<size_t>(width) * height * 3);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            out.push_back(static_cast<char>(c & 0xFF));
            out.push_back(static_cast<char>((c >> 8) & 0xFF));
            out.push_back(static_cast<char>((c >> 16) & 0xFF));
        }
    }
    return out;
}

}  // namespace TgaWriter
