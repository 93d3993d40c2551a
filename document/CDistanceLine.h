#pragma once

// Distance to the infinite line through two points; the caller has already limited
// the point to the line's box.

#include "CDistance.h"

class CDistanceLine : public CDistance
{
public:
    CDistanceLine(int x1, int y1, int x2, int y2, int lineWidth)
        : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2), m_lineWidth(lineWidth)
    {}

    int GetDistance(int x, int y) const override;

private:
    int m_x1;
    int m_y1;
    int m_x2;
    int m_y2;
    int m_lineWidth;
};
