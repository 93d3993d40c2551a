/*
 * Translates between plain text and the _xHHHH_ escapes of Office Open XML, and pulls the text of
 * one string item out of a stream of XML tokens. Decoding and encoding share one test for what
 * reads as an escape. The item reader gathers raw UTF-8 and decodes it only when the item closes,
 * so an escape divided between two pieces of text is still recognised.
 */
#include "platform/workbook/OoxmlText.h"

#include "platform/workbook/XmlPullReader.h"

#include <string>

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isEscapeAt(const QString &text, qsizetype at)
{
    // Seven characters must remain, which also keeps the indexes below in range. The x counts in
    // lower case only, the four digits in either case.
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
            // The decoded character is not scanned again, so _x005F_x0041_ gives the literal text
            // _x0041_ and not A.
            out += QChar(char16_t(stored.mid(i + 2, 4).toUShort(nullptr, 16)));
            i += 7;
        } else {
            out += stored[i++];
        }
    }
    return out;
}

QString OoxmlText::decodeUtf8(std::string_view stored)
{
    const QString text = QString::fromUtf8(stored.data(), qsizetype(stored.size()));
    return stored.find("_x") == std::string_view::npos ? text : decode(text);
}

QByteArray OoxmlText::partAsUtf8(QByteArray part)
{
    const bool littleEndian = part.startsWith("\xFF\xFE");
    if (!littleEndian && !part.startsWith("\xFE\xFF"))
        return part;
    // The two mark bytes are left out: 10 bytes give 10 / 2 - 1 = 4 code units. The division drops
    // an odd last byte.
    QString text(part.size() / 2 - 1, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar first = uchar(part[2 + 2 * i]);
        const uchar second = uchar(part[3 + 2 * i]);
        text[i] = QChar(littleEndian ? ushort(first | second << 8) : ushort(second | first << 8));
    }
    return text.toUtf8();
}

bool OoxmlText::readItem(XmlPullReader &xml, QString &text)
{
    const int item = xml.depth();
    int textDepth = 0; // depth of the <t> being read, 0 outside one
    bool inRun = false;
    std::string_view single;
    std::string joined;
    int pieces = 0;
    for (;;) {
        switch (xml.next()) {
        case XmlPullReader::Token::StartElement:
            // Only direct children of the item change this, so text two levels down counts inside
            // a run but not inside a phonetic one.
            if (xml.depth() == item + 1)
                inRun = xml.nameIs("r");
            if (xml.nameIs("t") && (xml.depth() == item + 1 || (inRun && xml.depth() == item + 2)))
                textDepth = xml.depth();
            break;
        case XmlPullReader::Token::EndElement:
            // The depth has already dropped here, so a value below the starting depth means the
            // item itself has closed.
            if (xml.depth() < item) {
                text = decodeUtf8(pieces > 1 ? std::string_view(joined) : single);
                return true;
            }
            if (xml.depth() < textDepth)
                textDepth = 0;
            break;
        case XmlPullReader::Token::Text:
            if (textDepth != 0 && xml.depth() == textDepth) {
                // Most items are one piece of text, used where it lies.
                if (++pieces == 1)
                    single = xml.text();
                else {
                    if (pieces == 2)
                        joined = single;
                    joined += xml.text();
                }
            }
            break;
        case XmlPullReader::Token::End:
        case XmlPullReader::Token::Error:
            return false;
        }
    }
}

QString OoxmlText::encode(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Upper-casing the digits also raises the x, which is then put back because the escape
        // test takes only the lower-case form: 0x1F becomes _x001F_.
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
