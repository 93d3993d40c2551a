#pragma once

// The printer frame of a design file into the design's printer settings record, by
// the file version: the current layout is taken as it stands; older layouts copy the
// public part and let printer control convert the private block.

#include "platform/archive/ArchiveVersion.h"

#include <QByteArray>
#include <QString>

class DesignFileHost;
class DocDevMode;

namespace PrinterSetupUpgrade {

// The printer frame's payload is never longer than this.
constexpr int MaxPayload = 25676;

// Fills record from the payload of a printer frame of the given length. A file of
// 1.0.15 whose frame is not the 1.0.15 size is read as 1.0.16 from here on: version
// is changed then. Returns an empty text, or why the frame cannot be right.
QString upgrade(ArchiveVersion &version, qint64 frameLength, const QByteArray &payload, DocDevMode &record,
                DesignFileHost &host);

} // namespace PrinterSetupUpgrade
