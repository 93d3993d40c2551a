#pragma once

// Renders barcode primitives onto a white image, pixel for card unit, and reads them back.

#include "document/barcode/BarcodeDrawing.h"
#include "document/barcode/BarcodeRequest.h"

#include <QImage>

QImage renderDrawing(const BarcodeDrawing &drawing, QSize size);
bool isDark(const QImage &image, int x, int y);
// Lengths of the alternating dark/light runs along a line of pixels, from the first dark
// pixel to the last.
QVector<int> darkRuns(const QImage &image, QPoint from, QPoint step, int count);
// Runs of '1'/'0' in a module string.
QVector<int> moduleRuns(const QByteArray &modules);
BarcodeRequest requestFor(const char16_t *typeName, const QString &data, RECT frame, int size = 12);
