/*
 * Converts text between UTF-16, UTF-8 and the ANSI code page, and applies workbook text formats to
 * cell text. The functions share no state; those that can reject their input return an empty
 * optional.
 */
#include "StringUtils.h"

#include "platform/win/AnsiCodePage.h"

#include <QStringDecoder>

namespace Utils {

QByteArray CStringToUtf8(const QString &text)
{
    return text.toUtf8();
}

QByteArray WideToUtf8(const QString &text)
{
    const qsizetype end = text.indexOf(QChar(u'\0'));
    return (end < 0 ? text : text.left(end)).toUtf8();
}

QString CopyWideString(const QString &text)
{
    // A UTF-8 round trip replaces unpaired surrogates with U+FFFD, as the system
    // conversion does; the rest comes back unchanged.
    QString copy = text;
    // A valid pair such as D83D DE00 is skipped as a whole by the extra step; a lone D83D becomes
    // U+FFFD.
    for (qsizetype i = 0; i < copy.size(); ++i) {
        const QChar c = copy[i];
        if (c.isHighSurrogate() && i + 1 < copy.size() && copy[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            copy[i] = QChar(QChar::ReplacementCharacter);
    }
    return copy;
}

std::optional<QString> Utf8ToWide(const QByteArray &utf8)
{
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(utf8);
    if (decoder.hasError())
        return std::nullopt;
    // A valid four-byte sequence decodes to a surrogate pair, so U+1F600 is refused here.
    for (QChar c : std::as_const(text))
        if (c.isSurrogate())
            return std::nullopt;
    return text;
}

std::optional<QString> RedecodeAnsiAsUtf8(const QString &text)
{
    const QByteArray bytes = AnsiCodePage::fromUnicode(text);
    if (bytes.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

QByteArray ApplyExcelTextFormat(const QByteArray &format, const QByteArray &text)
{
    if (format == "General")
        return text;
    // For example, the format "No. "@ with the text 12 has two quotes, keeps the quoted part and
    // gives No. 12. Unquoted characters other than '@' are dropped.
    if (format.size() < 2 || format.count('"') % 2 != 0)
        return text;
    // The whole format is applied: a format ending in '@' keeps the text.
    QByteArray out;
    bool inQuotes = false;
    for (char c : format) {
        if (c == '"')
            inQuotes = !inQuotes;
        else if (c == '@')
            out += text;
        else if (c == '\\')
            continue;
        else if (inQuotes)
            out += c;
    }
    return out;
}

} // namespace Utils
