/*
 * Reads one table of another SQLite database into memory as text, column by column, and answers
 * lookups from that copy. open comes first and lists the tables; loadTable accepts only a name
 * from that list and replaces whatever was loaded before. Row numbers here start at 0 for the
 * first data row.
 */
#include "DatabaseImportSource.h"

#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"

#include <QByteArray>
#include <QVariant>

namespace {

const QString kIndexColumn = QStringLiteral("INDEX_");

} // namespace

// On failure the path stays empty, which makes a later loadTable refuse.
Status DatabaseImportSource::open(const QString &path)
{
    close();
    if (!m_connection.OpenReadOnly(path, QString()))
        return Status::failure(QStringLiteral("the file could not be opened"));
    QString error;
    QStringList tables;
    // In LIKE a bare underscore matches any single character, so it is escaped: "sqlite_sequence"
    // is left out while a table named "sqlites" is kept.
    const bool read = m_connection.SelectRows(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\';"),
        {}, [&tables](const QVariantList &row) { tables.append(row.value(0).toString()); }, &error);
    // SQLite can open a file that is no database and report it only at the first read, so such a
    // file is turned down here.
    if (!read) {
        m_connection.Close();
        return Status::failure(error);
    }
    m_path = path;
    m_tables = tables;
    return Status::success();
}

void DatabaseImportSource::close()
{
    m_connection.Close();
    m_path.clear();
    m_tables.clear();
    m_table.clear();
    m_columns.clear();
    m_rows = 0;
}

// The old table is dropped before any check, so a failed load leaves no table rather than the
// previous one.
Status DatabaseImportSource::loadTable(const QString &table)
{
    m_table.clear();
    m_columns.clear();
    m_rows = 0;
    if (m_path.isEmpty() || !m_tables.contains(table))
        return Status::failure(QStringLiteral("no such table"));
    // The connection's current table is what its picture reads name.
    if (!m_connection.OpenReadOnly(m_path, table) || !m_connection.GetTableInfo())
        return Status::failure(QStringLiteral("the table's columns could not be read"));
    QList<RecordColumn> columns;
    for (const RecordColumn &column : m_connection.columnList())
        columns.append(RecordColumn::make(column.name, column.declaredType));
    // The names are selected in the order of columns, which is why cell c of a result row belongs
    // to columns[c].
    QStringList names;
    for (const RecordColumn &column : std::as_const(columns))
        names.append(column.name);
    if (names.isEmpty())
        return Status::failure(QStringLiteral("the table has no columns"));
    QString error;
    int rows = 0;
    const bool read = m_connection.SelectRows(
        QStringLiteral("SELECT %1 FROM %2;").arg(SqlText::quoteIdentifiers(names), SqlText::quoteIdentifier(table)),
        {},
        [&](const QVariantList &row) {
            // Every row adds one text to each column, NULL as empty text, so the same index means
            // the same row in all of them. Bytes are recognised by the value's own type, not the
            // declared one.
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const QVariant value = row.value(c);
                // Picture bytes stay in the file until a run copies them.
                columns[c].values.append(value.typeId() == QMetaType::QByteArray ? QString() : value.toString());
            }
            ++rows;
        },
        &error);
    if (!read)
        return Status::failure(error);
    // Filled only after the whole read succeeded, so a read that breaks off midway never shows
    // partial rows.
    m_table = table;
    m_columns = std::move(columns);
    m_rows = rows;
    return Status::success();
}

// A substring test without regard to case: "blob" and "LONGBLOB" both count.
bool DatabaseImportSource::isPictureColumn(const RecordColumn &column)
{
    return column.declaredType.contains(QLatin1String("BLOB"), Qt::CaseInsensitive);
}

QString DatabaseImportSource::gridText(int row, int column) const
{
    if (column < 0 || column >= m_columns.size() || row < 0 || row >= m_rows)
        return QString();
    const RecordColumn &c = m_columns[column];
    return isPictureColumn(c) ? QStringLiteral("Image") : c.values.value(row);
}

std::optional<qint64> DatabaseImportSource::sourceRowIndex(int row) const
{
    if (row < 0)
        return std::nullopt;
    for (const RecordColumn &column : m_columns) {
        if (column.name != kIndexColumn)
            continue;
        if (row >= column.values.size())
            return std::nullopt;
        // Text that is no whole number, such as the empty text of a NULL, gives nothing instead of
        // passing for key 0.
        bool ok = false;
        const qint64 index = column.values[row].toLongLong(&ok);
        return ok ? std::optional<qint64>(index) : std::nullopt;
    }
    return std::nullopt;
}

// A picture cell also reads as empty here, because its bytes were never loaded.
QString DatabaseImportSource::value(const QString &column, int row) const
{
    for (const RecordColumn &c : m_columns) {
        if (c.name == column)
            return c.values.value(row);
    }
    return QString();
}
