#pragma once

// Reading the texts of an SDK device list: fixed-size, zero-terminated UTF-16 fields,
// and a count that may be anything a library wrote.

#include "simulators/printersdk/SdkTypes.h"

#include <QString>

#include <algorithm>
#include <iterator>

namespace SdkDeviceText {

template<size_t N>
QString fieldText(const char16_t (&field)[N])
{
    return QString::fromUtf16(field, std::find(std::begin(field), std::end(field), u'\0') - std::begin(field));
}

inline QString printerName(const SdkDeviceEntry &entry)
{
    return fieldText(entry.printerName);
}

inline QString deviceName(const SdkDeviceEntry &entry)
{
    return fieldText(entry.deviceName);
}

// A count outside 0..32 counts as an empty list.
inline int usableCount(const SdkDeviceList &list)
{
    return list.count >= 0 && list.count <= kSdkDeviceListEntries ? list.count : 0;
}

} // namespace SdkDeviceText
