#pragma once

// Draws selection handles in device pixels on top of the card: squares in the
// panel's handle colour (white for secondary selections), the yellow centre circle
// and the yellow special-handle diamonds.

#include "platform/win/WinTypes.h"

class CGTrackBar;
class QPainter;

class HandlePainter
{
public:
    static void drawHandle(QPainter &painter, const CGTrackBar &handle);
    // The fill of a primary square handle on an element of the panel.
    static COLORREF primaryHandleColor(int panel);
};
