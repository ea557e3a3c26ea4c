// Display modes and system message boxes.
#pragma once
#include "Platform/WinTypes.h"

namespace Platform {

// A display mode naming only the fields that are set (0 leaves a field as the display has it).
struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};
// Whether the primary display can take the mode (test only, nothing changes). Unnamed fields are those of
// the display's current mode. Any of 16, 24 and 32 bits goes with a size the display lists. With SDL's
// dummy driver, VD_DISPLAY_MODES="800x600x32,1024x768x16" (for tests) is the exact list, its first entry
// the display's own mode.
bool TestDisplayMode(const DisplayMode& mode);
// Switches the primary display to the mode for this run (not stored): a WS_POPUP window made while a mode
// is applied is full screen in it. False, and nothing changes, when the display cannot take the mode.
bool ApplyDisplayMode(const DisplayMode& mode);
// Back to the display's stored mode.
void RestoreDisplayMode();
// The mode last applied (all zero when none), for tests and the full-screen window.
DisplayMode GetAppliedDisplayMode();

// A blocking system message box with an OK button. Text and caption are CP949. With no screen the box
// is written to standard error (as UTF-8: "[caption] text") and answered at once. Returns IDOK.
int MessageBox(HWND owner, const char* textCp949, const char* captionCp949, UINT type);

}  // namespace Platform
