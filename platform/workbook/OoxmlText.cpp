#include "platform/workbook/OoxmlText.h"

#include <cstring>

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isEscapeAt(const QString &text, qsizetype at)
{
    if (at + 7 > text.size() || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i)
        if (!isHex(text[i]))
            return false;
    return true;
}

bool allowedInXml(char16_t c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

} // namespace

QString OoxmlText::decode(const QString &stored)
{
    if (!stored.contains(QStringLiteral("_x")))
        return stored;
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size();) {
        if (isEscapeAt(stored, i)) {
            out += QChar(char16_t(stored.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 7;
        } else {
            out += stored[i++];
        }
    }
    return out;
}

QString OoxmlText::decodeUtf8(const char *stored)
{
    const QString text = QString::fromUtf8(stored);
    return std::strstr(stored, "_x") ? decode(text) : text;
}

QString OoxmlText::decodeUtf8(const QByteArray &stored)
{
    const QString text = QString::fromUtf8(stored);
    return stored.contains("_x") ? decode(text) : text;
}

QString OoxmlText::encode(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'_' && isEscapeAt(text, i))
            out += QStringLiteral("_x005F_");
        else if (!allowedInXml(c))
            out += QStringLiteral("_x%1_").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper().replace(QStringLiteral("_X"), QStringLiteral("_x"));
        else
            out += text[i];
    }
    return out;
}
