#pragma once

// The print command of the design view (57607), after the operator chose a printer and
// the pages: the maker's driver and the ribbon are checked, the resolution mode and the
// media masks come from the chosen printer's settings, and each page's panels go to the
// simulated driver.

#include "document/DocDevMode.h"

#include <QByteArray>
#include <QString>

#include <optional>

class DesignDriverSettings;
class DesignViewModel;

namespace DesignPrintCommand {

inline constexpr int PrintDesign = 57607;

struct Choice
{
    QString printer;
    int from = 1;
    int to = 1;
};

// The DEVMODE the job runs with: the printer's own with the design's settings and the
// print job's forced values; none when the printer's driver settings cannot be made.
std::optional<QByteArray> jobDevMode(const QString &printerName, const DocDevMode &design);
// True when the pages went to the printer; otherwise the operator has been told why.
bool print(DesignViewModel &model, const Choice &choice, DesignDriverSettings &driver);

} // namespace DesignPrintCommand
