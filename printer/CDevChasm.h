#pragma once

// Identification of the maker's printers through their drivers' private escape.

#include <QString>

class CDevChasm
{
public:
    // 4, 5, 6, 8 or 10 when the printer's driver answers the challenge as one of those
    // models does; 0 for every other printer (one trace line says why).
    static int VerifyDriver(const QString &printerName);
    // The same for a name the DEVMODE may have cut: a name of 32 or more characters is
    // first completed through the installed printers.
    static int VerifyDriverByName(const QString &printerName);
};
