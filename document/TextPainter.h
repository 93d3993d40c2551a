#pragma once

// Draws a text element on a QPainter whose transform maps card units to the device:
// fill, the lines as TextLayout places them (turned about their anchors, mirrored
// about the inner rectangle's centre, clipped to it), then the outline. On a printer
// with 300 x 600 or 300 x 1200 dots the element is drawn a second time one unit
// further, so thin strokes print solid.

class CGTxt;
class DesignState;
class QPainter;
struct TextLayoutResult;

class TextPainter
{
public:
    static void draw(QPainter &painter, const CGTxt &element, const DesignState &state);

private:
    static void paintLines(QPainter &painter, const CGTxt &element, const TextLayoutResult &layout,
                           const DesignState &state, int dx, int dy);
};
