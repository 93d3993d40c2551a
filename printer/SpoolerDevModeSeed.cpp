/*
 * Registers the function that gives the spooler a printer's first DEVMODE. A device type of 0, or
 * a default image whose size differs from the one asked for, yields the blank DEVMODE.
 */
#include "SpoolerDevModeSeed.h"

#include "printer/settings/PrinterSettingsDefaults.h"

#include "simulators/spooler/Spooler.h"

#include <cstring>

void InstallSpoolerDevModeSeeder()
{
    Spooler::instance().setDevModeSeeder([](const SpoolerPrinter &printer, int size) {
        if (printer.deviceType == 0)
            return Spooler::blankDevMode(printer, size);
        QByteArray devMode = InitDefaultDevModeFor(printer.deviceType);
        if (devMode.size() != size)
            return Spooler::blankDevMode(printer, size);
        // The name as the DEVMODE keeps it: 31 characters and a zero.
        const QString name = printer.name.left(DevModeLayout::kDeviceNameUnits - 1);
        // Clearing the whole field first leaves no rest of the default name behind a shorter one.
        std::memset(devMode.data(), 0, DevModeLayout::kDeviceNameUnits * 2);
        std::memcpy(devMode.data(), name.utf16(), size_t(name.size()) * 2);
        return devMode;
    });
}
