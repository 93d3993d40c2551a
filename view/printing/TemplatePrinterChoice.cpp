/*
 * Writes the new printer name into the design's device record first, because the setting command
 * is handed the model and not the name, and puts the old name back if the command returns false.
 */
#include "TemplatePrinterChoice.h"

#include "PrinterSettingCommand.h"
#include "view/DesignViewModel.h"

#include "document/DesignState.h"

namespace TemplatePrinterChoice {

bool apply(DesignViewModel &model, const QString &printerName, int cardLayoutPreset, DesignDriverSettings &driver)
{
    DocDevMode &record = model.state().DocDevModeRecord;
    const QString previous = record.deviceName();
    record.setDeviceName(printerName);
    if (PrinterSettingCommand::SetPrinterSetting(model, cardLayoutPreset, driver))
        return true;
    record.setDeviceName(previous);
    return false;
}

} // namespace TemplatePrinterChoice
