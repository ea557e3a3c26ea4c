// The sprite: a picture as a texture of the shared scene's renderer, drawn at the size it was loaded with.
#include "Packages/Graphics/Graphics.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>
#include "Common/Interface/Scene.h"
#include "Platform/Files.h"
#include "Platform/Render.h"

namespace {

constexpr DWORD WHITE = 0xFFFFFFFF;
constexpr int MAX_TGA_SIDE = 8192;

bool EndsWithTga(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".tga";
}

// Uncompressed (type 2) or run-length (type 10) true-colour TGA of 24 or 32 bits to ARGB rows, top first.
bool DecodeTga(const std::string& bytes, bool colourKeyBlack, int* width, int* height, std::vector<uint32_t>* argb) {
    auto u8 = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
    if (bytes.size() < 18) return false;
    const int idLength = u8(0), mapType = u8(1), type = u8(2);
    const int mapLength = u8(5) | (u8(6) << 8), mapBits = u8(7);
    const int w = u8(12) | (u8(13) << 8), h = u8(14) | (u8(15) << 8), bits = u8(16), descriptor = u8(17);
    if ((type != 2 && type != 10) || (bits != 24 && bits != 32)) return false;
    if (w <= 0 || h <= 0 || w > MAX_TGA_SIDE || h > MAX_TGA_SIDE) return false;
    size_t at = 18 + static_cast<size_t>(idLength) + (mapType ? static_cast<size_t>(mapLength) * ((mapBits + 7) / 8) : 0);
    const size_t bytesPerPixel = static_cast<size_t>(bits / 8);
    const size_t count = static_cast<size_t>(w) * h;
    std::vector<uint32_t> pixels;
    pixels.reserve(count);
    auto pixel = [&](size_t p) {
        const uint32_t b = u8(p), g = u8(p + 1), r = u8(p + 2), a = bytesPerPixel == 4 ? u8(p + 3) : 0xFF;
        uint32_t c = (a << 24) | (r << 16) | (g << 8) | b;
        if (colourKeyBlack) c = (c & 0xFFFFFF) == 0 ? 0 : (c | 0xFF000000u);
        return c;
    };
    while (pixels.size() < count) {
        if (type == 2) {
            if (at + bytesPerPixel > bytes.size()) return false;
            pixels.push_back(pixel(at));
            at += bytesPerPixel;
            continue;
        }
        if (at >= bytes.size()) return false;
        const int header = u8(at++);
        const size_t run = std::min(static_cast<size_t>((header & 0x7F) + 1), count - pixels.size());
        if (header & 0x80) {
            if (at + bytesPerPixel > bytes.size()) return false;
            pixels.insert(pixels.end(), run, pixel(at));
            at += bytesPerPixel;
        } else {
            if (at + run * bytesPerPixel > bytes.size()) return false;
            for (size_t i = 0; i < run; ++i, at += bytesPerPixel) pixels.push_back(pixel(at));
        }
    }
    if (!(descriptor & 0x20)) {  // bottom row first in the file
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(pixels.begin() + static_cast<long>(y) * w, pixels.begin() + static_cast<long>(y + 1) * w,
                             pixels.begin() + static_cast<long>(h - 1 - y) * w);
    }
    *width = w;
    *height = h;
    *argb = std::move(pixels);
    return true;
}

class CSprite : public Sprite {
public:
    CSprite() { _ComponentReference(this); }
    ~CSprite() override {
        Unload();
        if (m_pScene) m_pScene->Release();
    }

    BOOL Load(const char* file, int width, int height, int flags) override {
        Unload();
        if (!file || !*file) return 0;
        Platform::Renderer* renderer = GetRenderer();
        if (!renderer) return 0;
        const bool colourKey = (flags & LOAD_COLOURKEY_BLACK) != 0;
        Platform::TextureId texture = 0;
        if (EndsWithTga(file)) {
            std::string bytes;
            std::vector<uint32_t> pixels;
            int w = 0, h = 0;
            if (Platform::ReadWholeFile(file, &bytes) && DecodeTga(bytes, colourKey, &w, &h, &pixels))
                texture = renderer->CreateTexture(w, h, pixels.data());
        } else {
            texture = renderer->LoadBmp(file, colourKey);
        }
        int textureWidth = 0, textureHeight = 0;
        if (!texture || !renderer->TextureSize(texture, &textureWidth, &textureHeight) || textureWidth <= 0 ||
            textureHeight <= 0) {
            if (texture) renderer->FreeTexture(texture);
            return 0;
        }
        m_texture = texture;
        m_nTextureWidth = textureWidth;
        m_nTextureHeight = textureHeight;
        m_nWidth = width > 0 ? width : textureWidth;
        m_nHeight = height > 0 ? height : textureHeight;
        m_strFile = file;
        return 1;
    }

    void SetColour(DWORD colour) override { m_dwColour = colour; }

    void Draw(int x, int y) override { DrawClipped({0, 0, m_nWidth, m_nHeight}, {x, y, x + m_nWidth, y + m_nHeight}); }

    void DrawRegion(int x, int y, int sourceX, int sourceY, int sourceWidth, int sourceHeight) override {
        DrawClipped(Rect(sourceX, sourceY, sourceWidth, sourceHeight), Rect(x, y, sourceWidth, sourceHeight));
    }

    void DrawStretched(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                       int sourceHeight) override {
        DrawClipped(Rect(sourceX, sourceY, sourceWidth, sourceHeight), Rect(x, y, width, height));
    }

    BOOL IsLoaded() override { return m_texture != 0; }
    const char* GetFileName() override { return m_strFile.c_str(); }
    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }
    DWORD GetColour() override { return m_dwColour; }
    int GetDrawCount() override { return m_nDraws; }
    RECT GetLastSource() override { return m_rcLastSource; }
    RECT GetLastDestination() override { return m_rcLastDestination; }

private:
    // Sizes are given as int; the rectangle's far edge is computed wide so that no sum overflows.
    static RECT Rect(int x, int y, int w, int h) {
        auto far = [](int a, int b) {
            return static_cast<LONG>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
        };
        return {x, y, far(x, w), far(y, h)};
    }

    Platform::Renderer* GetRenderer() {
        if (!m_pScene) m_pScene = MakeComponentAs<Scene>("Scene");
        return m_pScene ? m_pScene->GetRenderer() : nullptr;
    }

    void Unload() {
        if (m_texture) {
            Platform::Renderer* renderer = m_pScene ? m_pScene->GetRenderer() : nullptr;
            if (renderer) renderer->FreeTexture(m_texture);
        }
        m_texture = 0;
        m_nWidth = m_nHeight = m_nTextureWidth = m_nTextureHeight = 0;
        m_strFile.clear();
    }

    // The source (in the loaded size) clipped to the picture, the destination moved with its edges.
    void DrawClipped(const RECT& source, const RECT& destination) {
        if (!m_texture) return;
        const int64_t sw = int64_t{source.right} - source.left, sh = int64_t{source.bottom} - source.top;
        const int64_t dw = int64_t{destination.right} - destination.left;
        const int64_t dh = int64_t{destination.bottom} - destination.top;
        if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
        const RECT clipped{std::max<LONG>(source.left, 0), std::max<LONG>(source.top, 0),
                           std::min<LONG>(source.right, m_nWidth), std::min<LONG>(source.bottom, m_nHeight)};
        if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return;
        const double fx = static_cast<double>(dw) / static_cast<double>(sw);
        const double fy = static_cast<double>(dh) / static_cast<double>(sh);
        auto at = [](LONG origin, double offset) {
            return static_cast<LONG>(std::clamp<double>(std::lround(origin + offset), INT32_MIN, INT32_MAX));
        };
        const RECT target{at(destination.left, (clipped.left - source.left) * fx),
                          at(destination.top, (clipped.top - source.top) * fy),
                          at(destination.left, (clipped.right - source.left) * fx),
                          at(destination.top, (clipped.bottom - source.top) * fy)};
        if (target.right <= target.left || target.bottom <= target.top) return;
        auto scaleX = [&](LONG v) { return static_cast<LONG>(int64_t{v} * m_nTextureWidth / m_nWidth); };
        auto scaleY = [&](LONG v) { return static_cast<LONG>(int64_t{v} * m_nTextureHeight / m_nHeight); };
        RECT texel{scaleX(clipped.left), scaleY(clipped.top), scaleX(clipped.right), scaleY(clipped.bottom)};
        if (texel.right <= texel.left) texel.right = texel.left + 1;
        if (texel.bottom <= texel.top) texel.bottom = texel.top + 1;
        m_rcLastSource = clipped;
        m_rcLastDestination = target;
        ++m_nDraws;
        if (Platform::Renderer* renderer = m_pScene ? m_pScene->GetRenderer() : nullptr)
            renderer->DrawTexture(m_texture, &texel, &target, m_dwColour);
    }

    Scene* m_pScene = nullptr;
    Platform::TextureId m_texture = 0;
    int m_nWidth = 0, m_nHeight = 0;
    int m_nTextureWidth = 0, m_nTextureHeight = 0;
    std::string m_strFile;
    DWORD m_dwColour = WHITE;
    int m_nDraws = 0;
    RECT m_rcLastSource{0, 0, 0, 0};
    RECT m_rcLastDestination{0, 0, 0, 0};
};

}  // namespace

namespace Graphics {

IComponent* CreateSprite() { return new (std::nothrow) CSprite; }

}  // namespace Graphics
