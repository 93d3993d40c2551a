#pragma once

// The printer blocks of design files written by older builds, into the current
// layout of the record's private part. Each conversion moves bytes only; which one a
// file needs is the design file reader's business.

#include "document/designfile/DesignFileHost.h"

#include <QByteArray>

class DocDevMode;

// Converts the old private data (the bytes after the old public part) into the
// record's private part; old data shorter than a conversion reads counts as 0. Ranges
// a conversion does not name keep what the record held. DriverVanta takes the driver
// block of a whole driver DEVMODE (the bytes from 784 on).
void ConvertPrinterSetup(PrinterSetupConverter which, const QByteArray &oldData, DocDevMode &record);
