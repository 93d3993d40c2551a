/*
 * Opens a device for the named printer on each call and destroys it on return, so no device is
 * held between calls.
 */
#include "DevChasmDriverSettings.h"

#include "printer/CDevChasm.h"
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

DocDevMode DevChasmDriverSettings::pushToDriver(const QString &name, const DocDevMode &record, const BlockEdit &edit)
{
    DocDevMode named = record;
    named.setDeviceName(name);
    std::unique_ptr<CDevChasm> chasm;
    // When no device can be made the caller gets its record back as passed, with its own device
    // name.
    if (!CDevChasm::Create(chasm, named))
        return record;
    CDevChasm::SetDocDevMode(*chasm, named);
    // Runs after the record is written and before the settings are read back, so the answer is
    // taken with the edit already made.
    if (edit)
        edit(chasm->deviceType(), chasm->writableDriverBlock());
    DocDevMode answer = named;
    CDevChasm::GetDocDevMode(*chasm, answer);
    return answer;
}

void DevChasmDriverSettings::setDocDev(const DocDevMode &record, int)
{
    g_docDevManager.SetDocDev(record);
}
