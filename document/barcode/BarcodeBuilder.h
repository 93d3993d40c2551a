#pragma once

// Turns a barcode element's request into primitives: picks the size (fitting the frame
// when asked), runs the type's encoder, lays the symbol into the frame and adds the
// human-readable text under linear symbols.

#include "document/barcode/BarcodeDrawing.h"
#include "document/barcode/BarcodeRequest.h"

namespace BarcodeBuilder {

BarcodeDrawing build(const BarcodeRequest &request);

// The size at which a two-dimensional symbol takes as much of the frame as it can; the
// request's own size for the other types and where no symbol comes out.
int fillingSize(const BarcodeRequest &request);

// The height of the band the human-readable text takes from the bars.
int textBandHeight(int size, bool printer);
// The font of the human-readable text.
QFont textFont(int size, bool printer);
// grey = (R x 42 + G x 64 + B x 22) >> 7
int greyOf(COLORREF colour);

} // namespace BarcodeBuilder
