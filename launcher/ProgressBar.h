// A progress bar: a solid bar whose length follows value / maximum, outlined in its own colour.
#pragma once
#include <cstdint>
#include "launcher/Canvas.h"

class CProgressBar {
public:
    void Init(int length, int thickness);
    void SetMax(int64_t maximum) { m_nMax = maximum; }
    // filled := length / maximum x min(maximum, value), in floating point and truncated; a maximum of 0 or
    // less fills nothing and the fill stays within [0, length].
    void SetPos(int64_t value);
    // Nothing while nothing is filled.
    void Draw(int x, int y, CCanvas& dc) const;

    int64_t Max() const { return m_nMax; }
    int Length() const { return m_nLength; }
    int Thickness() const { return m_nThickness; }
    int Filled() const { return m_nFilled; }

private:
    int64_t m_nMax = 0;
    int m_nLength = 0;
    int m_nThickness = 0;
    int m_nFilled = 0;
};
