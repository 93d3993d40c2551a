/*
 * Sorts the point into a region of the rounded rectangle and measures against the outline there: a
 * corner ellipse, a side edge, or the nearest edge in the middle band. Half the line width comes
 * off the distance, so a width of 5 brings a point 6 units inside the left edge of an unfilled
 * shape to 4.
 */
#include "CDistanceRoundRect.h"

#include <algorithm>
#include <cstdlib>

int CDistanceRoundRect::corner(int centreX, int centreY, int x, int y) const
{
    const EllipseFrame e{centreX, centreY, m_radiusX, m_radiusY};
    // Inside a filled corner there is no distance to measure, so the ellipse's outline is not
    // consulted.
    if (m_fill && EllipseContains(e, x, y))
        return 0;
    return EllipseDistance(e, x, y) - (m_lineWidth >> 1);
}

int CDistanceRoundRect::GetDistance(int x, int y) const
{
    const int h = m_lineWidth >> 1;
    int d;
    if (x < m_left + m_radiusX) {
        if (y < m_top + m_radiusY)
            d = corner(m_left + m_radiusX, m_top + m_radiusY, x, y);
        else if (y >= m_bottom - m_radiusY)
            d = corner(m_left + m_radiusX, m_bottom - m_radiusY, x, y);
        else
            d = (m_fill ? 0 : x - m_left) - h;
    } else if (x > m_right - m_radiusX) {
        if (y < m_top + m_radiusY)
            d = corner(m_right - m_radiusX, m_top + m_radiusY, x, y);
        else if (y >= m_bottom - m_radiusY)
            d = corner(m_right - m_radiusX, m_bottom - m_radiusY, x, y);
        else
            d = (m_fill ? 0 : m_right - x) - h;
    } else {
        const bool inside = y >= m_top && y <= m_bottom;
        if (inside && m_fill) {
            d = -h;
        } else {
            const int horizontal = std::min(std::abs(x - m_left), std::abs(m_right - x));
            const int vertical = std::min(std::abs(y - m_top), std::abs(m_bottom - y));
            d = std::min(horizontal, vertical) - h;
        }
    }
    // A point on the line itself, or in the fill, can come out negative after the half width is
    // taken off.
    return std::max(d, 0);
}
