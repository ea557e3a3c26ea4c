// The screen captures that the real program writes (key SCAN41) into "Capture" below its folder.
#pragma once
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/Folders.h"
#include "support/Wait.h"

namespace worldplay {

// A capture as its pixels, 0xRRGGBB from the top row down.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

inline uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

// The screen captures are 24- or 32-bit BMP files, bottom row first.
inline bool ReadShot(const std::string& bytes, Shot* out) {
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return false;
    const uint32_t offset = Le(bytes, 10, 4), bits = Le(bytes, 28, 2);
    const int w = int(Le(bytes, 18, 4)), h = int(int32_t(Le(bytes, 22, 4)));
    if ((bits != 24 && bits != 32) || w <= 0 || h == 0) return false;
    const int rows = std::abs(h);
    const size_t stride = (size_t(w) * (bits / 8) + 3) & ~size_t(3);
    if (bytes.size() < offset + stride * size_t(rows)) return false;
    out->width = w;
    out->height = rows;
    out->rgb.assign(size_t(w) * size_t(rows), 0);
    for (int y = 0; y < rows; ++y) {
        const size_t row = offset + stride * size_t(h > 0 ? rows - 1 - y : y);
        for (int x = 0; x < w; ++x) out->rgb[size_t(y) * size_t(w) + size_t(x)] = Le(bytes, row + size_t(x) * (bits / 8), 3);
    }
    return true;
}

// The whole captures in the folder by file name (their names follow the order they were taken in).
inline std::map<std::string, Shot> ReadShots(const std::string& folder) {
    std::map<std::string, Shot> shots;
    std::error_code error;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder, error)) {
        Shot shot;
        if (e.path().extension() == ".bmp" && ReadShot(support::ReadFile(e.path().string()), &shot))
            shots[e.path().filename().string()] = shot;
    }
    return shots;
}

// Until the folder holds that many captures or the program has ended (or the wait ran out): those read.
inline std::map<std::string, Shot> WaitShots(const std::string& folder, size_t count, const std::function<bool()>& ended,
                                             std::chrono::milliseconds wait = std::chrono::seconds(120)) {
    std::map<std::string, Shot> shots;
    support::WaitFor(
        [&] {
            shots = ReadShots(folder);
            return shots.size() >= count || ended();
        },
        wait);
    return shots;
}

}  // namespace worldplay
