/*
 * Passes the dialog's requests on to the SDK: opening and closing go to the empty device's
 * functions, the rest through the g_vantaComm60 table. Results go back unchanged, and the unit
 * calls stamp the record version first.
 */
#include "ImageEditSdk.h"

#include "printer/EmptyDevice.h"
#include "printer/SdkTables.h"

namespace {

std::u16string utf16(const QString &text)
{
    return text.toStdU16String();
}

} // namespace

int Comm60ImageEditSdk::openDevice()
{
    return OpenEmptyDevice();
}

void Comm60ImageEditSdk::closeDevice()
{
    CloseEmptyDevice();
}

int Comm60ImageEditSdk::openDocument(const QString &designPath)
{
    // The UTF-16 temporary lives until this full expression ends, so the pointer holds for the
    // call only.
    return g_vantaComm60.callDocument(g_vantaComm60.m_pfnOpenDocument, utf16(designPath).c_str());
}

int Comm60ImageEditSdk::setFieldValue(const QString &fieldName, const QString &value)
{
    return g_vantaComm60.callDevice(g_vantaComm60.m_pfnSetFieldValue, utf16(fieldName).c_str(),
                                    utf16(value).c_str());
}

int Comm60ImageEditSdk::linkedUnit(const QString &fieldName, SdkImageUnit &unit)
{
    // Stamped before the call, so the caller need not fill it in.
    unit.version = SdkUnitKind::RecordVersion;
    return g_vantaComm60.callDevice(g_vantaComm60.m_pfnGetFieldLinkedUnitInfo2, utf16(fieldName).c_str(),
                                    static_cast<void *>(&unit), 0);
}

int Comm60ImageEditSdk::setUnit(const SdkImageUnit &unit)
{
    // The caller's unit is const, so a copy takes the version.
    SdkImageUnit copy = unit;
    copy.version = SdkUnitKind::RecordVersion;
    return g_vantaComm60.callDevice(g_vantaComm60.m_pfnSetUnitInfo2, static_cast<void *>(&copy));
}

int Comm60ImageEditSdk::unitDirect(SdkImageUnit &unit)
{
    unit.version = SdkUnitKind::RecordVersion;
    return g_vantaComm60.callDevice(g_vantaComm60.m_pfnGetUnitInfo2Direct, static_cast<void *>(&unit));
}
