#pragma once

// The system's printers (CUPS queues) as the spooler's foreign printers: listed as local
// printers with no driver key, so they never pass the maker's driver check.

#include "Spooler.h"

#include <QList>

namespace SystemPrinters {

QList<SpoolerPrinter> list();

} // namespace SystemPrinters
