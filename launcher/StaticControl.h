// A small child control of the view that holds a line of text, as the view's "WEB" control is. The
// screens compose the whole window over it on every repaint, so it shows nothing of its own.
#pragma once
#include <string>
#include "Platform/WinTypes.h"

class CStaticControl {
public:
    // Fails when the parent is not a window (there is nothing to make a child of).
    BOOL Create(const char* text, bool visible, const RECT& rect, HWND parent, UINT id);
    void DestroyWindow();

    bool IsCreated() const { return m_hParent != nullptr; }
    const std::string& Text() const { return m_strText; }
    const RECT& Rect() const { return m_rect; }
    UINT Id() const { return m_nId; }
    bool IsVisible() const { return m_bVisible; }
    HWND Parent() const { return m_hParent; }

private:
    std::string m_strText;
    RECT m_rect{};
    UINT m_nId = 0;
    bool m_bVisible = false;
    HWND m_hParent = nullptr;
};
