#pragma once

// The back colour of a record row from its printed mark and the status of the print job
// that holds the row (-1 when none). Colours are 0x00BBGGRR; nothing means the row keeps
// the colour it has.

#include <QString>

#include <cstdint>
#include <optional>

namespace RecordRowColours {

enum JobStatus { NoJob = -1, None = 0, Ready = 1, Printing = 2, Success = 3, Spool = 4, Pause = 5, Cancel = 6, Error = 7 };

constexpr std::uint32_t kPrinting = 0x00FF00;
constexpr std::uint32_t kPrinted = 0xC0F4FA;
constexpr std::uint32_t kQueued = 0xF0F0F0;

std::optional<std::uint32_t> colourFor(const QString &printMark, int jobStatus);

} // namespace RecordRowColours
