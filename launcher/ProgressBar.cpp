#include "launcher/ProgressBar.h"
#include <algorithm>
#include "launcher/LauncherLook.h"

void CProgressBar::Init(int length, int thickness) {
    m_nLength = std::max(length, 0);
    m_nThickness = std::max(thickness, 0);
    m_nFilled = 0;
}

void CProgressBar::SetPos(int64_t value) {
    if (m_nMax <= 0) {
        m_nFilled = 0;
        return;
    }
    double filled = static_cast<double>(m_nLength) / static_cast<double>(m_nMax) *
                    static_cast<double>(std::min(m_nMax, value));
    m_nFilled = static_cast<int>(std::clamp(filled, 0.0, static_cast<double>(m_nLength)));
}

void CProgressBar::Draw(int x, int y, CCanvas& dc) const {
    dc.FillRect(x, y, m_nFilled, m_nThickness, LauncherLook::kBarColour);
}
