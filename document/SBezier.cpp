/*
 * Finds the parameter at which a cubic has used up a given arc length, by halving it until the
 * pieces are almost straight and adding their lengths. BezierLengthToParam sets the target, and
 * the recursive walk takes its pieces from splitHalves, which relies on splitAt. The running
 * length, the parameter and the finished flag are shared by the whole recursion, so the first half
 * must be walked before the second.
 */
#include "SBezier.h"

#include <cmath>

namespace {

double dist(const BezierPoint &a, const BezierPoint &b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

BezierPoint mix(const BezierPoint &a, double s, const BezierPoint &b, double t)
{
    return {s * a.x + t * b.x, s * a.y + t * b.y};
}

constexpr double Tolerance = 0.5;

struct LengthSearch {
    double target = 0;
    double accumulated = 0;
    double t = 0;
    bool finished = false;

    void walk(const SBezier &piece, int depth)
    {
        const double polygon = dist(piece.p[0], piece.p[1]) + dist(piece.p[1], piece.p[2]) + dist(piece.p[2], piece.p[3]);
        const double chord = dist(piece.p[0], piece.p[3]);
        // The arc is no shorter than its chord and no longer than its control polygon, so a small
        // gap makes the polygon length a good measure. The second test keeps the sum from passing
        // the target by more than the tolerance.
        if (polygon - chord <= Tolerance && accumulated + polygon <= target + Tolerance) {
            accumulated += polygon;
            // A piece at depth d covers 2^-d of the parameter range: one accepted at depth 2 adds
            // 0.25.
            t += std::ldexp(1.0, -depth);
            if (std::fabs(accumulated - target) <= Tolerance)
                finished = true;
            return;
        }
        // A piece that is flat yet too long, or still curved, is halved. Flat pieces
        // shrink to nothing long before this depth; the limit only keeps a degenerate
        // curve from recursing without end.
        if (depth >= 48) {
            finished = true;
            return;
        }
        SBezier first, second;
        piece.splitHalves(first, second);
        walk(first, depth + 1);
        if (!finished)
            walk(second, depth + 1);
    }
};

} // namespace

SBezier SBezier::splitAt(double t)
{
    const double s = 1.0 - t;
    SBezier first;
    const BezierPoint &p0 = p[0], &p1 = p[1], &p2 = p[2], &p3 = p[3];
    const BezierPoint b{s * s * s * p0.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * p3.x,
                        s * s * s * p0.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * p3.y};
    first.p[0] = p0;
    first.p[1] = mix(p0, s, p1, t);
    first.p[2] = {s * s * p0.x + 2 * s * t * p1.x + t * t * p2.x, s * s * p0.y + 2 * s * t * p1.y + t * t * p2.y};
    first.p[3] = b;
    const BezierPoint rest1{s * s * p1.x + 2 * s * t * p2.x + t * t * p3.x, s * s * p1.y + 2 * s * t * p2.y + t * t * p3.y};
    const BezierPoint rest2 = mix(p2, s, p3, t);
    // p0 to p3 refer to p itself, so every new point has to be worked out before these writes.
    p[0] = b;
    p[1] = rest1;
    p[2] = rest2;
    // p[3] stays
    return first;
}

void SBezier::splitHalves(SBezier &first, SBezier &second) const
{
    second = *this;
    first = second.splitAt(0.5);
}

double BezierLengthToParam(const SBezier &curve, int &unitsLeft)
{
    LengthSearch search;
    search.target = unitsLeft;
    double correction = 0;
    if (unitsLeft < 3) {
        // The start point was rounded when the previous piece ended; count what the
        // rounding gained or lost.
        const BezierPoint rounded{std::floor(curve.p[0].x + 0.5), std::floor(curve.p[0].y + 0.5)};
        correction = dist(curve.p[0], curve.p[3]) - dist(rounded, curve.p[3]);
        search.target += correction;
    }
    if (search.target == 0)
        search.finished = true;
    else
        search.walk(curve, 0);
    // The correction comes out again, so only length used on this curve is charged: 9.7 units with
    // no correction lower unitsLeft by 10.
    unitsLeft -= int(std::trunc(search.accumulated - correction + 0.5));
    return search.t;
}
