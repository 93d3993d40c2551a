#pragma once

// The program's exchange of a design's printer settings with the printer's driver
// (through the driver's DEVMODE copy) and the device manager that applies them.

#include "DesignPrinters.h"

class DevChasmDriverSettings : public DesignDriverSettings
{
public:
    std::optional<DocDevMode> driverSettings(const QString &name) override;
    std::optional<DocDevMode> pushToDriver(const QString &name, const DocDevMode &record, const BlockEdit &edit = {}) override;
    int sdkDeviceType(const QString &name) override;
    bool hasMultipleModules(const QString &name) override;
    // The device manager works out the device type from the driver itself.
    void setDocDev(const DocDevMode &record, int deviceType) override;
};
