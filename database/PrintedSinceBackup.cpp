#include "PrintedSinceBackup.h"

#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"

#include <QCryptographicHash>
#include <QVariant>

#include <algorithm>

void PrintedSinceBackup::printed(qint64 index, Values values)
{
    m_printed[index] = {std::move(values), m_recorded++};
}

void PrintedSinceBackup::clearRecordedBefore(quint64 position)
{
    std::erase_if(m_printed, [position](const auto &entry) { return entry.second.recorded < position; });
}

void PrintedSinceBackup::unprinted(qint64 index)
{
    m_printed.erase(index);
}

QList<qint64> PrintedSinceBackup::records() const
{
    QList<qint64> indexes;
    for (const auto &entry : m_printed)
        indexes.append(entry.first);
    return indexes;
}

QByteArray PrintedSinceBackup::pictureDigest(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QByteArray() : QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

namespace {

bool holds(const QVariantList &row, const PrintedSinceBackup::Values &values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant cell = row.value(i);
        const PrintedSinceBackup::Value &printed = values[i];
        if (printed.picture) {
            if (PrintedSinceBackup::pictureDigest(cell.toByteArray()) != printed.digest)
                return false;
        } else if (cell.toString().left(PrintedSinceBackup::kTextLimit) != printed.text) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QList<qint64>> PrintedSinceBackup::markAgain(SQLiteWrapper &database, const QString &table,
                                                           const QString &markColumn) const
{
    QStringList tableColumns;
    const bool listed = database.SelectRows(QStringLiteral("SELECT name FROM pragma_table_info(?);"), {table},
                                            [&](const QVariantList &row) { tableColumns.append(row.value(0).toString()); });
    if (!listed || !tableColumns.contains(markColumn))
        return std::nullopt;
    QList<qint64> marked;
    for (const auto &[index, entry] : m_printed) {
        const Values &values = entry.values;
        QStringList columns{QStringLiteral("INDEX_")};
        for (const Value &value : values)
            columns.append(value.column);
        // A column the restored table lacks holds nothing that was printed.
        if (!std::ranges::all_of(columns, [&](const QString &column) { return tableColumns.contains(column); }))
            continue;
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE INDEX_ = ?;")
                                .arg(SqlText::quoteIdentifiers(columns), SqlText::quoteIdentifier(table));
        bool same = false;
        const bool read = database.SelectRows(sql, {index}, [&](const QVariantList &row) {
            same = holds(row.mid(1), values);
        });
        if (!read)
            return std::nullopt;
        if (!same)
            continue;
        if (!database.EditTextForIdx(markColumn, index, QStringLiteral("*")))
            return std::nullopt;
        marked.append(index);
    }
    return marked;
}
