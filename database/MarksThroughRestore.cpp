#include "MarksThroughRestore.h"

#include "DatabaseConstants.h"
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
// Keys asked at once where few records answer.
constexpr qsizetype kKeyPage = 500;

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

// The records of the keys, by key, each picture given by its digest; a page of keys at
// a time is what the callers ask.
bool recordsOf(SQLiteWrapper &database, const QString &table, qsizetype keyAt, const SqlValues &keys,
               QHash<qint64, QVariantList> &records, QString *reason, const QString &andWhere = QString())
{
    const QString select = QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)%4;")
                               .arg(SqlText::quoteIdentifier(table), SqlText::quoteIdentifier(kIndexColumn),
                                    QStringList(keys.size(), QStringLiteral("?")).join(u','), andWhere);
    return database.SelectRows(
        select, keys,
        [&](const QVariantList &row) { records.insert(row.value(keyAt).toLongLong(), withPictureDigests(row)); },
        reason);
}

// The keys the Backup copy beside the working database holds marked; none when it cannot
// be read (the restore that follows says so).
QList<qint64> markedInCopy(const QString &workingPath, const QString &table, const QString &markColumn)
{
    const QFileInfo working(workingPath);
    const QString copyPath = working.absolutePath() + u'/' + DatabaseConstants::kBackupFolder + working.fileName();
    SQLiteWrapper copy(SQLiteWrapper::Role::Other);
    QList<qint64> keys;
    if (!QFileInfo(copyPath).isFile() || !copy.Open(copyPath, table))
        return keys;
    if (columnsOf(copy, table, markColumn)) {
        copy.SelectRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = '*' ORDER BY %1;")
                            .arg(SqlText::quoteIdentifier(kIndexColumn), SqlText::quoteIdentifier(table),
                                 SqlText::quoteIdentifier(markColumn)),
                        {}, [&](const QVariantList &row) { keys.append(row.value(0).toLongLong()); });
    }
    copy.Close();
    return keys;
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
    // The marks cleared since the copy was made: the working records the copy holds
    // marked and this one does not, a page of keys at a time.
    const QList<qint64> copyMarked = read ? markedInCopy(path, table, markColumn) : QList<qint64>();
    const QString unmarked = QStringLiteral(" AND (%1 IS NULL OR %1 <> '*')").arg(SqlText::quoteIdentifier(markColumn));
    for (qsizetype first = 0; read && first < copyMarked.size(); first += kKeyPage) {
        SqlValues keys;
        for (const qint64 index : copyMarked.mid(first, kKeyPage))
            keys.append(index);
        QHash<qint64, QVariantList> cleared;
        read = recordsOf(database, table, key, keys, cleared, &reason, unmarked);
        for (const QVariant &index : std::as_const(keys)) {
            if (const auto found = cleared.constFind(index.toLongLong()); found != cleared.cend())
                marked.cleared.append({found.key(), *found});
        }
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
    // The copy's records a page of keys at a time, their pictures digested as they arrive;
    // each record of the page with the copy's record of its key (nullptr: none).
    using Records = QList<std::pair<qint64, QVariantList>>;
    const auto eachPage = [&](const Records &records, const auto &judge) {
        for (qsizetype first = 0; first < records.size(); first += kPage) {
            const Records page = records.mid(first, kPage);
            SqlValues keys;
            for (const auto &[index, record] : page)
                keys.append(index);
            QHash<qint64, QVariantList> held;
            if (!recordsOf(database, table, key, keys, held, &reason))
                return false;
            for (const auto &[index, record] : page) {
                const auto now = held.constFind(index);
                judge(index, record, now == held.cend() ? nullptr : &*now);
            }
        }
        return true;
    };
    const auto isMarked = [markAt](const QVariantList &record) { return record.value(markAt).toString() == QLatin1String("*"); };
    const bool compared = eachPage(before.records, [&](qint64 index, const QVariantList &card, const QVariantList *now) {
        if (now && isMarked(*now))
            return;
        const QString cardTexts = textsOf(before.columns, card, markColumn);
        if (!SamePerson::marks(sameValues(before, card, columns, now ? std::optional(*now) : std::nullopt, markColumn))) {
            Utils::WriteLogForced(tag, u"INDEX_ %s left unmarked as the copy has it: card [%s]", QString::number(index),
                                  cardTexts);
            report.other.append({index, now ? textsOf(columns, *now, markColumn) : QString(), cardTexts});
            return;
        }
        report.kept.append({index, cardTexts});
    });
    // A mark cleared in the working database that the copy holds: the copy's mark stays,
    // and the record is named where it is the person whose mark was cleared.
    const bool clearedCompared =
        compared && eachPage(before.cleared, [&](qint64 index, const QVariantList &record, const QVariantList *now) {
            if (!now || !isMarked(*now) || !SamePerson::marks(sameValues(before, record, columns, *now, markColumn)))
                return;
            const QString texts = textsOf(columns, *now, markColumn);
            Utils::WriteLogForced(tag, u"INDEX_ %s keeps the copy's printed mark, cleared in the working database [%s]",
                                  QString::number(index), texts);
            report.clearedKept.append({index, texts});
        });
    if (!clearedCompared)
        return Result<Report>::failure(reason);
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
