// The makers' pictures as uncompressed 24-bit or 32-bit TGA files (image type 2, rows bottom-up).
#pragma once
#include <cstdint>
#include <string>

namespace TgaWriter {

namespace detail {

// bytes: 3 (0xRRGGBB) or 4 (0xAARRGGBB, with 8 bits of alpha).
template <class Pixel>
std::string Tga(int width, int height, int bytes, Pixel pixel) {
    std::string out(18, '\0');
    out[2] = 2;  // uncompressed true colour
    out[12] = static_cast<char>(width & 0xFF);
    out[13] = static_cast<char>((width >> 8) & 0xFF);
    out[14] = static_cast<char>(height & 0xFF);
    out[15] = static_cast<char>((height >> 8) & 0xFF);
    out[16] = static_cast<char>(bytes * 8);
    out[17] = static_cast<char>(bytes == 4 ? 8 : 0);  // the alpha bits
    out.reserve(out.size() + static_cast<size_t>(width) * height * bytes);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
        }
    }
    return out;
}

}  // namespace detail

// The file's bytes of a width x height picture; pixel(x, y) gives 0xRRGGBB, y counted from the top.
template <class Pixel>
std::string Tga24(int width, int height, Pixel pixel) {
    return detail::Tga(width, height, 3, pixel);
}

// The same with alpha: pixel(x, y) gives 0xAARRGGBB.
template <class Pixel>
std::string Tga32(int width, int height, Pixel pixel) {
    return detail::Tga(width, height, 4, pixel);
}

}  // namespace TgaWriter
