/*
 * Keeps the display mode chosen for this run and shows message boxes. A request passes through
 * Completed, which fills its zero fields from CurrentMode, and then Supported, which compares it
 * with the test list or with SDL's modes. Applying only records the result in g_applied and calls
 * OnDisplayModeChanged; no SDL mode is switched here. AppliedFullScreenMode hands the recorded
 * mode to other code.
 */
#include "Platform/Display.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Internal.h"
#include "Platform/Text.h"
#include "Platform/Window.h"

namespace Platform {
namespace {

// All zero while no mode is applied; ApplyDisplayMode stores only completed modes, with no zero
// field.
DisplayMode g_applied;

bool DummyDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL names no driver until video has started; until then the environment tells which one is
    // wanted.
    if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
    return driver && SDL_strcasecmp(driver, "dummy") == 0;
}

// The display's modes as tests set them: VD_DISPLAY_MODES="800x600x32,1024x768x16" with the dummy
// driver, the first being the display's own mode. False when no such list is given.
bool ListedModes(std::vector<DisplayMode>* modes) {
    const char* list = std::getenv("VD_DISPLAY_MODES");
    if (!list || !*list || !DummyDriver()) return false;
    modes->clear();
    std::string text = list;
    size_t start = 0;
    // In "800x600x32,1024x768x16" the first comma is at 10, so the first piece has 10 characters
    // and the next starts at 11. After the last piece start lies past the end, which stops the
    // loop. Pieces that do not parse, or hold a zero or negative number, are skipped.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        DisplayMode m;
        if (std::sscanf(text.substr(start, end - start).c_str(), "%dx%dx%d", &m.width, &m.height,
                        &m.bitsPerPixel) == 3 &&
            m.width > 0 && m.height > 0 && m.bitsPerPixel > 0)
            modes->push_back(m);
        start = end + 1;
    }
    // True even when no piece was usable: the empty list then still replaces SDL's modes, and
    // Supported refuses every mode.
    return true;
}

int DepthOf(Uint32 format) {
    int bits = SDL_BITSPERPIXEL(format);
    return bits == 24 && SDL_BYTESPERPIXEL(format) == 4 ? 32 : bits;  // XRGB8888 is a 32-bit mode
}

// The display's mode now: the applied one, else the desktop's.
DisplayMode CurrentMode() {
    DisplayMode current = g_applied;
    if (current.width && current.height && current.bitsPerPixel) return current;
    std::vector<DisplayMode> listed;
    if (ListedModes(&listed)) return listed.empty() ? DisplayMode{} : listed.front();
    SDL_DisplayMode desktop;
    if (InitVideo() && SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        return DisplayMode{desktop.w, desktop.h, DepthOf(desktop.format)};
    return DisplayMode{};
}

// Unnamed fields keep what the display has now.
DisplayMode Completed(const DisplayMode& mode) {
    // With 1024x768x32 current, a request of 0x0x16 becomes 1024x768x16.
    DisplayMode current = CurrentMode();
    return DisplayMode{mode.width ? mode.width : current.width, mode.height ? mode.height : current.height,
                       mode.bitsPerPixel ? mode.bitsPerPixel : current.bitsPerPixel};
}

bool Supported(const DisplayMode& m) {
    // Fields may still be zero after Completed, when the current mode could not be found out.
    if (m.width <= 0 || m.height <= 0 || m.bitsPerPixel <= 0) return false;
    std::vector<DisplayMode> listed;
    if (ListedModes(&listed)) {
        for (const DisplayMode& l : listed)
            if (l.width == m.width && l.height == m.height && l.bitsPerPixel == m.bitsPerPixel) return true;
        return false;
    }
    if (m.bitsPerPixel != 16 && m.bitsPerPixel != 24 && m.bitsPerPixel != 32) return false;
    if (!InitVideo()) return false;
    // The renderer converts depths, so any usual depth goes with a size the display has.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode sdl;
        if (SDL_GetDisplayMode(0, i, &sdl) == 0 && sdl.w == m.width && sdl.h == m.height) return true;
    }
    // The desktop's own size is accepted even if the mode list lacks it.
    SDL_DisplayMode desktop;
    return SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w == m.width && desktop.h == m.height;
}

}  // namespace

bool TestDisplayMode(const DisplayMode& mode) { return Supported(Completed(mode)); }

// Missing fields come from a mode applied earlier, if there is one, not from the desktop.
// g_applied is set before the notification, so whoever asks for the mode during it gets the new
// one.
bool ApplyDisplayMode(const DisplayMode& mode) {
    DisplayMode complete = Completed(mode);
    if (!Supported(complete)) return false;
    g_applied = complete;
    Internal::OnDisplayModeChanged();
    return true;
}

void RestoreDisplayMode() {
    g_applied = DisplayMode{};
    Internal::OnDisplayModeChanged();
}

DisplayMode GetAppliedDisplayMode() { return g_applied; }

namespace Internal {
bool AppliedFullScreenMode(int* width, int* height, int* bitsPerPixel) {
    // On false the three outputs are left unwritten.
    if (!g_applied.width || !g_applied.height) return false;
    *width = g_applied.width;
    *height = g_applied.height;
    *bitsPerPixel = g_applied.bitsPerPixel;
    return true;
}
}  // namespace Internal

int MessageBox(HWND owner, const char* textCp949, const char* captionCp949, UINT type) {
    std::string text = Cp949ToUtf8(textCp949 ? textCp949 : "");
    std::string caption = Cp949ToUtf8(captionCp949 ? captionCp949 : "");
    if (!IsHeadless()) {
        // The icon is a number in bits 4 to 7 of the type, so it is masked out and compared whole
        // rather than tested bit by bit.
        Uint32 flags = (type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                       : (type & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR
                                                       : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), Internal::SdlWindowOf(owner)) == 0)
            return IDOK;
    }
    // Also reached when SDL could not show the box, so the text is not lost.
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return IDOK;
}

}  // namespace Platform
