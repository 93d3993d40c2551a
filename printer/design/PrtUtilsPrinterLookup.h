#pragma once

// The program's way to find a design's printer: the installed printers, the maker's
// best one, completing a cut name and the driver check, all through the printer
// utilities.

#include "DesignPrinters.h"

class PrtUtilsPrinterLookup : public DesignPrinterLookup
{
public:
    QStringList localPrinters() override;
    QStringList networkPrinters() override;
    bool findPrinterSimilarLonger(QString &name) override;
    QString findInstalledPrinter() override;
    int verifyDriverByName(const QString &name) override;
};
