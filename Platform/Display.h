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
// Whether the primary display can take the mode (test only, nothing changes).
bool TestDisplayMode(const DisplayMode& mode);
// Switches the primary display to the mode for this run (not stored); a full-screen window uses it.
bool ApplyDisplayMode(const DisplayMode& mode);
// Back to the display's stored mode.
void RestoreDisplayMode();
// The mode last applied (all zero when none), for tests and the full-screen window.
DisplayMode GetAppliedDisplayMode();

// A blocking system message box with an OK button. Text and caption are CP949. With no screen the box
// is written to standard error (as UTF-8: "[caption] text") and answered at once. Returns IDOK.
int MessageBox(HWND owner, const char* textCp949, const char* captionCp949, UINT type);

}  // namespace Platform
