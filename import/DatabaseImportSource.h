#pragma once

// The source of a database import: another SQLite database, opened read-only on the
// database manager's second connection, and the table loaded from it. Its rows are kept
// as text (picture cells as empty text: their bytes are read from the file only when a
// run copies them). Table and column names are quoted wherever they enter SQL.

#include "foundation/Result.h"
#include "foundation/sqlite/RecordColumn.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SQLiteWrapper;

class DatabaseImportSource
{
public:
    explicit DatabaseImportSource(SQLiteWrapper &connection) : m_connection(connection) {}

    // Opens the file read-only and reads its user tables; a file that is no readable
    // database fails (nothing is created or written).
    Status open(const QString &path);
    void close();
    const QString &path() const { return m_path; }
    const QStringList &tables() const { return m_tables; }

    // Makes the table current and reads its columns and rows.
    Status loadTable(const QString &table);
    const QString &table() const { return m_table; }
    const QList<RecordColumn> &columns() const { return m_columns; }
    int rowCount() const { return m_rows; }
    static bool isPictureColumn(const RecordColumn &column);
    // What the source grid shows in a cell: "Image" for a picture column, else the value.
    QString gridText(int row, int column) const;
    // The row's INDEX_ value, any 64-bit key; nothing when the table has no INDEX_ or the
    // row is not there.
    std::optional<qint64> sourceRowIndex(int row) const;
    // The value of a column by name; empty when either is not there.
    QString value(const QString &column, int row) const;

    SQLiteWrapper &connection() { return m_connection; }

private:
    SQLiteWrapper &m_connection;
    QString m_path;
    QStringList m_tables;
    QString m_table;
    QList<RecordColumn> m_columns;
    int m_rows = 0;
};
