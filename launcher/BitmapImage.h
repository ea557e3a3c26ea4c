// A skin: a BMP file drawn at its natural size with a plain copy.
#pragma once
#include <cstdint>
#include <string>
#include "Platform/Render.h"
#include "launcher/Canvas.h"

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

class CBitmapImage {
public:
    CBitmapImage() = default;
    ~CBitmapImage() { Free(); }
    CBitmapImage(const CBitmapImage&) = delete;
    CBitmapImage& operator=(const CBitmapImage&) = delete;

    // Through the resolver into the window's renderer; a missing or unreadable file leaves no bitmap.
    HRESULT Load(const std::string& file);
    // E_FAIL, and nothing drawn, when not loaded.
    HRESULT Draw(int x, int y, CCanvas& dc) const;
    void Free();

    bool IsLoaded() const { return m_hBitmap != 0; }
    Platform::TextureId Handle() const { return m_hBitmap; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

private:
    Platform::Renderer* m_pRenderer = nullptr;
    Platform::TextureId m_hBitmap = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// The three skins of a button, tab or row, by state.
class CStateSkins {
public:
    void Load(const char* const files[3]);
    HRESULT Draw(int state, int x, int y, CCanvas& dc) const;
    void Free();
    const CBitmapImage& Skin(int state) const { return m_skins[state]; }

private:
    CBitmapImage m_skins[3];
};
