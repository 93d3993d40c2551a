#pragma once

// The dashed outline pen: lays a dash pattern along lines (counting steps on the
// major axis, as a Bresenham walk) and along Bezier curves (by arc length), so that
// dashes scale with the line width and follow curves. It draws into a path that the
// caller strokes with a continuous pen; every figure starts with a dash.

#include <QPainterPath>

#include <vector>

// Fills pattern with the dash entries for a line style at a width (dash, gap, ...);
// returns their count: 0 (continuous), 2, 4, 6 or 8.
int DashPatternForStyle(std::vector<int> &pattern, int width, int style);

class DashPen
{
public:
    explicit DashPen(QPainterPath &path) : m_path(path) {}

    // A pattern whose entries are not all positive (a dashed style at width 0) is
    // drawn as a continuous line: its walk would never get on along a curve.
    void setPattern(const std::vector<int> &entries);
    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void bezierTo(int x1, int y1, int x2, int y2, int x3, int y3);

    int currentX() const { return m_x; }
    int currentY() const { return m_y; }

private:
    void advance();

    QPainterPath &m_path;
    std::vector<int> m_pattern;
    int m_index = 0;
    int m_unitsLeft = 0;
    int m_x = 0;
    int m_y = 0;
};
