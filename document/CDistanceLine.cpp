#include "CDistanceLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int CDistanceLine::GetDistance(int x, int y) const
{
    long long d;
    if (m_x1 == m_x2) {
        d = (long long)m_x1 - x;
    } else if (m_y1 == m_y2) {
        d = (long long)m_y1 - y;
    } else {
        // The offsets to the line along each axis give a right triangle; the
        // distance is its height over the hypotenuse.
        const float k = float(m_y1 - m_y2) / float(m_x1 - m_x2);
        const float m = float(m_y1) - float(m_x1) * k;
        const long long o = std::llabs((long long)std::trunc((float(y) - m) / k) - x);
        const long long v = std::llabs((long long)y - (long long)std::trunc(float(x) * k + m));
        const long long t = (long long)std::trunc(std::sqrt(double(o * o + v * v)));
        d = t != 0 ? o * v / t : 0;
    }
    return int(std::max<long long>(0, std::llabs(d) - (m_lineWidth >> 1)));
}
