/*
 * Opens fonts, turns text and pictures into pixels, writes frames as BMP and makes a window's
 * renderer on first use. Surfaces from SDL_ttf, SDL_image and the BMP loader all pass through
 * ToPixels, so callers get packed ARGB rows whatever the source format was. Fonts sit in one
 * process-wide list without a lock, so the font calls must not overlap between threads;
 * DecodePicture touches none of that state. ShutdownFonts empties the list, after which earlier
 * ids no longer hold.
 */
#include "Platform/Render.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Platform/BmpCheck.h"
#include "Platform/Files.h"
#include "Platform/Internal.h"
#include "Platform/Log.h"
#include "Platform/RenderInternal.h"
#include "Platform/Text.h"
#include "Platform/Window.h"

namespace Platform {
namespace {

// Fonts (shared by every renderer), pictures and frames in files; the renderer itself is GlRenderer.cpp.

struct Font {
    TTF_Font* ttf;
    int pixelSize;
    bool bold;
    bool italic;
};

struct FontFile {
    bool searched = false;
    std::string path;
    // False after a bold search that found only a lighter face; OpenFont then lets SDL2_ttf
    // thicken it.
    bool boldFace = false;
};

std::vector<Font> g_fonts;  // FontId n is g_fonts[n - 1]
FontFile g_fontFiles[2];    // regular, bold

// A font may carry several family names, for instance one per language, so each is compared,
// ignoring case.
bool SameFamily(FcPattern* match, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (SDL_strcasecmp(reinterpret_cast<const char*>(name), family) == 0) return true;
    return false;
}

// U+AC00, the first Hangul syllable, stands for the whole block here.
bool HasHangul(FcPattern* match) {
    FcCharSet* chars = nullptr;
    return FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, 0xAC00);
}

// A Korean-capable sans font: NanumGothic when installed, else any font for Korean, else any sans.
const FontFile& FindFontFile(bool bold) {
    FontFile& found = g_fontFiles[bold ? 1 : 0];
    if (found.searched) return found;
    // Set before the search, so a failed one is remembered too and fontconfig is not loaded again
    // for every font asked for.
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
        // The user's and system's substitution rules come first, then defaults for what is still
        // unset; FcFontMatch expects both to have been applied.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) continue;
        // FcFontMatch returns the nearest font even when the wanted one is not installed, so the
        // first two choices are checked before they are accepted; the last takes whatever comes.
        bool fits = i == 0 ? SameFamily(match, choices[i].family) : i == 1 ? HasHangul(match) : true;
        FcChar8* file = nullptr;
        int weight = 0;
        if (fits && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // Copied into the string because file points into match, which is destroyed below.
            found.path = reinterpret_cast<const char*>(file);
            // Demibold (180) and heavier count as bold, medium (100) does not; a match without a
            // weight counts as not bold.
            found.boldFace = FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                             weight >= FC_WEIGHT_DEMIBOLD;
        }
        FcPatternDestroy(match);
    }
    FcConfigDestroy(config);
    return found;
}

// Any id outside 1 to the list's size, 0 included, gives null, which the text functions treat as
// no font.
TTF_Font* FontOf(FontId id) { return id >= 1 && id <= static_cast<int>(g_fonts.size()) ? g_fonts[id - 1].ttf : nullptr; }

bool EndsWithTga(const std::string& name) {
    return name.size() >= 4 && SDL_strcasecmp(name.c_str() + name.size() - 4, ".tga") == 0;
}

// Whether a TGA file's pixels are all there (SDL_image reads a cut file without complaint): the
// header's size and kind, then the rows or the run-length packets up to the last pixel.
bool TgaComplete(const std::string& bytes) {
    constexpr int MOST_SIDE = 8192;
    auto u8 = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])); };
    if (bytes.size() < 18) return false;
    const unsigned idLength = u8(0), mapType = u8(1), type = u8(2);
    const unsigned mapLength = u8(5) | (u8(6) << 8), mapBits = u8(7);
    const int w = static_cast<int>(u8(12) | (u8(13) << 8)), h = static_cast<int>(u8(14) | (u8(15) << 8));
    const unsigned bits = u8(16);
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
    if (w <= 0 || h <= 0 || w > MOST_SIDE || h > MOST_SIDE || bits == 0 || bits > 32) return false;
    // Pixels follow the 18-byte header, the id text and the colour map: 256 entries of 24 bits
    // take 768 bytes. Rounding up gives a 15-bit entry its two bytes.
    size_t at = 18 + idLength + (mapType ? static_cast<size_t>(mapLength) * ((mapBits + 7) / 8) : 0);
    const size_t pixelBytes = (bits + 7) / 8;
    const size_t count = static_cast<size_t>(w) * h;
    // Types below 9 are uncompressed. The offset is tested first because the unsigned subtraction
    // would wrap if the file ended before its pixels.
    if (type < 9) return at <= bytes.size() && (bytes.size() - at) / pixelBytes >= count;
    for (size_t pixels = 0; pixels < count;) {
        if (at >= bytes.size()) return false;
        const unsigned header = u8(at++);
        const size_t run = (header & 0x7F) + 1;
        // A packet with the top bit set stores one pixel for the whole run, otherwise every pixel
        // follows. At 24 bits, 0x83 is 4 pixels from 3 bytes and 0x03 is 4 pixels from 12.
        const size_t need = (header & 0x80) ? pixelBytes : run * pixelBytes;
        if (bytes.size() - at < need) return false;
        at += need;
        pixels += run;
    }
    return true;
}

// A picture file that is there but cannot be loaded is named with the reason, once; a missing one is
// for the caller to report.
bool RefusePicture(const std::string& path, const std::string& onDisk, const char* reason) {
    if (FileSize(onDisk) >= 0)
        WriteLogOnce("picture " + onDisk, "Platform: cannot load picture %s: %s", path.c_str(),
                     reason && *reason ? reason : "not a picture");
    return false;
}

// A surface as ARGB rows; false when it cannot be converted.
bool ToPixels(SDL_Surface* surface, Internal::Pixels* out) {
    // This makes a new surface even when the format already fits; the caller still owns and frees
    // the one it passed in.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return false;
    out->width = argb->w;
    out->height = argb->h;
    out->argb.resize(static_cast<size_t>(argb->w) * argb->h);
    // Copied row by row because a surface's pitch may be wider than its pixels, while the result
    // has no gaps.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(out->argb.data() + static_cast<size_t>(y) * argb->w,
                    static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch,
                    static_cast<size_t>(argb->w) * 4);
    SDL_FreeSurface(argb);
    return out->width > 0 && out->height > 0;
}

}  // namespace

namespace Internal {

// Returns the id of a font already opened with the same size and style, or opens one. Failures are
// not kept, so the next call tries again, and the keyed log lines stop that from repeating the
// message.
FontId OpenFont(int pixelSize, bool bold, bool italic) {
    if (pixelSize <= 0) return 0;
    for (size_t i = 0; i < g_fonts.size(); ++i)
        if (g_fonts[i].pixelSize == pixelSize && g_fonts[i].bold == bold && g_fonts[i].italic == italic)
            return static_cast<FontId>(i + 1);
    // SDL2_ttf counts its initialisations; starting it only when it is down lets the single
    // TTF_Quit in ShutdownFonts balance it.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        WriteLogOnce("font library", "Platform: no text can be drawn: %s", TTF_GetError());
        return 0;
    }
    const FontFile& file = FindFontFile(bold);
    if (file.path.empty()) {
        WriteLogOnce(bold ? "font bold" : "font", "Platform: no %sfont found for the text", bold ? "bold " : "");
        return 0;
    }
    TTF_Font* ttf = TTF_OpenFont(file.path.c_str(), pixelSize);
    if (!ttf) {
        WriteLogOnce("font " + file.path, "Platform: cannot load font %s: %s", file.path.c_str(), TTF_GetError());
        return 0;
    }
    // The Korean fonts have no italic faces: SDL2_ttf slants the upright one.
    TTF_SetFontStyle(ttf, (bold && !file.boldFace ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
    g_fonts.push_back(Font{ttf, pixelSize, bold, italic});
    // The size after the push is the new font's position plus one: the first font gets 1, which
    // leaves 0 for none.
    return static_cast<FontId>(g_fonts.size());
}

void MeasureText(FontId font, const std::string& textUtf8, int* w, int* h) {
    int width = 0, height = 0;
    if (TTF_Font* ttf = FontOf(font)) {
        // An empty line still has the font's height with width 0; an unknown font gives 0 by 0.
        height = TTF_FontHeight(ttf);
        if (!textUtf8.empty()) TTF_SizeUTF8(ttf, textUtf8.c_str(), &width, &height);
    }
    if (w) *w = width;
    if (h) *h = height;
}

bool RenderText(FontId font, const std::string& textUtf8, Pixels* out) {
    TTF_Font* ttf = FontOf(font);
    if (!ttf || textUtf8.empty()) return false;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(ttf, textUtf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return false;
    bool ok = ToPixels(surface, out);
    SDL_FreeSurface(surface);
    return ok;
}

bool LoadPicture(const std::string& path, bool bmpOnly, bool colourKeyBlack, Pixels* out) {
    const std::string onDisk = ResolvePath(path);
    // TGA has no signature: the name says what it is.
    const bool tga = !bmpOnly && EndsWithTga(onDisk);
    // Clears an older error, so that a refusal below cannot report the reason of some earlier
    // call.
    SDL_ClearError();
    SDL_Surface* loaded = nullptr;
    if (tga) {
        std::string bytes;
        if (!ReadWholeFile(onDisk, &bytes)) return RefusePicture(path, onDisk, "it cannot be read");
        if (!TgaComplete(bytes)) return RefusePicture(path, onDisk, "not a whole TGA picture");
        // The stream reads straight from bytes without copying, so bytes must outlive the
        // decoding; the surface has pixels of its own.
        SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (!memory) return RefusePicture(path, onDisk, SDL_GetError());
        loaded = IMG_LoadTGA_RW(memory);
        // IMG_LoadTGA_RW leaves its source open; closing it before the result is tested covers
        // failure as well.
        SDL_RWclose(memory);
        if (!loaded) return RefusePicture(path, onDisk, IMG_GetError());
    } else {
        // Checked before SDL makes a surface of the size the header claims.
        if (!BmpFileSizeCredible(onDisk))
            return RefusePicture(path, onDisk, "its header announces more pixels than the file holds");
        SDL_RWops* file = SDL_RWFromFile(onDisk.c_str(), "rb");
        if (!file) return RefusePicture(path, onDisk, SDL_GetError());
        loaded = SDL_LoadBMP_RW(file, 0);
        SDL_RWclose(file);
        if (!loaded) return RefusePicture(path, onDisk, SDL_GetError());
    }
    // Filled apart from *out, which keeps its old contents if the conversion fails.
    Pixels pixels;
    bool ok = ToPixels(loaded, &pixels);
    SDL_FreeSurface(loaded);
    if (!ok) return RefusePicture(path, onDisk, SDL_GetError());
    // Only RGB decides and the file's own alpha is dropped: 0xFF000000 becomes 0, 0x40102030
    // becomes 0xFF102030.
    if (colourKeyBlack) {
        // Black pixels become transparent, whatever the file's palette holds.
        for (uint32_t& p : pixels.argb) p = (p & 0xFFFFFF) == 0 ? 0 : (p | 0xFF000000u);
    }
    *out = std::move(pixels);
    return true;
}

bool WriteBmp(const std::string& path, const Pixels& frame, int bitsPerPixel) {
    if (frame.width <= 0 || frame.height <= 0) return false;
    // The surface borrows the frame's pixels and only reads them, which is why the const_cast does
    // no harm; freeing it leaves them in place.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame.argb.data()), frame.width,
                                                              frame.height, 32, frame.width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    // Every depth other than 32 is written as 24. At 32 both names hold one surface, so the test
    // below keeps it from being freed twice.
    SDL_Surface* out = bitsPerPixel == 32 ? surface : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_BGR24, 0);
    bool ok = out && SDL_SaveBMP(out, ResolvePath(path).c_str()) == 0;
    if (out && out != surface) SDL_FreeSurface(out);
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace Internal

bool DecodePicture(const void* bytes, size_t size, std::vector<uint32_t>* argb, int* width, int* height,
                   const char* typeHint) {
    // SDL_RWFromConstMem takes its size as an int, so larger input is turned away before the cast.
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX) || !argb) return false;
    SDL_RWops* memory = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!memory) return false;
    SDL_ClearError();
    // The 1 hands the stream over to be closed, on failure too, so there is no SDL_RWclose here.
    // The hint matters for TGA, which cannot be told by its first bytes.
    SDL_Surface* loaded = IMG_LoadTyped_RW(memory, 1, typeHint);
    if (!loaded) {
        WriteLog("Platform: cannot decode a picture of %zu bytes: %s", size, IMG_GetError());
        return false;
    }
    Internal::Pixels pixels;
    const bool ok = ToPixels(loaded, &pixels);
    SDL_FreeSurface(loaded);
    if (!ok) {
        WriteLog("Platform: cannot decode a picture of %zu bytes: %s", size, SDL_GetError());
        return false;
    }
    *argb = std::move(pixels.argb);
    if (width) *width = pixels.width;
    if (height) *height = pixels.height;
    return true;
}

void EndPictureThread() { SDL_TLSCleanup(); }

// The window's slot owns the renderer and the caller only borrows the pointer. If none can be made
// the slot stays empty and the next call tries again; the client size is read only when one is
// made.
Renderer* Renderer::ForWindow(HWND hwnd) {
    std::unique_ptr<Renderer>* slot = Internal::RendererSlotOf(hwnd);
    if (!slot) return nullptr;
    if (*slot) return slot->get();
    SDL_Window* window = Internal::SdlWindowOf(hwnd);
    int width = 0, height = 0;
    if (!window || !Internal::AskedClientSize(hwnd, &width, &height)) return nullptr;
    *slot = Internal::MakeGlRenderer(window, width, height);
    return slot->get();
}

namespace Internal {
// The fonts are closed before the library they belong to. The font files found earlier stay known,
// so opening a font afterwards starts SDL2_ttf again but skips the search.
void ShutdownFonts() {
    for (Font& f : g_fonts) TTF_CloseFont(f.ttf);
    g_fonts.clear();
    if (TTF_WasInit()) TTF_Quit();
}
}  // namespace Internal

}  // namespace Platform
