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

// The filled part, outlined with a solid pen as wide as the thickness in the same colour. The pen runs
// along the part's edge pixels, centred on them as a wide GDI pen is, so the bar shows pen / 2 more on
// the left and top and (pen - 1) / 2 more on the right and bottom; a one-pixel pen adds nothing.
void CProgressBar::Draw(int x, int y, CCanvas& dc) const {
    if (m_nFilled <= 0 || m_nThickness <= 0) return;
    const int before = m_nThickness / 2, after = (m_nThickness - 1) / 2;
    dc.FillRect(x - before, y - before, m_nFilled + before + after, m_nThickness + before + after,
                LauncherLook::kBarColour);
}
