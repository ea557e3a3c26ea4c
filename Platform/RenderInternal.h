// What the renderer's sources share; not for use outside Platform/.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Platform/Render.h"

struct SDL_Window;

namespace Platform {
namespace Internal {

// Pixels 0xAARRGGBB, row by row from the top.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

// Fonts are shared by every renderer; FontId n stays valid until video shuts down.
FontId OpenFont(int pixelSize, bool bold, bool italic = false);
void MeasureText(FontId font, const std::string& textUtf8, int* w, int* h);
// One line of UTF-8 text, white with the glyphs' coverage as alpha.
bool RenderText(FontId font, const std::string& textUtf8, Pixels* out);

// A picture file (through the resolver): BMP always, TGA too unless bmpOnly. With the black key, black
// pixels become transparent and all others opaque.
bool LoadPicture(const std::string& path, bool bmpOnly, bool colourKeyBlack, Pixels* out);
// A frame as a BMP file of 24 or 32 bits per pixel (through the resolver).
bool WriteBmp(const std::string& path, const Pixels& frame, int bitsPerPixel);

// The OpenGL renderer of a window drawing at the asked client size; null when no context can be made.
std::unique_ptr<Renderer> MakeGlRenderer(SDL_Window* window, int width, int height);

}  // namespace Internal
}  // namespace Platform
