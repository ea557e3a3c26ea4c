// The input component: keys, buttons and the cursor polled from the window's input state once a frame.
#pragma once
#include "Common/Interface/Input.h"
#include "Platform/Window.h"

class CInput : public Input {
public:
    CInput();

    int Init(HINSTANCE instance, HWND window, int flags) override;
    void SetMouseArea(int left, int top, int right, int bottom) override;
    void AddWheel(WORD delta) override;
    void Update() override;

    int GetMouseX() override { return m_nX; }
    int GetMouseY() override { return m_nY; }
    int GetMouseDX() override { return m_nDX; }
    int GetMouseDY() override { return m_nDY; }
    int GetWheel() override { return m_nWheel; }
    BOOL IsKeyDown(int scanCode) override;
    BOOL IsLeftButtonDown() override { return m_state.leftButton; }
    BOOL IsMiddleButtonDown() override { return m_state.middleButton; }
    BOOL IsRightButtonDown() override { return m_state.rightButton; }
    BOOL IsLeftClicked() override { return m_bLeftClicked; }
    BOOL IsRightClicked() override { return m_bRightClicked; }

private:
    void Clamp(int* x, int* y) const;

    HWND m_hWnd = nullptr;
    RECT m_area{0, 0, 0, 0};
    bool m_bHasArea = false;
    Platform::InputState m_state;
    int m_nX = 0, m_nY = 0, m_nDX = 0, m_nDY = 0;
    int m_nWheelGathered = 0, m_nWheel = 0;
    bool m_bLeftClicked = false, m_bRightClicked = false;
    bool m_bKeyDown[256] = {};  // down now, or pressed and let go since the last frame
    bool m_bSampled = false;
};
