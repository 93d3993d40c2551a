#pragma once

// A printer chosen outside the design view (the template wizard's finish page) applied
// to the open design without the Print Setup dialog: the printer becomes the design's
// printer and takes the card layout preset. A refusal leaves the design's printer as it
// was; the operator has been told why.

#include <QString>

class DesignDriverSettings;
class DesignViewModel;

namespace TemplatePrinterChoice {

bool apply(DesignViewModel &model, const QString &printerName, int cardLayoutPreset, DesignDriverSettings &driver);

} // namespace TemplatePrinterChoice
