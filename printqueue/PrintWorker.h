#pragma once

// The print worker: the thread procedure that takes an engine's READY cards in queue
// order, feeds, encodes and prints each through the family sequences of its printer and
// reports each card. One procedure per printer family and spool mode, their
// differences in one table; the laser job of an engine without a print window has a
// procedure of its own.

#include "PrintProcess.h"

#include <QString>

#include <optional>

namespace PrintWorker {

// The procedure for an engine with or without a print window, by device type and spool
// flag (device types 1 and 7 never spool); nullptr for a device type outside 1 to 11.
PrintProcess::WorkerProcedure choose(bool printWindow, int deviceType, bool spool);
// The procedure's name as the log writes it; empty for one not of this table.
QString nameOf(PrintProcess::WorkerProcedure procedure);
// Whether the procedure hands cards over while others print (and waits for the error
// boxes it posts); nullopt for one not of this table.
std::optional<bool> spools(PrintProcess::WorkerProcedure procedure);

// A VANTA60 version text "%d.%d.%d" as (major × 100 + minor) × 100 + build; 0 when it
// does not read.
int firmwareNumber(const QString &text);

} // namespace PrintWorker
