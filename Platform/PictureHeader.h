// A picture's size from its header alone, before anything is decoded (PNG, GIF, BMP, JPEG).
#pragma once
#include <cstddef>

namespace Platform {
// False when the bytes begin no picture of these kinds or the header is cut short.
bool PictureSize(const void* bytes, size_t size, int* width, int* height);
}  // namespace Platform
