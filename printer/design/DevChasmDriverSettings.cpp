/*
 * Carries a design's settings record to a printer's driver and back, with a CDevChasm opened on
 * the named printer in between. Reading fills a fresh record from the driver; pushing writes the
 * record into a DEVMODE copy, opens that copy, hands it to the spooler and reads the answer from
 * it. The other methods put questions to PrtUtils or pass the record to the global device manager.
 */
#include "DevChasmDriverSettings.h"

#include "DriverDevMode.h"

#include "foundation/ProgramLog.h"
#include "simulators/spooler/Spooler.h"
#include "printer/CDevChasm.h"
#include "printer/PrtUtils.h"
#include "printer/CDocDevManager.h"

#include <memory>

std::optional<DocDevMode> DevChasmDriverSettings::driverSettings(const QString &name)
{
    DocDevMode record;
    record.setDeviceName(name);
    std::unique_ptr<CDevChasm> chasm;
    if (!CDevChasm::Create(chasm, record))
        return std::nullopt;
    CDevChasm::GetDocDevMode(*chasm, record);
    return record;
}

std::optional<DocDevMode> DevChasmDriverSettings::pushToDriver(const QString &name, const DocDevMode &record, const BlockEdit &edit)
{
    DocDevMode named = record;
    named.setDeviceName(name);
    std::unique_ptr<CDevChasm> chasm;
    if (!CDevChasm::Create(chasm, named))
        return std::nullopt;
    // The bytes are copied out before the object is released, because WriteDocToDevMode opens a
    // CDevChasm of its own on them.
    QByteArray devMode = chasm->devMode();
    chasm.reset();
    if (!DriverDevMode::WriteDocToDevMode(devMode, named, name, edit) ||
        !CDevChasm::CreateFromGlobal(name, chasm, devMode))
        return std::nullopt;
    // The printer keeps what it was given, so that a print finds the design's ribbons.
    QString stored = name;
    if (Spooler::instance().devModeSize(stored) < 0)
        PrtUtils().FindPrinterSimiliarLonger(stored);
    // A failed store is only logged; the answer below comes from the opened copy, so the caller
    // still gets a record.
    if (!Spooler::instance().writeDevMode(stored, devMode))
        Utils::WriteLog(u"CDevChasm::SetDocDevMode", u"the driver settings of %s were not stored", stored);
    DocDevMode answer = named;
    CDevChasm::GetDocDevMode(*chasm, answer);
    return answer;
}

int DevChasmDriverSettings::sdkDeviceType(const QString &name)
{
    ModelDeviceType model;
    return PrtUtils::GetSdkDeviceType(name, model) ? model.deviceType : 0;
}

bool DevChasmDriverSettings::hasMultipleModules(const QString &name)
{
    const std::optional<PrinterInfo2> info = PrtUtils::GetPrinterInfo2(name);
    bool multiple = false;
    return info && PrtUtils::HasMultipleModules(name, info->portName, multiple) && multiple;
}

void DevChasmDriverSettings::setDocDev(const DocDevMode &record, int)
{
    g_docDevManager.SetDocDev(record);
}
