// The press and release rules of buttons, tabs and rows: 0 normal, 1 pressed or selected, 2 disabled.
#pragma once
#include "Platform/WinTypes.h"

enum : int { STATE_NORMAL = 0, STATE_PRESSED = 1, STATE_DISABLED = 2 };

// Left and top edges inside, right and bottom edges outside.
inline bool PtInElement(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A press inside an element in state 0 takes it to 1; presses on elements in state 1 or 2 are not taken.
inline bool PressElement(int* state, const RECT& r, int x, int y) {
    if (*state != STATE_NORMAL || !PtInElement(r, x, y)) return false;
    *state = STATE_PRESSED;
    return true;
}

// A release acts only inside an element in state 1; a pressed element goes back to 0 either way.
inline bool ReleaseElement(int* state, const RECT& r, int x, int y) {
    if (*state != STATE_PRESSED) return false;
    *state = STATE_NORMAL;
    return PtInElement(r, x, y);
}
