#pragma once

// The DEVMODE a print of the design runs with: the design's printer settings written
// into the printer's DEVMODE (card form, orientation, resolution, the family's settings
// block), and the values every print job forces in the block.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

class DocDevMode;

namespace DriverDevMode {

// Changes the family's settings block after the design's settings went in.
using BlockEdit = std::function<void(int deviceType, std::span<std::uint8_t> block)>;

// Writes the design's public settings and its private settings (into the family's
// block) into a DEVMODE of the printer, then lets edit change the block; the DEVMODE
// keeps its own name and sizes. False, the DEVMODE unchanged, when it is not one of the
// maker's drivers'.
bool WriteDocToDevMode(QByteArray &devMode, const DocDevMode &record, const QString &printerName,
                       const BlockEdit &edit = {});
// The same with the card form, orientation and resolution a print takes; the DEVMODE keeps its
// own name and sizes. False, the DEVMODE unchanged, when it is not one of the maker's
// drivers'.
bool ApplyDocToDevMode(QByteArray &devMode, const DocDevMode &record, const QString &printerName);
// Forces the family's print job values into the DEVMODE's settings block; false, the
// DEVMODE unchanged, when it is not one of the maker's drivers'.
bool ForcePrintJobValues(QByteArray &devMode, const QString &printerName);

} // namespace DriverDevMode
