/*
 * Passes a printer choice through two stages, driver type first and driver settings second, and
 * turns a failure of either into an error box plus an empty result, so that a caller needs no
 * message of its own.
 */
#include "DesignPrinters.h"

#include "platform/win/WinPrintf.h"
#include "printer/CDevChasm.h"

#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"

DesignPrinterLookup::~DesignPrinterLookup() = default;
DesignDriverSettings::~DesignDriverSettings() = default;
DeviceEnvironment::~DeviceEnvironment() = default;

namespace DesignPrinters {

namespace {

constexpr int NotOurPrinterText = 2288;

} // namespace

void ShowPrinterSettingError(const QString &printerName)
{
    Utils::ErrorBox(winFormat(u"[%s]\r\n%s", printerName, Utils::GetMsgString("M0138")));
}

void ShowNotOurPrinter(const QString &printerName)
{
    Utils::ErrorBox(winFormat(Utils::GetResString(NotOurPrinterText), printerName));
}

std::optional<DriverPrinter> VerifiedDriverSettings(const QString &printerName, DesignDriverSettings &driver)
{
    const int deviceType = CDevChasm::VerifyDriverByName(printerName);
    // Type 0 ends the check before the driver is asked for its settings, so a foreign printer
    // brings up one box and not two.
    if (deviceType == 0) {
        ShowNotOurPrinter(printerName);
        return std::nullopt;
    }
    std::optional<DocDevMode> settings = driver.driverSettings(printerName);
    if (!settings) {
        ShowPrinterSettingError(printerName);
        return std::nullopt;
    }
    return DriverPrinter{deviceType, std::move(*settings)};
}

} // namespace DesignPrinters
