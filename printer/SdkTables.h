#pragma once

// The global printer SDK tables, used on the GUI thread (device lists and information,
// the device without a printer, previews, field lists, laser set-up). Print engines
// keep tables of their own.

#include "VantaComm2Table.h"
#include "VantaComm60Table.h"

#include <QString>

extern VantaComm2Table g_vantaComm2;
extern VantaComm60Table g_vantaComm60;

namespace SdkTables {

// The libraries' file names in the program folder.
QString vantaComm2FileName();
QString vantaComm60FileName();

} // namespace SdkTables

// Fills the list from g_vantaComm2 (VantaCommEx_GetDeviceList2 with mode 11): the
// result, also kept as the table's last result; -1 when the export is not bound.
SdkResult GetVantaComm2DeviceList(SdkDeviceList *list);
