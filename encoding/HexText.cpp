#include "HexText.h"

bool HexTextToBytes(const QString &text, QByteArray &bytes)
{
    bytes.clear();
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return false;
    for (QChar c : digits) {
        if (!(c.isDigit() && c.unicode() < 0x80) && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return false;
    }
    bytes = QByteArray::fromHex(digits.toLatin1());
    return true;
}
