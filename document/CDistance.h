#pragma once

// Distance from a point to a drawn outline, in card units, for hit testing; and the
// ellipse distance and inside test the rounded shapes share.

class CDistance
{
public:
    virtual ~CDistance() = default;
    virtual int GetDistance(int x, int y) const = 0;
};

// An ellipse by its centre and semi-axes.
struct EllipseFrame {
    int centreX = 0;
    int centreY = 0;
    int a = 0; // horizontal semi-axis
    int b = 0; // vertical semi-axis
};

// Distance from (x, y) to the ellipse's outline; 100 when the point lies beyond the
// ellipse's box on both axes.
int EllipseDistance(const EllipseFrame &e, int x, int y);
// Whether (x, y) lies inside the ellipse.
bool EllipseContains(const EllipseFrame &e, int x, int y);
