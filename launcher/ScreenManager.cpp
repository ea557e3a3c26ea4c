/*
 * Creates the two screens, passes drawing and mouse input to the current one and switches between
 * them; m_pCurrent only points at a screen that a unique_ptr owns.
 */
#include "launcher/ScreenManager.h"

BOOL CScreenManager::Load() {
    m_pPatchScreen = std::make_unique<CPatchScreen>(m_patchConfig);
    if (!m_pPatchScreen->Load()) return FALSE;
    m_pServerScreen = std::make_unique<CServerScreen>(m_pServerList);
    if (!m_pServerScreen->Load()) return FALSE;
    m_pCurrent = m_pPatchScreen.get();
    m_bServerScreen = false;
    return TRUE;
}

void CScreenManager::Release() {
    // Each screen frees what it loaded as it ends: the patch screen (and its worker) first.
    m_pCurrent = nullptr;
    // m_pCurrent is already null, so no call can be passed to a freed screen. A second Release
    // finds nothing left to free.
    m_pPatchScreen.reset();
    m_pServerScreen.reset();
}

BOOL CScreenManager::Draw() { return m_pCurrent ? m_pCurrent->Draw() : FALSE; }

BOOL CScreenManager::MouseDown(int x, int y) { return m_pCurrent ? m_pCurrent->MouseDown(x, y) : FALSE; }

BYTE CScreenManager::MouseUp(int x, int y) { return m_pCurrent ? m_pCurrent->MouseUp(x, y) : NO_ACTION; }

int CScreenManager::Toggle() {
    m_bServerScreen = !m_bServerScreen;
    // The cast gives both branches one common pointer type.
    m_pCurrent = m_bServerScreen ? static_cast<CScreen*>(m_pServerScreen.get()) : m_pPatchScreen.get();
    return m_bServerScreen ? 1 : 0;
}
