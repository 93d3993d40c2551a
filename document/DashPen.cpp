/*
 * Lays a pen's moves, lines and cubic curves into a QPainterPath as dashes, or as a plain outline
 * while the pattern is empty. Even entries of the pattern are dashes and odd ones gaps. The
 * current entry and what is left of it carry over from one line or curve to the next, so the
 * pattern runs on round corners; moveTo and setPattern start it afresh.
 */
#include "DashPen.h"

#include "SBezier.h"

#include <cmath>
#include <cstdlib>

namespace {

struct StylePattern {
    int count;
    int entries[8]; // in units of the line width: dash, gap, ...
};

// Indexed by line style; every style from 11 to 254 draws as style 10. Styles 6-10
// are styles 1-5 with gaps of 4 instead of 2.
constexpr StylePattern Patterns[] = {
    {0, {}},
    {2, {6, 2}},
    {2, {2, 2}},
    {4, {6, 2, 2, 2}},
    {6, {6, 2, 2, 2, 2, 2}},
    {8, {6, 2, 2, 2, 2, 2, 2, 2}},
    {2, {6, 4}},
    {2, {2, 4}},
    {4, {6, 4, 2, 4}},
    {6, {6, 4, 2, 4, 2, 4}},
    {8, {6, 4, 2, 4, 2, 4, 2, 4}},
};
constexpr int LastStyle = 10;

int roundHalfUp(double v)
{
    return int(std::trunc(v + 0.5));
}

} // namespace

// Style 3 at width 4 gives 24, 8, 8, 8 and returns 4. A negative style leaves the pattern empty,
// which draws as continuous.
int DashPatternForStyle(std::vector<int> &pattern, int width, int style)
{
    pattern.clear();
    if (style < 0)
        return 0;
    const StylePattern &row = Patterns[style > LastStyle ? LastStyle : style];
    for (int i = 0; i < row.count; ++i)
        pattern.push_back(row.entries[i] * width);
    return row.count;
}

void DashPen::setPattern(const std::vector<int> &entries)
{
    m_pattern = entries;
    for (int e : m_pattern) {
        if (e <= 0) {
            // Clearing ends the range the loop walks over, so the break has to follow at once.
            m_pattern.clear();
            break;
        }
    }
    m_index = 0;
    m_unitsLeft = m_pattern.empty() ? 0 : m_pattern[0];
}

void DashPen::moveTo(int x, int y)
{
    m_index = 0;
    m_unitsLeft = m_pattern.empty() ? 0 : m_pattern[0];
    m_x = x;
    m_y = y;
    m_path.moveTo(x, y);
}

// The current entry is used up: the next one begins at the current point.
void DashPen::advance()
{
    // Parity of the index tells dash from gap, so a pattern needs an even count for a gap to stand
    // before the wrap to entry 0.
    m_index = (m_index + 1) % int(m_pattern.size());
    m_unitsLeft = m_pattern[size_t(m_index)];
    if (m_index & 1)
        m_path.lineTo(m_x, m_y); // a gap begins: the dash ends here
    else
        m_path.moveTo(m_x, m_y); // a dash begins
}

void DashPen::lineTo(int x, int y)
{
    if (m_pattern.empty()) {
        m_path.lineTo(x, y);
        m_x = x;
        m_y = y;
        return;
    }
    const int dx = x - m_x;
    const int dy = y - m_y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int major = xMajor ? std::abs(dx) : std::abs(dy);
    const int minor = xMajor ? std::abs(dy) : std::abs(dx);
    const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    // The minor axis moves each time the error is used up. For dx 4 and dy 2 it runs 4, 2, 0, so y
    // steps on the second and fourth steps and the walk ends exactly on the end point.
    int error = major;
    for (int step = 0; step < major; ++step) {
        if (xMajor)
            m_x += majorStep;
        else
            m_y += majorStep;
        error -= minor;
        if (error <= 0) {
            if (xMajor)
                m_y += minorStep;
            else
                m_x += minorStep;
            error += major;
        }
        if (--m_unitsLeft <= 0) {
            advance();
            // advance() has already put this point into the path; going on would add a dash of no
            // length when a dash has just begun.
            if (step == major - 1)
                return; // the entry ends exactly at the end point
        }
    }
    m_x = x;
    m_y = y;
    if ((m_index & 1) == 0)
        m_path.lineTo(x, y);
}

void DashPen::bezierTo(int x1, int y1, int x2, int y2, int x3, int y3)
{
    if (m_pattern.empty()) {
        m_path.cubicTo(x1, y1, x2, y2, x3, y3);
        m_x = x3;
        m_y = y3;
        return;
    }
    SBezier rest;
    rest.p[0] = {double(m_x), double(m_y)};
    rest.p[1] = {double(x1), double(y1)};
    rest.p[2] = {double(x2), double(y2)};
    rest.p[3] = {double(x3), double(y3)};
    for (;;) {
        const double t = BezierLengthToParam(rest, m_unitsLeft);
        const SBezier part = rest.splitAt(t);
        const int px[4] = {roundHalfUp(part.p[0].x), roundHalfUp(part.p[1].x), roundHalfUp(part.p[2].x),
                           roundHalfUp(part.p[3].x)};
        const int py[4] = {roundHalfUp(part.p[0].y), roundHalfUp(part.p[1].y), roundHalfUp(part.p[2].y),
                           roundHalfUp(part.p[3].y)};
        m_x = px[3];
        m_y = py[3];
        if (m_index & 1)
            m_path.moveTo(m_x, m_y);
        else
            m_path.cubicTo(px[1], py[1], px[2], py[2], px[3], py[3]);
        if (m_unitsLeft > 0)
            return; // the curve ended inside the current entry
        // advance() is not used here: the cubicTo or moveTo above has already brought the path to
        // the start of the next entry.
        m_index = (m_index + 1) % int(m_pattern.size());
        m_unitsLeft = m_pattern[size_t(m_index)];
    }
}
