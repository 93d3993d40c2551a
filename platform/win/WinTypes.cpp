/*
 * Rectangle and scaling arithmetic that follows the Win32 functions of the same purpose.
 */
#include "WinTypes.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

void RECT::normalize()
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

RECT unionRect(const RECT &a, const RECT &b)
{
    // Without these tests an all-zero rectangle would stretch the union to the origin.
    if (a.isEmpty())
        return b.isEmpty() ? RECT{} : b;
    if (b.isEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

RECT intersectRect(const RECT &a, const RECT &b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that are apart or only touch give left >= right or top >= bottom here, which
    // becomes all zeros.
    return r.isEmpty() ? RECT{} : r;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // Widened before multiplying: the product of two ints reaches at most 2^62 and fits.
    const long long product = static_cast<long long>(number) * numerator;
    // Round half away from zero on the magnitude, then restore the sign.
    const bool negative = (product < 0) != (denominator < 0);
    const unsigned long long p = static_cast<unsigned long long>(product < 0 ? -product : product);
    const unsigned long long d = static_cast<unsigned long long>(denominator < 0 ? -static_cast<long long>(denominator) : denominator);
    // Adding half the divisor rounds halves up: MulDiv(-5, 1, 2) computes (5 + 1) / 2 = 3 and
    // returns -3.
    const unsigned long long q = (p + d / 2) / d;
    // Windows refuses -2^31 as well as anything beyond +-(2^31 - 1).
    if (q > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
        return -1;
    return negative ? static_cast<int>(-static_cast<long long>(q)) : static_cast<int>(q);
}
