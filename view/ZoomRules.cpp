/*
 * Pure integer arithmetic without state: zooms are percentages, and the functions that compute a
 * new zoom end in clamp(). Intermediate values are limited before they are narrowed to int, so
 * extreme sizes or typed numbers cannot overflow on the way.
 */
#include "ZoomRules.h"

#include <algorithm>
#include <cstdlib>

namespace {

int floorToGrid(int value)
{
    const int shifted = value + 1;
    // Division truncates toward zero, so a negative remainder needs one more step down: -3 becomes
    // -2, then q = -1 and the result -8.
    const int q = shifted / ZoomRules::GridUnit - (shifted % ZoomRules::GridUnit < 0 ? 1 : 0);
    return q * ZoomRules::GridUnit;
}

constexpr int EdgeReach = 4;

} // namespace

int ZoomRules::clamp(int percent)
{
    return std::clamp(percent, Minimum, Maximum);
}

int ZoomRules::fit(const QSize &client, const QSize &card)
{
    // An empty card would divide by zero.
    if (card.width() <= 0 || card.height() <= 0)
        return 100;
    const long long w = (long long)(client.width() - FitMargin) * 100 / card.width();
    const long long h = (long long)(client.height() - FitMargin) * 100 / card.height();
    // The tighter axis decides: a client of 820 x 620 and a card of 400 x 400 give 200 and 150, so
    // 150.
    return clamp(int(std::clamp<long long>(std::min(w, h), -1, Maximum + 1)));
}

int ZoomRules::typed(const QString &text)
{
    // Leading blanks, a sign, then digits; whatever follows is ignored.
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    long long value = 0;
    int digits = 0;
    // isDigit() also accepts digits of other scripts; the limit of 128 leaves only ASCII ones, for
    // which subtracting '0' is right.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        // Capped at every digit so that a long number cannot overflow.
        value = std::min<long long>(value * 10 + (t[i].unicode() - u'0'), 1000000);
        ++i;
        ++digits;
    }
    if (digits == 0)
        return 100;
    return clamp(int(negative ? -value : value));
}

QString ZoomRules::boxText(int percent)
{
    return QStringLiteral("%1 %").arg(percent);
}

int ZoomRules::zoomIn(int percent, int preset)
{
    // A fitted 137 becomes 130 and then 140; a zoom of 137 that was not fitted goes to 147.
    const int base = preset == Fit ? percent / Step * Step : percent;
    return clamp(std::min(base + Step, Maximum));
}

int ZoomRules::zoomOut(int percent, int preset)
{
    // Rounded up first, so a fitted 137 becomes 140 and then 130.
    const int base = preset == Fit ? (percent + Step - 1) / Step * Step : percent;
    return clamp(std::max(base - Step, Minimum));
}

int ZoomRules::gridStep(int percent)
{
    const int d = GridUnit * percent / 100;
    // d is the pixel width of one base step. At 100 % it is 8, giving (8 + 15) / 8 = 2 steps or 16
    // units; from 200 % on the base spacing is wide enough.
    if (d >= 1 && d <= 15)
        return (d + 15) / d * GridUnit;
    return GridUnit;
}

POINT ZoomRules::snapPoint(POINT point, const QSize &card)
{
    // On a card 400 wide, x = 397 rounds to 392 here, but lies within 4 of the edge and so ends at
    // 399.
    POINT snapped{floorToGrid(point.x), floorToGrid(point.y)};
    // Judged on the point before rounding.
    if (std::abs(point.x - card.width()) <= EdgeReach)
        snapped.x = card.width() - 1;
    if (std::abs(point.y - card.height()) <= EdgeReach)
        snapped.y = card.height() - 1;
    return snapped;
}
