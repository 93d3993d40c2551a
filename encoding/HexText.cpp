/*
 * Parses typed hexadecimal text into bytes; the output is emptied before the check, so refused
 * text leaves no bytes from an earlier call in it.
 */
#include "HexText.h"

bool IsHexDigits(QStringView text)
{
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

bool HexTextToBytes(const QString &text, QByteArray &bytes)
{
    bytes.clear();
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    if (digits.isEmpty() || digits.size() % 2 != 0 || !IsHexDigits(digits))
        return false;
    bytes = QByteArray::fromHex(digits.toLatin1());
    return true;
}
