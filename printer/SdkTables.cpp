/*
 * Defines the two global tables, which start without a library; until one is loaded, calls through
 * them return -1.
 */
#include "SdkTables.h"

VantaComm2Table g_vantaComm2;
VantaComm60Table g_vantaComm60;

namespace SdkTables {

QString vantaComm2FileName()
{
    return QStringLiteral("VantaComm2.so");
}

QString vantaComm60FileName()
{
    return QStringLiteral("VantaComm60.so");
}

} // namespace SdkTables

SdkResult GetVantaComm2DeviceList(SdkDeviceList *list)
{
    return g_vantaComm2.call(g_vantaComm2.m_pfnExGetDeviceList2, list, 11);
}
