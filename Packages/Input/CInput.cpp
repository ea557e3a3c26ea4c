/*
 * Turns the platform's polled input state into cursor position, movement, clicks, keys and wheel
 * for one frame. Init takes the first sample, and Update compares a new one with the last, so a
 * press between two polls still counts. Wheel steps gather through AddWheel until the next Update
 * publishes them.
 */
#include "CInput.h"

#include <algorithm>
#include <cstdint>

CInput::CInput() { _ComponentReference(this); }

int CInput::Init(HINSTANCE /*instance*/, HWND window, int /*flags*/) {
    if (!window || !Platform::IsWindow(window)) return 0;
    m_hWnd = window;
    Platform::GetInputState(&m_state);
    for (int i = 0; i < 256; ++i) m_bKeyDown[i] = m_state.keys[i];
    m_nX = m_state.mouseX;
    m_nY = m_state.mouseY;
    Clamp(&m_nX, &m_nY);
    m_bSampled = true;
    return 1;
}

void CInput::SetMouseArea(int left, int top, int right, int bottom) {
    m_area = {left, top, right, bottom};
    // An empty or inverted area turns clamping off, which also keeps std::clamp from getting a low
    // bound above its high one.
    m_bHasArea = right > left && bottom > top;
    Clamp(&m_nX, &m_nY);
}

void CInput::Clamp(int* x, int* y) const {
    if (!m_bHasArea) return;
    *x = std::clamp(*x, static_cast<int>(m_area.left), static_cast<int>(m_area.right) - 1);
    *y = std::clamp(*y, static_cast<int>(m_area.top), static_cast<int>(m_area.bottom) - 1);
}

// The signed cast lets the wheel turn backwards: 0xFF88 adds -120, not 65416.
void CInput::AddWheel(WORD delta) { m_nWheelGathered += static_cast<int16_t>(delta); }

void CInput::Update() {
    Platform::InputState previous = m_state;
    Platform::GetInputState(&m_state);
    int x = m_state.mouseX, y = m_state.mouseY;
    Clamp(&x, &y);
    // Without an earlier sample there is nothing to measure from, so movement is zero.
    m_nDX = m_bSampled ? x - m_nX : 0;
    m_nDY = m_bSampled ? y - m_nY : 0;
    m_nX = x;
    m_nY = y;
    // A press counts once, also when it was released again before this frame looked.
    m_bLeftClicked = m_state.leftPresses != previous.leftPresses || (m_state.leftButton && !previous.leftButton);
    m_bRightClicked = m_state.rightPresses != previous.rightPresses || (m_state.rightButton && !previous.rightButton);
    for (int i = 0; i < 256; ++i) m_bKeyDown[i] = m_state.keys[i] || m_state.keyPresses[i] != previous.keyPresses[i];
    m_nWheel = m_nWheelGathered;
    m_nWheelGathered = 0;
    m_bSampled = true;
}

BOOL CInput::IsKeyDown(int scanCode) { return scanCode >= 0 && scanCode < 256 && m_bKeyDown[scanCode] ? 1 : 0; }
