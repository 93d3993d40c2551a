// The SDK's side of printer identification: model ids and attached modules.

#include "PrtUtils.h"

#include "CDevChasm.h"
#include "DeviceTypes.h"
#include "SdkDeviceText.h"
#include "SdkTables.h"

#include <memory>

namespace {

// The pointer aims into the QString's own buffer, so it holds only while that string lives
// unchanged; callers hand it straight to a call.
const char16_t *wide(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// A count past the array is cut to its length and a negative one becomes 0, so loops stay inside
// entries. SdkDeviceText::usableCount differs: it turns such a count into an empty list.
int usableCount(const SdkDeviceList &list)
{
    return std::clamp(list.count, 0, kSdkDeviceListEntries);
}

} // namespace

bool PrtUtils::GetModelDeviceType(const QString &sdkDeviceName, ModelDeviceType &out)
{
    // Zeroed because the call's result is not looked at: when no call is made, modelId goes into
    // fromModelId as 0.
    SdkDeviceInfo info{};
    if (sdkDeviceName.contains(u"VANTA-60", Qt::CaseSensitive))
        g_vantaComm60.call(g_vantaComm60.m_pfnGetDeviceInfo, &info, wide(sdkDeviceName), 1);
    else
        g_vantaComm2.call(g_vantaComm2.m_pfnGetDeviceInfo2, &info, wide(sdkDeviceName), 1);
    const int deviceType = DeviceTypes::fromModelId(info.modelId, sdkDeviceName);
    if (deviceType == 0)
        return false;
    // Written only once a type is found, so the caller's value survives a false return.
    out.deviceType = deviceType;
    out.deviceValue = info.deviceValue;
    return true;
}

bool PrtUtils::IsVanta60Printer(const QString &printerName)
{
    return printerName.contains(u"VANTA-60", Qt::CaseSensitive) || CDevChasm::VerifyDriver(printerName) == 6;
}

bool PrtUtils::GetSdkDeviceType(const QString &printerName, ModelDeviceType &out)
{
    auto list = std::make_unique<SdkDeviceList>();
    SdkResult result;
    if (IsVanta60Printer(printerName))
        result = g_vantaComm60.call(g_vantaComm60.m_pfnGetDeviceList, list.get());
    else
        result = GetVantaComm2DeviceList(list.get());
    // Only -1 stops here; after another result the list's own count decides what is read.
    if (result == -1)
        return false;
    for (int i = 0; i < usableCount(*list); ++i) {
        const SdkDeviceEntry &entry = list->entries[i];
        // The first exact name match settles the answer, even when its model lookup returns false.
        if (SdkDeviceText::printerName(entry) == printerName)
            return GetModelDeviceType(SdkDeviceText::deviceName(entry), out);
    }
    return false;
}

bool PrtUtils::HasMultipleModules(const QString &, const QString &portName, bool &multiple)
{
    VantaComm60Table &table = g_vantaComm60;
    auto list = std::make_unique<SdkDeviceList>();
    if (!table.m_pfnExGetDeviceList || table.call(table.m_pfnExGetDeviceList, list.get(), 7) != 0)
        return false;

    QString chosen;
    bool found = false;
    // The second part between underscores: "USB_1234" gives "1234", which is compared with each
    // entry's connection text.
    const QString connection = portName.section(u'_', 1, 1);
    for (int i = 0; i < usableCount(*list) && !found; ++i) {
        const SdkDeviceEntry &entry = list->entries[i];
        const QString deviceName = SdkDeviceText::deviceName(entry);
        if (!portName.isEmpty())
            found = SdkDeviceText::fieldText(entry.connection) == connection;
        else
            found = IsVanta60Printer(deviceName);
        if (found)
            chosen = deviceName;
    }

    // The printer is opened in the table's device slot; a device without a printer that
    // was open there before is put back afterwards, not lost.
    const SdkHandle previous = table.m_hDevice;
    table.m_hDevice = 0;
    SdkHandle device = 0;
    table.call(table.m_pfnDCLOpenDevice, &device, wide(chosen), 1, 2);
    table.m_hDevice = device;
    SdkModuleList modules{};
    // After a failed open the slot holds 0, so callDevice returns -1 without calling.
    const SdkResult read = table.callDevice(table.m_pfnGetConnectedDevices, &modules);
    const bool opened = table.m_hDevice != 0;
    // The slot must still hold the new handle here, since callDevice passes it on; previous goes
    // back only afterwards.
    table.callDevice(table.m_pfnDCLCloseDevice);
    table.m_hDevice = previous;
    if (!opened || read != 0)
        return false;

    // Counts codes whose bits 4 to 7 equal 4: 0x41 adds 1, 0x51 adds 0. Two such modules set
    // multiple to true.
    int printingModules = 0;
    for (int i = 0; i < std::clamp(modules.count, 0, 32); ++i)
        printingModules += ((modules.codes[i] & 0xF0) == 0x40);
    multiple = printingModules > 1;
    return true;
}
