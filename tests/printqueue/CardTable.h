#pragma once

// A project's card table for print tests: records INDEX_ 1001.. named "Card 1", ...,
// read back on a connection of its own.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

class CardTable
{
public:
    // extraColumns: further text columns, each empty in every record.
    CardTable(const QString &path, int records, const QByteArray &extraColumns = {}) : m_path(path)
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        QByteArray create = "CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, NAME TEXT";
        for (const QByteArray &column : extraColumns.split(','))
            create += column.isEmpty() ? QByteArray() : ", " + column + " TEXT";
        EXPECT_EQ(sqlite3_exec(db, create.append(')').constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        for (int i = 1; i <= records; ++i) {
            const QByteArray sql = "INSERT INTO Card_tbl (INDEX_, PRTMARK, NAME) VALUES (" +
                                   QByteArray::number(1000 + i) + ", '', 'Card " + QByteArray::number(i) + "')";
            EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(db);
    }
    // PRTMARK of each record in INDEX_ order, read on a connection of its own.
    QStringList marks() const { return column("SELECT PRTMARK FROM Card_tbl ORDER BY INDEX_"); }
    QString integrity() const { return column("PRAGMA integrity_check").value(0); }
    // The first column of a query's rows.
    QStringList column(const char *sql) const
    {
        QStringList values;
        sqlite3 *db = nullptr;
        // Writable: a commit a killed process left half done is rolled back first, as the
        // program's next open does; a read-only connection could not read past it.
        if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return {QStringLiteral("cannot open")};
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return values;
    }

private:
    QString m_path;
};
