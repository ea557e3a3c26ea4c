/*
 * Loads skins as renderer textures and draws them at the size the renderer reports. Each bitmap
 * remembers the renderer that made it, and frees its texture only while the view still yields that
 * one. A state set picks one of three bitmaps by index.
 */
#include "launcher/BitmapImage.h"
#include "launcher/LauncherWindow.h"

HRESULT CBitmapImage::Load(const std::string& file) {
    Free();
    m_pRenderer = ViewRenderer();
    if (!m_pRenderer) return E_FAIL;
    m_hBitmap = m_pRenderer->LoadBmp(file);
    // A texture without a readable size counts as not loaded, and Free gives it back.
    if (!m_hBitmap || !m_pRenderer->TextureSize(m_hBitmap, &m_nWidth, &m_nHeight)) {
        Free();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CBitmapImage::Draw(int x, int y, CCanvas& dc) const {
    if (!m_hBitmap) return E_FAIL;
    dc.DrawBitmap(m_hBitmap, x, y, m_nWidth, m_nHeight);
    return S_OK;
}

void CBitmapImage::Free() {
    // The renderer goes with the window; a bitmap freed after that has nothing left to free.
    if (m_hBitmap && m_pRenderer && m_pRenderer == ViewRenderer()) m_pRenderer->FreeTexture(m_hBitmap);
    m_hBitmap = 0;
    m_nWidth = m_nHeight = 0;
    m_pRenderer = nullptr;
}

void CStateSkins::Load(const char* const files[3]) {
    for (int i = 0; i < 3; ++i) m_skins[i].Load(files[i]);
}

HRESULT CStateSkins::Draw(int state, int x, int y, CCanvas& dc) const {
    if (state < 0 || state > 2) return E_FAIL;
    return m_skins[state].Draw(x, y, dc);
}

void CStateSkins::Free() {
    for (CBitmapImage& s : m_skins) s.Free();
}
