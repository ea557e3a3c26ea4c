// The main window: its class, its procedure and the display-mode switch of start-up and shutdown. It defines
// g_hWnd (Global.h) and sets it while the window exists.
#pragma once
#include "Platform/WinTypes.h"

// The client area is exactly width x height; windowed, the window is centred on the primary screen.
// nCmdShow is not used. 0 after the error box when the window cannot be made.
BOOL CreateMainWindow(HINSTANCE hInstance, int nCmdShow, int width, int height, BOOL bFullScreen);
void DestroyMainWindow();
LRESULT WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// bSet 0 restores the stored mode; otherwise applies the mode naming the nonzero fields, or 800 x 600
// at bpp when the display refuses it. Always 1.
int SetDisplayMode(BOOL bSet, int width, int height, int bpp);
