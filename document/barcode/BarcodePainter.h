#pragma once

// What puts barcode primitives on a painter, in card units.

#include "document/barcode/BarcodeDrawing.h"

#include <QRectF>
#include <QVector>

class QPainter;

namespace BarcodePainter {

// The bars as fewer rectangles: modules that meet edge to edge along a row become one
// run, and runs of the same columns in rows that meet become one block. A matrix symbol
// is then a fraction of the fills; merge once where the drawing is kept, not per paint.
QVector<QRectF> mergedBars(const QVector<QRectF> &bars);

// Draws the drawing's bars as they are given.
void paint(QPainter &painter, const BarcodeDrawing &drawing);

} // namespace BarcodePainter
