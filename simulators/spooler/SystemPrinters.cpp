/*
 * Turns each printer Qt reports into a spooler record with name, port, driver name and attributes;
 * device type 0, the missing driver key and no escape stay at SpoolerPrinter's defaults.
 */
#include "SystemPrinters.h"

#include <QPrinterInfo>

namespace SystemPrinters {

QList<SpoolerPrinter> list()
{
    QList<SpoolerPrinter> printers;
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
        SpoolerPrinter printer;
        printer.name = info.printerName();
        printer.port = QStringLiteral("CUPS:") + info.printerName();
        printer.driverName = info.makeAndModel();
        printer.attributes = PrinterAttribute::Local | (info.isDefault() ? PrinterAttribute::Default : 0);
        printers.append(printer);
    }
    return printers;
}

} // namespace SystemPrinters
