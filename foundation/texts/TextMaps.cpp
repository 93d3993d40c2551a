/*
 * Turns database rows, given as parallel lists of column names and values, into entries of the two
 * text maps. Both handlers remember the key once its column is met and store the values that
 * follow under it, so the key column has to come before the text column.
 */
#include "TextMaps.h"

#include "TextLanguages.h"

#include <climits>
#include <optional>

namespace {

QString keyColumn(const TextLanguages::Table &table)
{
    return QString::fromLatin1(table.keyColumn.data(), qsizetype(table.keyColumn.size()));
}

} // namespace

void TextMaps::addMessageRow(const QStringList &names, const QStringList &values)
{
    static const QString keyName = keyColumn(TextLanguages::MessageTable);
    std::optional<QByteArray> key;
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        if (names[i] == keyName)
            key = values[i].toUtf8();
        else if (key)
            messages.insert(*key, values[i]);
    }
}

void TextMaps::addUiTextRow(const QStringList &names, const QStringList &values)
{
    static const QString keyName = keyColumn(TextLanguages::UiTextTable);
    std::optional<int> key;
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
        if (names[i] == keyName)
            key = parseUiTextId(values[i]);
        else if (key)
            uiTexts.insert(*key, values[i]);
    }
}

int TextMaps::parseUiTextId(QStringView text)
{
    qsizetype i = 0;
    // The blanks C's isspace knows.
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Capping at each digit keeps the product within 64 bits however long the text is. The cap
        // is one above INT_MAX so that "-2147483648" still gives INT_MIN, while "99999999999" ends
        // at INT_MAX below.
        if (value > qint64(INT_MAX) + 1)
            value = qint64(INT_MAX) + 1;
    }
    if (negative)
        return int(-value);
    return value > INT_MAX ? INT_MAX : int(value);
}
