/*
 * Opens and closes a device without a printer on the two global SDK tables. The open takes
 * VantaComm60 first, skipping it when it is not loaded or already has a device; a failure there
 * returns before VantaComm2 is tried.
 */
#include "EmptyDevice.h"

#include "SdkTables.h"

#include "foundation/ProgramLog.h"

namespace {

// Closes a table's device without a printer; -1 as the last result when none is open.
template<typename Table, typename Slot>
void closeDevice(Table &table, Slot closeSlot)
{
    table.callDocument(closeSlot);
    table.m_hDevice = 0;
}

} // namespace

int32_t OpenEmptyDevice()
{
    Utils::WriteLog(u"OpenEmptyDevice", u"START");
    if (g_vantaComm60.isLoaded() && !g_vantaComm60.m_hDevice) {
        SdkHandle device = 0;
        const SdkResult result = g_vantaComm60.call(g_vantaComm60.m_pfnOpenDevice, &device, 0, 0);
        // A failed open can still hand back a handle. It goes into the table first, because the
        // close call below is given no handle of its own.
        g_vantaComm60.m_hDevice = device;
        if (result != 0) {
            if (device)
                g_vantaComm60.callDevice(g_vantaComm60.m_pfnCloseDevice);
            g_vantaComm60.m_hDevice = 0;
            // Set after the close, so that the open's error is what remains.
            g_vantaComm60.m_nLastResult = result;
            return result;
        }
    }
    if (!g_vantaComm2.isLoaded())
        return -1;
    if (g_vantaComm2.m_hDevice)
        return 0;
    SdkHandle device = 0;
    const SdkResult result = g_vantaComm2.call(g_vantaComm2.m_pfnOpenDevice2, &device, 0, 0);
    g_vantaComm2.m_hDevice = device;
    if (result == 0)
        return 0;
    if (device)
        g_vantaComm2.callDevice(g_vantaComm2.m_pfnCloseDevice);
    g_vantaComm2.m_hDevice = 0;
    g_vantaComm2.m_nLastResult = result;
    return result;
}

void CloseEmptyDevice()
{
    closeDevice(g_vantaComm2, g_vantaComm2.m_pfnCloseDevice);
    closeDevice(g_vantaComm60, g_vantaComm60.m_pfnCloseDevice);
}
