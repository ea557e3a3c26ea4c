/*
 * Judges by arithmetic alone whether the picture a BMP announces could fit its file.
 * BmpFileSizeCredible fetches the head and the length from disk, and BmpSizeCredible decides from
 * these two; non-BMP input and empty pictures pass.
 */
#include "Platform/BmpCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Platform {
namespace {

constexpr size_t kHeadBytes = 34;  // up to the compression field

// Little-endian, so it starts from the last byte: 20 03 (hex) gives 0x0320, which is 800.
uint32_t Le(const std::string& head, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | (at + i < head.size() ? static_cast<unsigned char>(head[at + i]) : 0u);
    return v;
}

// A negative height marks top-down rows; 64 bits keep the lowest 32-bit value positive.
int64_t Magnitude(uint32_t field) { return std::llabs(static_cast<int32_t>(field)); }

}  // namespace

bool BmpSizeCredible(const std::string& head, long long fileSize) {
    if (head.size() < 2 || head[0] != 'B' || head[1] != 'M') return true;
    const bool core = Le(head, 14, 4) == 12;  // OS/2 1.x: 16-bit sizes, never compressed
    const int64_t width = core ? Le(head, 18, 2) : Magnitude(Le(head, 18, 4));
    const int64_t rows = core ? Le(head, 20, 2) : Magnitude(Le(head, 22, 4));
    const int64_t bits = Le(head, core ? 24 : 28, 2);
    const uint32_t compression = core ? 0 : Le(head, 30, 4);
    if (width == 0 || rows == 0) return true;
    if (compression == 1 || compression == 2) return width <= kMostRlePixels / rows;
    // SDL reads any other compression as plain rows.
    const int64_t rowBytes = (width * bits + 31) / 32 * 4;
    // Dividing avoids an overflowing product. 100 pixels at 24 bits take 300 bytes a row, so 50
    // rows need 15000 bytes.
    return rowBytes <= fileSize / rows;
}

bool BmpFileSizeCredible(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return true;
    std::string head(kHeadBytes, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file));
    const long long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    return size < 0 || BmpSizeCredible(head, size);
}

}  // namespace Platform
