#include "CDistance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// q = num / den in 32-bit floating point. A zero semi-axis gives a ratio so large
// that the outline point lands far away instead of being undefined.
float ratio(float num, float den)
{
    if (den == 0.0f)
        return num == 0.0f ? 0.0f : 1.0e30f;
    return num / den;
}

int truncToInt(double v)
{
    if (!(v < double(INT_MAX)))
        return INT_MAX;
    if (!(v > double(INT_MIN)))
        return INT_MIN;
    return int(v);
}

struct OutlinePoint {
    int xe;
    int ye;
};

// xe: the outline's x at the point's y; ye: the outline's y at the point's x.
OutlinePoint outlinePoint(const EllipseFrame &e, int x, int y)
{
    const float fx = float(x), fy = float(y), fa = float(e.a), fb = float(e.b);
    const double xe = double(e.a) * std::sqrt(std::fabs(1.0f - ratio(fy * fy, fb * fb)));
    const double ye = double(e.b) * std::sqrt(std::fabs(1.0f - ratio(fx * fx, fa * fa)));
    return {truncToInt(xe), truncToInt(ye)};
}

int truncatedHypot(double dx, double dy)
{
    return truncToInt(std::sqrt(dx * dx + dy * dy));
}

} // namespace

int EllipseDistance(const EllipseFrame &e, int px, int py)
{
    const int x = px - e.centreX;
    const int y = py - e.centreY;
    const bool outsideX = std::abs(x) > e.a;
    const bool outsideY = std::abs(y) > e.b;
    if (outsideX && outsideY)
        return 100;
    const OutlinePoint o = outlinePoint(e, x, y);
    if (outsideX || outsideY) {
        int best = INT_MAX;
        for (int sx : {1, -1})
            for (int sy : {1, -1})
                best = std::min(best, truncatedHypot(double(x) - double(sx) * o.xe, double(y) - double(sy) * o.ye));
        return best;
    }
    const long long horizontal = std::min(std::llabs((long long)x - o.xe), std::llabs((long long)x + o.xe));
    const long long vertical = std::min(std::llabs((long long)y - o.ye), std::llabs((long long)y + o.ye));
    return int(std::min<long long>(std::min(horizontal, vertical), INT_MAX));
}

bool EllipseContains(const EllipseFrame &e, int px, int py)
{
    const int x = px - e.centreX;
    const int y = py - e.centreY;
    if (std::abs(x) > e.a || std::abs(y) > e.b)
        return false;
    const OutlinePoint o = outlinePoint(e, x, y);
    return -o.xe <= x && x <= o.xe && -o.ye <= y && y <= o.ye;
}
