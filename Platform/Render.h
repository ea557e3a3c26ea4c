// 2D drawing into a window: the one renderer every component draws through (the Scene begins and
// presents frames, the GUI and sprites draw in between). Colours are 0xAARRGGBB.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/WinTypes.h"

namespace Platform {

using TextureId = int;  // 0: none
using FontId = int;     // 0: none

struct Vertex2D { float x, y; uint32_t argb; float u, v; };

class Renderer {
public:
    // The window's renderer, made on first use; null when the window has none.
    static Renderer* ForWindow(HWND hwnd);

    virtual ~Renderer() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Every frame begins with a clear: what was drawn before it is not kept.
    virtual bool BeginFrame(uint32_t clearArgb) = 0;
    virtual void Present() = 0;
    virtual uint64_t FramesPresented() const = 0;

    virtual void FillRect(int x, int y, int w, int h, uint32_t argb) = 0;
    virtual void DrawRect(int x, int y, int w, int h, uint32_t argb) = 0;
    virtual void DrawLine(int x0, int y0, int x1, int y1, uint32_t argb) = 0;
    // Triangles with per-vertex colours (and texture coordinates when a texture is given).
    virtual void DrawTriangles(const std::vector<Vertex2D>& vertices, TextureId texture = 0) = 0;
    virtual void SetClip(const RECT* rect) = 0;  // null: the whole target

    // A BMP file (through the resolver); 0 when it cannot be read.
    virtual TextureId LoadBmp(const std::string& path, bool colourKeyBlack = false) = 0;
    virtual TextureId CreateTexture(int w, int h, const uint32_t* argbPixels) = 0;
    virtual void FreeTexture(TextureId texture) = 0;
    virtual bool TextureSize(TextureId texture, int* w, int* h) = 0;
    // Draws src (null: all of it, clipped to the texture) into dst (null: the whole target), tinted by argb.
    virtual void DrawTexture(TextureId texture, const RECT* src, const RECT* dst, uint32_t argb = 0xFFFFFFFF) = 0;

    // A Korean-capable sans font found through fontconfig at a pixel size (NanumGothic when installed).
    virtual FontId OpenFont(int pixelSize, bool bold = false) = 0;
    // CP949 text, one line, top-left at (x, y). Rendered lines are cached, so drawing the same text
    // every frame costs one copy.
    virtual void DrawText(FontId font, int x, int y, const std::string& textCp949, uint32_t argb) = 0;
    virtual void MeasureText(FontId font, const std::string& textCp949, int* w, int* h) = 0;

    // The last presented frame as 0xAARRGGBB pixels, row by row, for tests and screenshots.
    virtual bool ReadPixels(std::vector<uint32_t>* pixels, int* w, int* h) = 0;
    // The last presented frame as a BMP file of 24 or 32 bits per pixel (through the resolver).
    virtual bool SaveBmp(const std::string& path, int bitsPerPixel = 24) = 0;
};

}  // namespace Platform
