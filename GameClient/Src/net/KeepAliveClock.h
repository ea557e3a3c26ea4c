// When a scene sends its keep-alive: the frame time gathered since the last one is tested before this
// frame's time is added, so the request leaves in the first frame after more than the bound has
// gathered, and the total then starts again from 0 without that frame's time. The total lives in a
// global of its scene, so that it goes on across scene objects.
#pragma once
#include "Platform/WinTypes.h"

class KeepAliveClock {
public:
    constexpr KeepAliveClock(DWORD& dwTotal, DWORD dwBoundMs) : m_dwTotal(dwTotal), m_dwBound(dwBoundMs) {}

    // One frame of dwElapsed ms; true when the keep-alive is due now.
    bool Tick(DWORD dwElapsed) {
        if (m_dwTotal > m_dwBound) {
            m_dwTotal = 0;
            return true;
        }
        m_dwTotal += dwElapsed;
        return false;
    }

private:
    DWORD& m_dwTotal;
    const DWORD m_dwBound;
};
