#pragma once

// The Windows "ANSI" code page: the legacy 8-bit/multi-byte encoding that text files,
// INI files and old stored strings use. Code page 949 unless set otherwise.

#include <QByteArray>
#include <QString>

#include <optional>

namespace AnsiCodePage {

int current();
// 0 restores the default (949).
void setCurrent(int codePage);

// Text to bytes in the code page; characters it cannot hold become '?'.
QByteArray fromUnicode(const QString &text, int codePage = 0);
// Bytes to text; std::nullopt when the bytes are not valid in the code page.
std::optional<QString> toUnicode(const QByteArray &bytes, int codePage = 0);

} // namespace AnsiCodePage
