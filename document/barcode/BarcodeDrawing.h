#pragma once

// A barcode ready to draw: the primitives every encoder ends in (bars, discs, text
// characters) in card units, with the rectangles and text positions the element keeps.

#include "platform/win/WinTypes.h"

#include <QChar>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QVector>

#include <utility>

struct BarcodeDisc
{
    QRectF box;
    bool barColour = true; // else the background colour
};

struct BarcodeGlyph
{
    QChar character;
    QPointF baseline; // centre of the character on its baseline
    int rotation = 0; // degrees clockwise
};

struct BarcodeDrawing
{
    QVector<QRectF> bars;       // bar colour
    QVector<BarcodeDisc> discs; // drawn after the bars, in order
    QVector<BarcodeGlyph> glyphs;
    QFont textFont;
    COLORREF barColour = 0;
    COLORREF backgroundColour = RGB(255, 255, 255);

    // Whether a symbol came out at all; invalid data leaves it false and draws nothing.
    bool hasSymbol = false;
    // The drawn symbol, for hit testing, and the frame it was laid into; the symbol
    // never reaches past the frame.
    RECT symbolRect;
    RECT frame;
    // Linear symbols: start and width along the symbol of each human-readable character.
    QVector<std::pair<int, int>> charPositions;
    // Module size in card units the matrix symbols were drawn at (0 for linear ones).
    int moduleSize = 0;
};
