#pragma once

// The linear encoders: each checks and prepares the data, adds start, stop and check
// characters and returns the symbol characters and the human-readable text. Data an
// encoder refuses comes back as a failure; the caller then draws nothing.

#include "document/barcode/LinearCode.h"
#include "foundation/Result.h"

#include <QString>

namespace LinearEncoder {

// The human-readable text of one symbol holds at most this many characters.
constexpr int MaxTextLength = 4096;
// Encoded EAN-128 characters, start to stop.
constexpr int MaxEan128Length = 4100;

// Codabar start/stop choice (the element's list options): keep the given character,
// or put the letter A, B, C or D.
enum class CodabarEnd { Keep = 0, A = 1, B = 2, C = 3, D = 4 };

Result<LinearCode> code39(const QString &data);
Result<LinearCode> code39Extended(const QString &data);
Result<LinearCode> ean8(const QString &data);
Result<LinearCode> ean13(const QString &data);
Result<LinearCode> itf(const QString &data);
// set is 'A', 'B' or 'C'.
Result<LinearCode> code128(const QString &data, char set);
Result<LinearCode> ean128(const QString &data);
Result<LinearCode> codabar(const QString &data, int startOption, int stopOption);

} // namespace LinearEncoder
