// The launcher's one window, which the screens draw into and the patch worker posts to.
#pragma once
#include "Platform/Render.h"
#include "Platform/WinTypes.h"

extern HWND g_hViewWnd;

// The window's renderer; null before the window exists or after it has gone.
Platform::Renderer* ViewRenderer();
