#include "Platform/Render.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>

#include "Platform/Files.h"
#include "Platform/Internal.h"
#include "Platform/Text.h"
#include "Platform/Window.h"

namespace Platform {
namespace {

// ---- fonts (shared by every renderer)

struct Font {
    TTF_Font* ttf;
    int pixelSize;
    bool bold;
};

struct FontFile {
    bool searched = false;
    std::string path;
    bool boldFace = false;
};

std::vector<Font> g_fonts;  // FontId n is g_fonts[n - 1]
FontFile g_fontFiles[2];    // regular, bold

bool SameFamily(FcPattern* match, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (SDL_strcasecmp(reinterpret_cast<const char*>(name), family) == 0) return true;
    return false;
}

bool HasHangul(FcPattern* match) {
    FcCharSet* chars = nullptr;
    return FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, 0xAC00);
}

// A Korean-capable sans font: NanumGothic when installed, else any font for Korean, else any sans.
const FontFile& FindFontFile(bool bold) {
    FontFile& found = g_fontFiles[bold ? 1 : 0];
    if (found.searched) return found;
    found.searched = true;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return found;
    struct Choice {
        const char* family;
        const char* lang;
    };
    const Choice choices[] = {{"NanumGothic", nullptr}, {"sans-serif", "ko"}, {"sans-serif", nullptr}};
    for (int i = 0; i < 3 && found.path.empty(); ++i) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(choices[i].family));
        if (choices[i].lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(choices[i].lang));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) continue;
        bool fits = i == 0 ? SameFamily(match, choices[i].family) : i == 1 ? HasHangul(match) : true;
        FcChar8* file = nullptr;
        int weight = 0;
        if (fits && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            found.path = reinterpret_cast<const char*>(file);
            found.boldFace = FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                             weight >= FC_WEIGHT_DEMIBOLD;
        }
        FcPatternDestroy(match);
    }
    FcConfigDestroy(config);
    return found;
}

TTF_Font* FontOf(FontId id) { return id >= 1 && id <= static_cast<int>(g_fonts.size()) ? g_fonts[id - 1].ttf : nullptr; }

SDL_Rect ToSdl(const RECT& r) { return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; }

void SetColour(SDL_Renderer* r, uint32_t argb) {
    SDL_SetRenderDrawColor(r, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
}

void Tint(SDL_Texture* t, uint32_t argb) {
    SDL_SetTextureColorMod(t, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    SDL_SetTextureAlphaMod(t, argb >> 24);
}

// ---- the renderer of one window

class SdlRenderer final : public Renderer {
public:
    static constexpr size_t TEXT_CACHE_SIZE = 512;

    SdlRenderer(SDL_Renderer* renderer, int width, int height)
        : m_renderer(renderer), m_width(width), m_height(height) {
        for (SDL_Texture*& canvas : m_canvas) {
            canvas = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
            if (canvas) SDL_SetTextureBlendMode(canvas, SDL_BLENDMODE_NONE);
        }
        SelectCanvas();
    }

    ~SdlRenderer() override {
        for (auto& entry : m_text) SDL_DestroyTexture(entry.texture);
        for (auto& [id, texture] : m_textures) SDL_DestroyTexture(texture);
        for (SDL_Texture* canvas : m_canvas)
            if (canvas) SDL_DestroyTexture(canvas);
        SDL_DestroyRenderer(m_renderer);
    }

    bool Valid() const { return m_canvas[0] && m_canvas[1]; }

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }

    bool BeginFrame(uint32_t clearArgb) override {
        SelectCanvas();
        SetColour(m_renderer, clearArgb);
        return SDL_RenderClear(m_renderer) == 0;
    }

    void Present() override {
        SDL_SetRenderTarget(m_renderer, nullptr);
        SDL_RenderSetClipRect(m_renderer, nullptr);
        SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
        SDL_RenderClear(m_renderer);
        SDL_RenderCopy(m_renderer, m_canvas[m_current], nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
        // The presented canvas stays as it is for ReadPixels; the next frame draws into the other one.
        m_last = m_current;
        m_current ^= 1;
        ++m_frames;
        SelectCanvas();
    }

    uint64_t FramesPresented() const override { return m_frames; }

    void FillRect(int x, int y, int w, int h, uint32_t argb) override {
        SDL_Rect r{x, y, w, h};
        SetColour(m_renderer, argb);
        SDL_RenderFillRect(m_renderer, &r);
    }

    void DrawRect(int x, int y, int w, int h, uint32_t argb) override {
        SDL_Rect r{x, y, w, h};
        SetColour(m_renderer, argb);
        SDL_RenderDrawRect(m_renderer, &r);
    }

    void DrawLine(int x0, int y0, int x1, int y1, uint32_t argb) override {
        SetColour(m_renderer, argb);
        SDL_RenderDrawLine(m_renderer, x0, y0, x1, y1);
    }

    void DrawTriangles(const std::vector<Vertex2D>& vertices, TextureId texture) override {
        if (vertices.size() < 3) return;
        std::vector<SDL_Vertex> sdl(vertices.size() - vertices.size() % 3);
        for (size_t i = 0; i < sdl.size(); ++i) {
            const Vertex2D& v = vertices[i];
            sdl[i].position = SDL_FPoint{v.x, v.y};
            sdl[i].color = SDL_Color{static_cast<Uint8>(v.argb >> 16), static_cast<Uint8>(v.argb >> 8),
                                     static_cast<Uint8>(v.argb), static_cast<Uint8>(v.argb >> 24)};
            sdl[i].tex_coord = SDL_FPoint{v.u, v.v};
        }
        SDL_Texture* t = TextureOf(texture);
        if (t) Tint(t, 0xFFFFFFFF);
        SDL_RenderGeometry(m_renderer, t, sdl.data(), static_cast<int>(sdl.size()), nullptr, 0);
    }

    void SetClip(const RECT* rect) override {
        m_clipped = rect != nullptr;
        if (rect) m_clip = ToSdl(*rect);
        SDL_RenderSetClipRect(m_renderer, m_clipped ? &m_clip : nullptr);
    }

    TextureId LoadBmp(const std::string& path, bool colourKeyBlack) override {
        SDL_Surface* loaded = SDL_LoadBMP(ResolvePath(path).c_str());
        if (!loaded) return 0;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!argb) return 0;
        if (colourKeyBlack) {
            // Black pixels become transparent, whatever the file's palette holds.
            for (int y = 0; y < argb->h; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch);
                for (int x = 0; x < argb->w; ++x) row[x] = (row[x] & 0xFFFFFF) == 0 ? 0 : (row[x] | 0xFF000000);
            }
        }
        TextureId id = AddTexture(SDL_CreateTextureFromSurface(m_renderer, argb));
        SDL_FreeSurface(argb);
        return id;
    }

    TextureId CreateTexture(int w, int h, const uint32_t* argbPixels) override {
        if (w <= 0 || h <= 0) return 0;
        SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (t && argbPixels) SDL_UpdateTexture(t, nullptr, argbPixels, w * 4);
        return AddTexture(t);
    }

    void FreeTexture(TextureId texture) override {
        auto it = m_textures.find(texture);
        if (it == m_textures.end()) return;
        SDL_DestroyTexture(it->second);
        m_textures.erase(it);
    }

    bool TextureSize(TextureId texture, int* w, int* h) override {
        SDL_Texture* t = TextureOf(texture);
        return t && SDL_QueryTexture(t, nullptr, nullptr, w, h) == 0;
    }

    void DrawTexture(TextureId texture, const RECT* src, const RECT* dst, uint32_t argb) override {
        SDL_Texture* t = TextureOf(texture);
        if (!t) return;
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        SDL_Rect whole{0, 0, tw, th};
        SDL_Rect from = src ? ToSdl(*src) : whole;
        SDL_FRect to = dst ? SDL_FRect{float(dst->left), float(dst->top), float(dst->right - dst->left),
                                       float(dst->bottom - dst->top)}
                           : SDL_FRect{0, 0, float(m_width), float(m_height)};
        if (from.w <= 0 || from.h <= 0) return;
        // Clip the source to the texture and move the destination edges with it.
        SDL_Rect clipped;
        if (!SDL_IntersectRect(&from, &whole, &clipped)) return;
        float sx = to.w / float(from.w), sy = to.h / float(from.h);
        SDL_FRect target{to.x + (clipped.x - from.x) * sx, to.y + (clipped.y - from.y) * sy, clipped.w * sx,
                         clipped.h * sy};
        Tint(t, argb);
        SDL_RenderCopyF(m_renderer, t, &clipped, &target);
    }

    FontId OpenFont(int pixelSize, bool bold) override {
        if (pixelSize <= 0) return 0;
        for (size_t i = 0; i < g_fonts.size(); ++i)
            if (g_fonts[i].pixelSize == pixelSize && g_fonts[i].bold == bold) return static_cast<FontId>(i + 1);
        if (!TTF_WasInit() && TTF_Init() != 0) return 0;
        const FontFile& file = FindFontFile(bold);
        if (file.path.empty()) return 0;
        TTF_Font* ttf = TTF_OpenFont(file.path.c_str(), pixelSize);
        if (!ttf) return 0;
        if (bold && !file.boldFace) TTF_SetFontStyle(ttf, TTF_STYLE_BOLD);
        g_fonts.push_back(Font{ttf, pixelSize, bold});
        return static_cast<FontId>(g_fonts.size());
    }

    void DrawText(FontId font, int x, int y, const std::string& textCp949, uint32_t argb) override {
        const TextEntry* entry = CachedText(font, textCp949);
        if (!entry) return;
        SDL_Rect to{x, y, entry->width, entry->height};
        Tint(entry->texture, argb);
        SDL_RenderCopy(m_renderer, entry->texture, nullptr, &to);
    }

    void MeasureText(FontId font, const std::string& textCp949, int* w, int* h) override {
        int width = 0, height = 0;
        if (TTF_Font* ttf = FontOf(font)) {
            height = TTF_FontHeight(ttf);
            if (!textCp949.empty()) TTF_SizeUTF8(ttf, Cp949ToUtf8(textCp949).c_str(), &width, &height);
        }
        if (w) *w = width;
        if (h) *h = height;
    }

    bool ReadPixels(std::vector<uint32_t>* pixels, int* w, int* h) override {
        if (!pixels || m_frames == 0) return false;
        pixels->assign(static_cast<size_t>(m_width) * m_height, 0);
        SDL_SetRenderTarget(m_renderer, m_canvas[m_last]);
        bool ok = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(), m_width * 4) == 0;
        SelectCanvas();
        if (!ok) return false;
        for (uint32_t& p : *pixels) p |= 0xFF000000;  // the screen has no transparency
        if (w) *w = m_width;
        if (h) *h = m_height;
        return true;
    }

    bool SaveBmp(const std::string& path, int bitsPerPixel) override {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (!ReadPixels(&pixels, &w, &h)) return false;
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!frame) return false;
        SDL_Surface* out = bitsPerPixel == 32 ? frame : SDL_ConvertSurfaceFormat(frame, SDL_PIXELFORMAT_BGR24, 0);
        bool ok = out && SDL_SaveBMP(out, ResolvePath(path).c_str()) == 0;
        if (out && out != frame) SDL_FreeSurface(out);
        SDL_FreeSurface(frame);
        return ok;
    }

private:
    struct TextEntry {
        std::string key;
        SDL_Texture* texture;
        int width, height;
    };

    void SelectCanvas() {
        SDL_SetRenderTarget(m_renderer, m_canvas[m_current]);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderSetClipRect(m_renderer, m_clipped ? &m_clip : nullptr);
    }

    TextureId AddTexture(SDL_Texture* t) {
        if (!t) return 0;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        TextureId id = m_nextTexture++;
        m_textures[id] = t;
        return id;
    }

    SDL_Texture* TextureOf(TextureId id) const {
        auto it = m_textures.find(id);
        return it == m_textures.end() ? nullptr : it->second;
    }

    // The GUI draws the same texts every frame: rendered lines are kept, the least recently used go first.
    const TextEntry* CachedText(FontId font, const std::string& text) {
        TTF_Font* ttf = FontOf(font);
        if (!ttf || text.empty()) return nullptr;
        std::string key = std::to_string(font) + '\n' + text;
        auto found = m_textIndex.find(key);
        if (found != m_textIndex.end()) {
            m_text.splice(m_text.begin(), m_text, found->second);
            return &*found->second;
        }
        SDL_Surface* surface = TTF_RenderUTF8_Blended(ttf, Cp949ToUtf8(text).c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) return nullptr;
        SDL_Texture* texture = SDL_CreateTextureFromSurface(m_renderer, surface);
        int w = surface->w, h = surface->h;
        SDL_FreeSurface(surface);
        if (!texture) return nullptr;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        if (m_text.size() >= TEXT_CACHE_SIZE) {
            SDL_DestroyTexture(m_text.back().texture);
            m_textIndex.erase(m_text.back().key);
            m_text.pop_back();
        }
        m_text.push_front(TextEntry{key, texture, w, h});
        m_textIndex[key] = m_text.begin();
        return &m_text.front();
    }

    SDL_Renderer* m_renderer;
    int m_width, m_height;
    SDL_Texture* m_canvas[2] = {};
    int m_current = 0, m_last = 0;
    uint64_t m_frames = 0;
    bool m_clipped = false;
    SDL_Rect m_clip{};
    std::map<TextureId, SDL_Texture*> m_textures;
    TextureId m_nextTexture = 1;
    std::list<TextEntry> m_text;
    std::unordered_map<std::string, std::list<TextEntry>::iterator> m_textIndex;
};

}  // namespace

Renderer* Renderer::ForWindow(HWND hwnd) {
    std::unique_ptr<Renderer>* slot = Internal::RendererSlotOf(hwnd);
    if (!slot) return nullptr;
    if (*slot) return slot->get();
    SDL_Window* window = Internal::SdlWindowOf(hwnd);
    int width = 0, height = 0;
    if (!window || !Internal::AskedClientSize(hwnd, &width, &height)) return nullptr;
    SDL_Renderer* renderer = nullptr;
    // Without a screen only the software renderer draws into memory that can be read back.
    if (!IsHeadless())
        renderer = SDL_CreateRenderer(window, -1,
                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer) return nullptr;
    auto made = std::make_unique<SdlRenderer>(renderer, width, height);
    if (!made->Valid()) return nullptr;
    *slot = std::move(made);
    return slot->get();
}

namespace Internal {
void ShutdownFonts() {
    for (Font& f : g_fonts) TTF_CloseFont(f.ttf);
    g_fonts.clear();
    if (TTF_WasInit()) TTF_Quit();
}
}  // namespace Internal

}  // namespace Platform
