#pragma once

// An element's outline in point-and-type form (move, line, Bezier entries, as the
// drawing walk and the region builder read them), with the regions built from it.

#include "platform/win/WinTypes.h"

#include <QPainterPath>

#include <array>
#include <cstdint>

namespace PolyDrawType {
constexpr std::uint8_t CloseFigure = 1;
constexpr std::uint8_t LineTo = 2;
constexpr std::uint8_t BezierTo = 4;
constexpr std::uint8_t MoveTo = 6;
} // namespace PolyDrawType

struct Outline {
    static constexpr int Capacity = 20;

    // The count includes one trailing closing entry after the last defined point; its
    // point stays as cleared (0, 0) and the walks skip it.
    std::array<POINT, Capacity> points{};
    std::array<std::uint8_t, Capacity> types{};
    int count = 0;
    // The smallest rectangle holding the defined points.
    RECT bounds{};
    // Built for the curved outlines only: the closed figure; the figure widened by the
    // line width plus 4 together with the figure is made on first use (widening a curve
    // costs more than drawing it, and painting never needs it).
    bool hasRegions = false;
    QPainterPath fillRegion;

    void add(int x, int y, std::uint8_t type)
    {
        if (count >= Capacity)
            return;
        points[size_t(count)] = POINT{x, y};
        types[size_t(count)] = type;
        ++count;
    }
    // The trailing entry; sets the bounds from the defined points.
    void close(std::uint8_t type);
    // The figure as a path, skipping the trailing entry and closing the figure.
    QPainterPath toPath() const;
    // Builds the regions for an outline of the given line width.
    void buildRegions(int lineWidth);
    QPainterPath widenedRegion() const;

private:
    int m_regionLineWidth = 0;
    mutable QPainterPath m_widenedRegion;
    mutable bool m_widened = false;
};
