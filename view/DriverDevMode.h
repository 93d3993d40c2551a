#pragma once

// The DEVMODE a print of the design runs with: the design's printer settings written
// into the printer's DEVMODE (card form, orientation, resolution, the family's settings
// block), and the values every print job forces in the block.

#include <QByteArray>
#include <QString>

class DocDevMode;

namespace DriverDevMode {

// Writes the design's settings into a DEVMODE of the printer; the DEVMODE keeps its
// own name and sizes. False, the DEVMODE unchanged, when it is not one of the maker's
// drivers'.
bool ApplyDocToDevMode(QByteArray &devMode, const DocDevMode &record, const QString &printerName);
// Forces the family's print job values into the DEVMODE's settings block; false, the
// DEVMODE unchanged, when it is not one of the maker's drivers'.
bool ForcePrintJobValues(QByteArray &devMode, const QString &printerName);

} // namespace DriverDevMode
