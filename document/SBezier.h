#pragma once

// One cubic Bezier piece, with the split and arc-length search the dashed outline pen
// uses to lay dashes along curves.

struct BezierPoint {
    double x = 0;
    double y = 0;
};

struct SBezier {
    BezierPoint p[4];

    virtual ~SBezier() = default;

    // Splits at t (de Casteljau): returns the part before t, keeps the part after it.
    SBezier splitAt(double t);
    // The two halves at t = 1/2.
    void splitHalves(SBezier &first, SBezier &second) const;
};

// The parameter at which `unitsLeft` units of arc length from the curve's start are
// used up (to within half a unit). unitsLeft is lowered by the length used; a curve
// shorter than that returns 1 and leaves the rest in unitsLeft for the next piece.
double BezierLengthToParam(const SBezier &curve, int &unitsLeft);
