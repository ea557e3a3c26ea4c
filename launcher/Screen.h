// One of the launcher's two skinned screens.
#pragma once
#include "Platform/WinTypes.h"

inline constexpr BYTE NO_ACTION = 255;

class CScreen {
public:
    virtual ~CScreen() = default;
    // Loads the skins, makes the font and the widgets and sets the initial states.
    virtual BOOL Load() = 0;
    // Composes and shows the whole window.
    virtual BOOL Draw() = 0;
    // Nonzero when a button, tab or row took the press.
    virtual BOOL MouseDown(int x, int y) = 0;
    // The action the release chose, NO_ACTION for none.
    virtual BYTE MouseUp(int x, int y) = 0;
    virtual void Release() = 0;
};
