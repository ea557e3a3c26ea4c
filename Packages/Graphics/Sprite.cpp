// The sprite: a picture (BMP or TGA) as a texture of the shared scene's renderer, drawn at the size it
// was loaded with.
#include "Packages/Graphics/Graphics.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <string>
#include "Common/Interface/Scene.h"
#include "Platform/Files.h"
#include "Platform/Render.h"

namespace {

constexpr DWORD WHITE = 0xFFFFFFFF;

// Two sizes are kept apart: the loaded size, in which callers give source rectangles, and the
// texture's own size, into which DrawClipped converts as its last step. The scene is fetched on
// first need and held until the destructor.
class CSprite : public Sprite {
public:
    CSprite() { _ComponentReference(this); }
    ~CSprite() override {
        // Unload reaches the renderer through m_pScene, so it must run before the scene is
        // released.
        Unload();
        if (m_pScene) m_pScene->Release();
    }

    BOOL Load(const char* file, int width, int height, int flags) override {
        // The old picture goes first, so after a failed load the sprite is empty; the colour and
        // the draw count stay.
        Unload();
        if (!file || !*file) return 0;
        Platform::Renderer* renderer = GetRenderer();
        if (!renderer) return 0;
        const Platform::TextureId texture = renderer->LoadPicture(file, (flags & LOAD_COLOURKEY_BLACK) != 0);
        int textureWidth = 0, textureHeight = 0;
        // m_texture is not set yet, so Unload would not find a texture that has no usable size; it
        // is freed right here.
        if (!texture || !renderer->TextureSize(texture, &textureWidth, &textureHeight) || textureWidth <= 0 ||
            textureHeight <= 0) {
            if (texture) renderer->FreeTexture(texture);
            return 0;
        }
        m_texture = texture;
        m_nTextureWidth = textureWidth;
        m_nTextureHeight = textureHeight;
        // Each side falls back to the texture's by itself: a 256x128 texture loaded with width 100
        // and height 0 gets 100x128. Both sides end up above zero, which the divisions in
        // DrawClipped need.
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
        // With a = 2147483600 and b = 100 the edge stops at 2147483647. A negative size puts the
        // far edge before the near one, and DrawClipped then draws nothing.
        auto far = [](int a, int b) {
            return static_cast<LONG>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
        };
        return {x, y, far(x, w), far(y, h)};
    }

    Platform::Renderer* GetRenderer() {
        // A scene that could not be had is asked for again at the next call.
        if (!m_pScene) m_pScene = MakeComponentAs<Scene>("Scene");
        return m_pScene ? m_pScene->GetRenderer() : nullptr;
    }

    void Unload() {
        if (m_texture) {
            // Uses the scene already held and does not create one just to free a texture.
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
        // Empty or reversed rectangles end here, which also keeps zero out of the divisions below.
        if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
        const RECT clipped{std::max<LONG>(source.left, 0), std::max<LONG>(source.top, 0),
                           std::min<LONG>(source.right, m_nWidth), std::min<LONG>(source.bottom, m_nHeight)};
        if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return;
        // The scale comes from the unclipped rectangles, so clipping cuts the picture without
        // stretching the rest. With a loaded width of 64, source -16..48 and destination 100..228,
        // fx is 2, the source becomes 0..48 and the target 132..228.
        const double fx = static_cast<double>(dw) / static_cast<double>(sw);
        const double fy = static_cast<double>(dh) / static_cast<double>(sh);
        auto at = [](LONG origin, double offset) {
            return static_cast<LONG>(std::clamp<double>(std::lround(origin + offset), INT32_MIN, INT32_MAX));
        };
        const RECT target{at(destination.left, (clipped.left - source.left) * fx),
                          at(destination.top, (clipped.top - source.top) * fy),
                          at(destination.left, (clipped.right - source.left) * fx),
                          at(destination.top, (clipped.bottom - source.top) * fy)};
        // A strongly shrunk picture can round to no pixels at all.
        if (target.right <= target.left || target.bottom <= target.top) return;
        // From loaded size to texels: at a loaded width of 64 on a texture 256 wide, 16 becomes
        // 64. The product is taken in 64 bits.
        auto scaleX = [&](LONG v) { return static_cast<LONG>(int64_t{v} * m_nTextureWidth / m_nWidth); };
        auto scaleY = [&](LONG v) { return static_cast<LONG>(int64_t{v} * m_nTextureHeight / m_nHeight); };
        RECT texel{scaleX(clipped.left), scaleY(clipped.top), scaleX(clipped.right), scaleY(clipped.bottom)};
        // A picture loaded larger than its texture can map a narrow source to nothing: with 4
        // texels shown as 64, 1..3 gives 0..0 and is widened to 0..1. The left edge lies inside
        // the texture, so the added texel does too.
        if (texel.right <= texel.left) texel.right = texel.left + 1;
        if (texel.bottom <= texel.top) texel.bottom = texel.top + 1;
        // The records are in the loaded size, not in texels, and the draw counts even when there
        // is no renderer to take it.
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
