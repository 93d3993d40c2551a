#pragma once

// Text conversions between UTF-16, UTF-8 and the ANSI code page, and the cell-text
// formatter for workbook text formats.

#include <QByteArray>
#include <QString>

#include <optional>

namespace Utils {

QByteArray CStringToUtf8(const QString &text);
// Text up to its first zero character, as UTF-8.
QByteArray WideToUtf8(const QString &text);
// A copy made by converting to UTF-8 and back: unpaired surrogates become U+FFFD.
QString CopyWideString(const QString &text);
// UTF-8 to text. Each character is one 16-bit unit, so characters outside the Basic
// Multilingual Plane, like malformed UTF-8, give std::nullopt.
std::optional<QString> Utf8ToWide(const QByteArray &utf8);
// Repairs text whose UTF-8 bytes were read as ANSI characters: back to ANSI bytes,
// then decoded as UTF-8. std::nullopt when the text gives no ANSI bytes.
std::optional<QString> RedecodeAnsiAsUtf8(const QString &text);

// The cell text as a workbook's text number format shows it: "General" and formats
// that are too short or hold an odd number of quotes give the text unchanged;
// otherwise quoted literals are kept and every '@' stands for the text.
QByteArray ApplyExcelTextFormat(const QByteArray &format, const QByteArray &text);

} // namespace Utils
