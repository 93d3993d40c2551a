#pragma once

// Draws the simple shapes on a QPainter whose transform maps card units to the
// device. The elements dispatch here; a card renderer may call these directly.
// Outlines are laid out with the elements' own dash patterns and stroked with a
// continuous pen of the line width, flat caps and mitred joins.

#include "Outline.h"

#include "platform/win/WinTypes.h"

#include <QColor>
#include <QPainterPath>

class CGBase;
class CGLine;
class CGOval;
class CGRRect;
class DesignState;
class QPainter;

class ShapePainter
{
public:
    // Rectangle, and the base of text and barcode: fill, then the outline.
    static void drawRectangle(QPainter &painter, const CGBase &element, const DesignState &state);
    static void drawRoundRect(QPainter &painter, const CGRRect &element, const DesignState &state);
    static void drawOval(QPainter &painter, const CGOval &element, const DesignState &state);
    static void drawLine(QPainter &painter, const CGLine &element, const DesignState &state);

    // The rectangle outline of an element (style not 255), with the closing corner
    // of a wide outline filled in.
    static void drawRectangleOutline(QPainter &painter, const CGBase &element, const DesignState &state);

    // Walks outline entries with the dash pattern of (width, style) into a path.
    static QPainterPath dashedOutline(const Outline &outline, int lineWidth, int lineStyle);
    static void strokeOutline(QPainter &painter, const QPainterPath &path, COLORREF color, int lineWidth);

    static QColor toQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }
};
