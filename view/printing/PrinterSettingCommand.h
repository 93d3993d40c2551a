#pragma once

// Print Setup of the design (57606): the operator's choice of printer, orientation and
// pages goes into the printer's driver settings, and the design follows them: its
// settings record, the panels each side offers, the media masks and the objects on
// panels no longer offered. A ribbon change that would drop colour from sides with
// colour objects is asked about first (text 2265); Cancel keeps the page's old ribbon.

#include "document/DocDevMode.h"

#include <QString>

#include <optional>

class DesignDriverSettings;
class DesignViewModel;

namespace PrinterSettingCommand {

inline constexpr int PrintSetup = 57606;

struct PageChoice
{
    bool use = false;
    int side = 0;   // 0 front, 1 back, 2 both
    int ribbon = 0;
};

struct Choice
{
    QString printer;
    int orientation = 2; // 1 portrait, 2 landscape
    PageChoice pages[2];
    // The operator chose in the dialog (the template wizard's setup has none).
    bool fromDialog = true;
    // The maker's defaults the printer starts from in place of its driver's current
    // settings, when the design's own printer was not found.
    std::optional<DocDevMode> defaults;
};

// The ribbon types that print colour.
bool printsColour(int ribbon);
// True when the design took the settings; otherwise it is as it was and the operator
// has been told why.
bool SetPrinterSetting(DesignViewModel &model, const Choice &choice, DesignDriverSettings &driver);

// Before the operator chooses: the design is saved to its file, and the printer's
// driver takes the working settings with the project's magnetic settings, so that the
// choice starts from what the design prints with. The driver's answer; none, after
// telling the operator, when the design could not be saved or the driver refused.
std::optional<DocDevMode> PrepareDriver(DesignViewModel &model, const QString &printer, const DocDevMode &working,
                                        DesignDriverSettings &driver);

// The card layouts a new design may start with: 1 landscape front, 2 portrait front,
// 3 landscape both sides, 4 portrait both sides; page 1 is used in every case.
void applyCardLayoutPreset(DocDevMode &record, int preset, int deviceType);
// Print Setup without a dialog: the design's own printer (or, when it is not installed,
// the maker's default model with its default settings) takes the layout preset on top
// of its driver's current settings, and the design follows as above.
bool SetPrinterSetting(DesignViewModel &model, int cardLayoutPreset, DesignDriverSettings &driver);

} // namespace PrinterSettingCommand
