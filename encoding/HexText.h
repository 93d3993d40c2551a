#pragma once

// Hexadecimal command texts: two digits a byte, upper or lower case, blanks (U+0020)
// between them allowed.

#include <QByteArray>
#include <QString>

// Whether every character is a hexadecimal digit (true for an empty text).
bool IsHexDigits(QStringView text);

// Removes every blank; an empty or odd-length remainder, or any other character than
// a hexadecimal digit, gives false.
bool HexTextToBytes(const QString &text, QByteArray &bytes);
