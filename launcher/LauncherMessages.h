// Messages the patch worker posts to the launcher's view; its handlers do nothing, the screens repaint on timers.
#pragma once
#include "Platform/WinTypes.h"

inline constexpr UINT WM_PATCH_STATUS = WM_USER + 1;  // a status text changed
inline constexpr UINT WM_PATCH_DONE = WM_USER + 2;    // the update succeeded
