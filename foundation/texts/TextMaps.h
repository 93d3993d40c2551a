#pragma once

// One loaded set of texts in one language: message key -> text and UI text id -> text.
// Filled row by row from the text database, then published whole (TextTables).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

struct TextMaps
{
    // Keys are compared exactly, as their UTF-8 bytes.
    QHash<QByteArray, QString> messages;
    QHash<int, QString> uiTexts;

    // Row handlers of the two tables: the key column ("msg_ID", "str_ID") names the
    // row's key, every other column's value becomes its text; a later row with the
    // same key replaces the earlier text. A row without its key column stores nothing.
    void addMessageRow(const QStringList &names, const QStringList &values);
    void addUiTextRow(const QStringList &names, const QStringList &values);

    // A UI text id read the way C's atoi reads: leading blanks, an optional sign, then
    // digits up to the first other character; 0 without digits. Out-of-range values
    // saturate at the int limits.
    static int parseUiTextId(QStringView text);
};
