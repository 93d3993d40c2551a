#pragma once

// The two-dimensional symbols through zint: the data and options go in, the module
// matrix comes out. Warnings are ignored; a symbol zint refuses or that has no rows is
// a failure, and nothing is drawn for it.

#include "document/barcode/BarcodeTypeTable.h"
#include "document/barcode/ModuleMatrix.h"
#include "foundation/Result.h"

#include <QByteArray>
#include <QString>

namespace ZintEncoder {

// Longest data, in UTF-8 bytes, and longest MaxiCode primary message, in ANSI bytes.
constexpr int MaxDataBytes = 1024;
constexpr int MaxPrimaryBytes = 127;

// Operators type control characters as escapes: backslash-n, backslash-t and a doubled
// backslash become a line feed, a tab and one backslash, replaced in that order.
QString unescape(const QString &data);

// type is one of Pdf417, MicroPdf417, DataMatrix, QrCode, MaxiCode; postalCode is the
// MaxiCode primary message.
Result<ModuleMatrix> encode(BarcodeType type, const QString &data, int option1, int option2,
                            const QString &postalCode = QString());

} // namespace ZintEncoder
