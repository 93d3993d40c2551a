#pragma once

// The one routine that puts barcode primitives on a painter, in card units.

#include "document/barcode/BarcodeDrawing.h"

class QPainter;

namespace BarcodePainter {

void paint(QPainter &painter, const BarcodeDrawing &drawing);

} // namespace BarcodePainter
