/*
 * Records a child control's text, place and parent without making a window of its own.
 */
#include "launcher/StaticControl.h"
#include "Platform/Window.h"

BOOL CStaticControl::Create(const char* text, bool visible, const RECT& rect, HWND parent, UINT id) {
    // Clearing first means a refused parent leaves no old control behind.
    DestroyWindow();
    if (!parent || !Platform::IsWindow(parent)) return FALSE;
    m_strText = text ? text : "";
    m_rect = rect;
    m_nId = id;
    m_bVisible = visible;
    m_hParent = parent;
    return TRUE;
}

void CStaticControl::DestroyWindow() {
    m_strText.clear();
    m_rect = RECT{};
    m_nId = 0;
    m_bVisible = false;
    m_hParent = nullptr;
}
