#pragma once

// The detail text of the printer message box: the status texts of the printer's
// family for its device type, else the general "see the printer" message (M0102); for
// a device input/output failure the system error code comes first.

#include "PrinterStatusTexts.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace MsgBoxDetail {

// The printer SDK's device input/output failure.
inline constexpr std::int32_t kDeviceIoFailure = std::int32_t(0x80000006u);

// The printer's status values; values the record lacks read as 0.
using StatusRecord = QList<std::int64_t>;

// `open`: the detail area is being opened (status texts are only read then).
QString build(bool open, int deviceType, std::int32_t resultCode, const std::optional<StatusRecord> &status,
              const PrinterStatusTexts &texts, int lastError);

} // namespace MsgBoxDetail
