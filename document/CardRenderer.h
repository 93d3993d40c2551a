#pragma once

// One card side as it prints: the side's background colour and background picture,
// then the colour/black, overlay and fluorescent layers in drawing order, without the
// on-screen decorations (placeholder captions, field names, dotted frames). Used
// wherever a side becomes a picture outside the design view.

#include <QImage>
#include <QSize>

class DesignState;
class QPainter;

namespace CardRenderer {

// Card size in card pixels: 1012 x 636, 1040 wide for a VANTA-71 design printer;
// turned for a portrait design.
QSize cardSize(const DesignState &state);

// Draws the side onto a painter set up in card pixels.
void drawSide(QPainter &painter, const DesignState &state, int side);

// The side at card size (32-bit RGB); a null image for a side outside 0-3 or one the
// design does not use.
QImage renderSide(const DesignState &state, int side);

} // namespace CardRenderer
