#include "MarksThroughRestore.h"

#include "PrintedSinceBackup.h"
#include "SamePerson.h"

#include "foundation/ProgramLog.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QVariant>

#include <optional>

namespace MarksThroughRestore {

namespace {

const QString kPrintInfoColumn = QStringLiteral("PRTINFO");
const QString kIndexColumn = QStringLiteral("INDEX_");

// Records read at once: a page of camera photos is a few MB whatever the table holds.
constexpr qsizetype kPage = 64;

QString noTable(const QString &table)
{
    return QStringLiteral("no table %1").arg(table);
}

QString noColumn(const QString &column, const QString &table)
{
    return QStringLiteral("no column %1 in table %2").arg(column, table);
}

Result<QStringList> columnsOf(SQLiteWrapper &database, const QString &table, const QString &markColumn)
{
    QStringList columns;
    QString reason;
    if (!database.SelectRows(QStringLiteral("SELECT name FROM pragma_table_info(?);"), {table},
                             [&](const QVariantList &row) { columns.append(row.value(0).toString()); }, &reason))
        return Result<QStringList>::failure(reason);
    if (columns.isEmpty())
        return Result<QStringList>::failure(noTable(table));
    for (const QString &needed : {markColumn, QString(kIndexColumn)}) {
        if (!columns.contains(needed))
            return Result<QStringList>::failure(noColumn(needed, table));
    }
    return columns;
}

// What the record says of its person: its texts, neither the key nor the mark columns,
// the picture settings nor the pictures.
QString textsOf(const QStringList &columns, const QVariantList &cells, const QString &markColumn)
{
    QStringList texts;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString &column = columns[i];
        const QVariant cell = cells.value(i);
        if (column == kIndexColumn || column == markColumn || column == kPrintInfoColumn
            || column.endsWith(QLatin1String("_CONFIG")) || cell.typeId() == QMetaType::QByteArray)
            continue;
        const QString text = cell.toString().left(PrintedSinceBackup::kTextLimit);
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts.join(QStringLiteral(", "));
}

// The record's cells with each picture replaced by its digest, which stays a BLOB.
QVariantList withPictureDigests(QVariantList cells)
{
    for (QVariant &cell : cells) {
        if (cell.typeId() == QMetaType::QByteArray)
            cell = PrintedSinceBackup::pictureDigest(cell.toByteArray());
    }
    return cells;
}

// The same person, record with record by the rule of SamePerson: every column the
// marked record had (the key, the mark and the print information aside) holds the same
// text now, a picture the same digest.
SamePerson::Verdict sameValues(const Marked &before, const QVariantList &card, const QStringList &columns,
                               const std::optional<QVariantList> &now, const QString &markColumn)
{
    QList<SamePerson::Pair> pairs;
    for (qsizetype i = 0; i < before.columns.size(); ++i) {
        const QString &column = before.columns[i];
        if (column == markColumn || column == kPrintInfoColumn || column == kIndexColumn)
            continue;
        const qsizetype at = columns.indexOf(column);
        pairs.append({card.value(i), now && at >= 0 ? std::optional(now->value(at)) : std::nullopt});
    }
    return SamePerson::judge(now.has_value(), pairs);
}

} // namespace

Result<Marked> read(const QString &path, const QString &table, const QString &markColumn)
{
    // Opened for writing: a journal a killed program left is rolled back first. A file
    // that is not there is not made.
    SQLiteWrapper database(SQLiteWrapper::Role::Other);
    if (!QFileInfo(path).isFile() || !database.Open(path, table))
        return Result<Marked>::failure(QDir::toNativeSeparators(path));
    Marked marked;
    const Result<QStringList> columns = columnsOf(database, table, markColumn);
    if (!columns) {
        database.Close();
        // A database without the card table, or a table without the mark column, has
        // no card marked as printed.
        if (columns.status().message() == noColumn(markColumn, table) || columns.status().message() == noTable(table))
            return Marked();
        return Result<Marked>::failure(columns.status().message());
    }
    marked.columns = *columns;
    const qsizetype key = marked.columns.indexOf(kIndexColumn);
    // Page after page by key, each record's pictures digested as it arrives.
    const QString keyColumn = SqlText::quoteIdentifier(kIndexColumn);
    const QString markedRows = QStringLiteral("SELECT * FROM %1 WHERE %2 = '*'")
                                .arg(SqlText::quoteIdentifier(table), SqlText::quoteIdentifier(markColumn));
    const QString order = QStringLiteral(" ORDER BY %1 LIMIT %2;").arg(keyColumn).arg(kPage);
    const QString firstPage = markedRows + order;
    const QString nextPage = markedRows + QStringLiteral(" AND %1 > ?").arg(keyColumn) + order;
    QString reason;
    std::optional<QVariant> last;
    bool read = true;
    for (qsizetype rows = kPage; read && rows == kPage;) {
        rows = 0;
        read = database.SelectRows(
            last ? nextPage : firstPage, last ? SqlValues{*last} : SqlValues{},
            [&](const QVariantList &row) {
                marked.records.append({row.value(key).toLongLong(), withPictureDigests(row)});
                last = row.value(key);
                ++rows;
            },
            &reason);
    }
    database.Close();
    if (!read)
        return Result<Marked>::failure(reason);
    return marked;
}

Result<Report> markAgain(SQLiteWrapper &database, const QString &table, const QString &markColumn, const Marked &before)
{
    constexpr QStringView tag = u"MarksThroughRestore::markAgain";
    const Result<QStringList> read = columnsOf(database, table, markColumn);
    if (!read)
        return Result<Report>::failure(read.status().message());
    const QStringList &columns = *read;
    const qsizetype markAt = columns.indexOf(markColumn);
    const qsizetype key = columns.indexOf(kIndexColumn);
    Report report;
    QString reason;
    // The copy's records a page of keys at a time, their pictures digested as they arrive.
    for (qsizetype first = 0; first < before.records.size(); first += kPage) {
        const auto page = before.records.mid(first, kPage);
        SqlValues keys;
        for (const auto &[index, card] : page)
            keys.append(index);
        const QString select =
            QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3);")
                .arg(SqlText::quoteIdentifier(table), SqlText::quoteIdentifier(kIndexColumn),
                     QStringList(keys.size(), QStringLiteral("?")).join(u','));
        QHash<qint64, QVariantList> held;
        if (!database.SelectRows(
                select, keys,
                [&](const QVariantList &row) { held.insert(row.value(key).toLongLong(), withPictureDigests(row)); },
                &reason))
            return Result<Report>::failure(reason);
        for (const auto &[index, card] : page) {
            const auto now = held.constFind(index);
            const bool found = now != held.cend();
            if (found && now->value(markAt).toString() == QLatin1String("*"))
                continue;
            const QString cardTexts = textsOf(before.columns, card, markColumn);
            if (!SamePerson::marks(sameValues(before, card, columns,
                                              found ? std::optional(*now) : std::nullopt, markColumn))) {
                Utils::WriteLogForced(tag, u"INDEX_ %s left unmarked as the copy has it: card [%s]",
                                      QString::number(index), cardTexts);
                report.other.append({index, found ? textsOf(columns, *now, markColumn) : QString(), cardTexts});
                continue;
            }
            report.kept.append({index, cardTexts});
        }
    }
    QList<std::pair<qint64, QString>> marks;
    for (const auto &[index, texts] : std::as_const(report.kept))
        marks.append({index, QStringLiteral("*")});
    if (!marks.isEmpty() && !database.WriteTextsQuietly(markColumn, marks, &reason))
        return Result<Report>::failure(reason);
    for (const auto &[index, texts] : std::as_const(report.kept))
        Utils::WriteLogForced(tag, u"INDEX_ %s marked again: printed since the Backup copy [%s]", QString::number(index),
                              texts);
    return report;
}

} // namespace MarksThroughRestore
