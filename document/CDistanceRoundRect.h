/*
 * Holds the edges, radii, line width and fill given to the constructor, and answers GetDistance
 * from them alone.
 */
#pragma once

// Distance to a rounded rectangle's outline: straight edges, quarter-ellipse corners.

#include "CDistance.h"

class CDistanceRoundRect : public CDistance
{
public:
    CDistanceRoundRect(int lineWidth, int radiusX, int radiusY, int left, int top, int right, int bottom, bool fill)
        : m_lineWidth(lineWidth), m_radiusX(radiusX), m_radiusY(radiusY), m_left(left), m_top(top), m_right(right),
          m_bottom(bottom), m_fill(fill)
    {}

    int GetDistance(int x, int y) const override;

private:
    // Takes the centre of the corner's ellipse, one radius in from both edges; its result may be
    // negative until GetDistance raises it to 0.
    int corner(int centreX, int centreY, int x, int y) const;

    int m_lineWidth;
    int m_radiusX;
    int m_radiusY;
    int m_left;
    int m_top;
    int m_right;
    int m_bottom;
    bool m_fill;
};
