// The input component "Input": keyboard and mouse sampled once a frame from the window's input state.
#pragma once
#include "Common/Component.h"
#include "Platform/WinTypes.h"

class Input : public IComponent {
public:
    // Binds to the window; nonzero when the window exists. The third argument is kept for its callers.
    virtual int Init(HINSTANCE instance, HWND window, int flags) = 0;
    // The area the cursor position is clamped to (client-area pixels).
    virtual void SetMouseArea(int left, int top, int right, int bottom) = 0;
    // One wheel message's movement as 16 unsigned bits (HIWORD of wParam); sign-extended and gathered
    // until the next Update.
    virtual void AddWheel(WORD delta) = 0;
    // Samples keys, buttons, position, movement, clicks and the wheel for this frame.
    virtual void Update() = 0;

    virtual int GetMouseX() = 0;
    virtual int GetMouseY() = 0;
    // Movement since the previous Update.
    virtual int GetMouseDX() = 0;
    virtual int GetMouseDY() = 0;
    // Signed wheel movement gathered before this frame's Update (120 a notch).
    virtual int GetWheel() = 0;
    // Held state by set-1 scan code (Esc 1, W 17, A 30, left Alt 56).
    virtual BOOL IsKeyDown(int scanCode) = 0;
    virtual BOOL IsLeftButtonDown() = 0;
    virtual BOOL IsMiddleButtonDown() = 0;
    virtual BOOL IsRightButtonDown() = 0;
    // A click (press and release) since the previous Update; true in one frame per click.
    virtual BOOL IsLeftClicked() = 0;
    virtual BOOL IsRightClicked() = 0;
};
