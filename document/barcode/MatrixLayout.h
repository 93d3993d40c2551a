#pragma once

// Geometry of a two-dimensional symbol: module and row sizes for a requested module
// size, the symbol's size at a rotation, its modules (MaxiCode: circles and the
// bullseye) as primitives, and the choice of module size for an element's frame.

#include "document/barcode/BarcodeDrawing.h"
#include "document/barcode/BarcodeTypeTable.h"
#include "document/barcode/ModuleMatrix.h"

#include <QSize>

namespace MatrixLayout {

struct Cell
{
    int module = 0;    // width of a module along a row
    int rowHeight = 0; // height of a row
};
// Module k as requested; PDF417 rows are three modules high, MicroPDF417 rows two, and
// the square symbols draw their modules one unit larger than requested.
Cell cellFor(BarcodeType type, int k);

// The symbol's width and height at module size k and a rotation; empty without rows.
QSize measure(BarcodeType type, const ModuleMatrix &matrix, int k, int rotation);

// Primitives of the symbol with its top-left corner at `origin`.
void addSymbol(BarcodeType type, const ModuleMatrix &matrix, int k, int rotation, QPointF origin,
               BarcodeDrawing &drawing);

struct FrameRequest
{
    RECT frame;
    int size = 12; // points: the symbol's smaller side
    int rotation = 0;
    bool fit = false;
    int dpi = 300;
};
// The largest module size whose symbol fits into the frame; 1 when none does.
int largestFitting(BarcodeType type, const ModuleMatrix &matrix, int rotation, const RECT &frame);

// Chooses the module size and places the symbol in the frame (stretched into it when
// fitting), never beyond it; sets symbolRect, and frame to the frame given. Nothing
// when the frame is empty or the matrix has no modules.
void drawIntoFrame(BarcodeType type, const ModuleMatrix &matrix, const FrameRequest &request,
                   BarcodeDrawing &drawing);

} // namespace MatrixLayout
