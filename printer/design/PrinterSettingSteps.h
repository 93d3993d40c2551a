#pragma once

// The parts of Print Setup that decide on the printer before the design follows it:
// finding the design's printer (or falling back to the maker's defaults), the device
// type the design prints on, page 2 of the two-page family against its attached
// modules and the laser module, and the resolution value the driver keeps.

#include "document/DocDevMode.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace PrinterSettingSteps {

struct FoundPrinter
{
    QString name;
    // The maker's defaults the settings start from when the design's printer was not
    // found and a default model's printer stood in for it.
    std::optional<DocDevMode> defaults;
};

// The design's printer as installed; else the installed printer whose name it begins
// with; else the maker's VANTA-60 or VANTA-31 defaults with that model's printer. None,
// after telling the operator (M0135), when no printer is left to set up.
std::optional<FoundPrinter> FindSettingPrinter(const QString &designPrinter, const DocDevMode &record);

// The device type the design prints on: the SDK's model when it knows the printer,
// else the driver's; a VANTA-60 with the laser module is the VANTA-60X.
int SettingDeviceType(int sdkDeviceType, int driverDeviceType, bool laserModule);

// Page 2 in the two-page family's block: from a dialog, a printer with no more than one
// module cannot print it; with the laser module it engraves both sides of page 2.
void AdjustPageTwo(std::span<std::uint8_t> block, bool fromDialog, bool laserModule,
                   const std::function<bool()> &multipleModules);

// The driver's resolution value for print quality and vertical resolution: 0, 1 or 2
// for 300 dpi at 300, 600 or 1200 lines, 3 for 600 at 600; none otherwise.
std::optional<int> ResolutionValue(int printQuality, int yResolution);

} // namespace PrinterSettingSteps
