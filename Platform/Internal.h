// What the platform's own sources share with each other; not for use outside Platform/.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include "Platform/WinTypes.h"

struct SDL_Window;

namespace Platform {
class Renderer;
namespace Internal {

// UTF-8 to CP949 that leaves out the characters CP949 lacks (typed text) instead of writing '?'.
std::string Utf8ToCp949Dropping(std::string_view utf8);

// The SDL window behind a handle; null for an unknown handle.
SDL_Window* SdlWindowOf(HWND hwnd);
// The client size the window was asked for (what the program draws into), also in full screen.
bool AskedClientSize(HWND hwnd, int* width, int* height);
// The window's renderer slot: the renderer is destroyed with the window, before the SDL window.
std::unique_ptr<Renderer>* RendererSlotOf(HWND hwnd);
// Frees the fonts and the font library (at video shutdown).
void ShutdownFonts();
// Frees the pointer shapes made (at video shutdown).
void ShutdownCursors();
// The mode a full-screen window should switch to: the applied one (false when none).
bool AppliedFullScreenMode(int* width, int* height, int* bitsPerPixel);
// Lets full-screen windows follow a change of the applied mode.
void OnDisplayModeChanged();
// The per-user folder for locks and private clipboard blocks ($XDG_RUNTIME_DIR, else /tmp).
std::string RuntimeFolder();

}  // namespace Internal
}  // namespace Platform
