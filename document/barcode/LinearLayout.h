#pragma once

// Geometry of a linear symbol: element widths from the size in points (whole card units,
// or fractional when fitting the frame), the symbol length, and its placement in the
// frame at a rotation of 0, 90, 180 or 270 degrees.

#include "document/barcode/BarcodeDrawing.h"
#include "document/barcode/LinearCode.h"

struct LinearGeometry
{
    struct Bar
    {
        double from = 0;
        double to = 0;
        bool fullHeight = false;
    };
    int length = 0; // the symbol length L in card units
    QVector<Bar> bars;
    // Each text character's start and width along the symbol.
    QVector<std::pair<double, double>> cells;
    // The narrow element or module width used.
    double narrow = 0;
    double wide = 0;
};

namespace LinearLayout {

// code39Ratio is 2 or 3 for Code 39 (and its full ASCII form); other families ignore it.
LinearGeometry layout(const LinearCode &code, int size, bool fit, int code39Ratio);

// Length of the symbol at size n as the fit search measures it.
double fitLength(const LinearCode &code, int n, bool showText);
// The largest size 2 ... 255 whose symbol fits into frameLength; 1 when none does.
int fitSize(const LinearCode &code, int frameLength, bool showText);

// Every length along the symbol times the factor.
void scale(LinearGeometry &geometry, double factor);

// Bars into the frame at a rotation; the text band (0 for none) shortens the bars on the
// text side. Fills bars, symbolRect, frame (united with the symbol) and charPositions.
void place(const LinearGeometry &geometry, const RECT &frame, int rotation, int textBand,
           BarcodeDrawing &drawing);

} // namespace LinearLayout
