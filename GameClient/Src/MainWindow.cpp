/*
 * Defines the global window handle, which is null at start.
 */
#include "MainWindow.h"

HWND g_hWnd = nullptr;
