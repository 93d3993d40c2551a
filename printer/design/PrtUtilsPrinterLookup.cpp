/*
 * Passes each printer query on to a temporary PrtUtils, or to CDevChasm for the driver check, and
 * reduces printer lists to their names in the same order.
 */
#include "PrtUtilsPrinterLookup.h"

#include "printer/CDevChasm.h"
#include "printer/PrtUtils.h"

namespace {

QStringList names(const QList<PrinterInfo2> &printers)
{
    QStringList list;
    for (const PrinterInfo2 &printer : printers)
        list.append(printer.printerName);
    return list;
}

} // namespace

QStringList PrtUtilsPrinterLookup::localPrinters()
{
    return names(PrtUtils().GetLocalPrinterList());
}

QStringList PrtUtilsPrinterLookup::networkPrinters()
{
    return names(PrtUtils().GetNetworkPrinterList());
}

bool PrtUtilsPrinterLookup::findPrinterSimilarLonger(QString &name)
{
    return PrtUtils().FindPrinterSimiliarLonger(name);
}

QString PrtUtilsPrinterLookup::findInstalledPrinter()
{
    QString name;
    // A failed search gives an empty string, whatever it may have left in name.
    return PrtUtils().FindInstalledPrinter(name) ? name : QString();
}

int PrtUtilsPrinterLookup::verifyDriverByName(const QString &name)
{
    return CDevChasm::VerifyDriverByName(name);
}
