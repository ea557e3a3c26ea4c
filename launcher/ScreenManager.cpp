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
    if (m_pPatchScreen) m_pPatchScreen->Release();
    if (m_pServerScreen) m_pServerScreen->Release();
    m_pPatchScreen.reset();
    m_pServerScreen.reset();
    m_pCurrent = nullptr;
}

BOOL CScreenManager::Draw() { return m_pCurrent ? m_pCurrent->Draw() : FALSE; }

BOOL CScreenManager::MouseDown(int x, int y) { return m_pCurrent ? m_pCurrent->MouseDown(x, y) : FALSE; }

BYTE CScreenManager::MouseUp(int x, int y) { return m_pCurrent ? m_pCurrent->MouseUp(x, y) : NO_ACTION; }

int CScreenManager::Toggle() {
    m_bServerScreen = !m_bServerScreen;
    m_pCurrent = m_bServerScreen ? static_cast<CScreen*>(m_pServerScreen.get()) : m_pPatchScreen.get();
    return m_bServerScreen ? 1 : 0;
}
