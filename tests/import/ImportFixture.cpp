/*
 * Installs the recording prompt for the length of a test, builds the card table and reads it back.
 * Tests write through the SQLiteWrapper that openCardTable() sets up, then compare what column()
 * finds through a second, read-only connection, which sees committed rows but not those of an open
 * transaction.
 */
#include "ImportFixture.h"

#include <sqlite3.h>

void ImportTest::SetUp()
{
    m_scoped = new Prompts::ScopedService(&m_prompt);
}

void ImportTest::TearDown()
{
    delete m_scoped;
}

void ImportTest::openCardTable(SQLiteWrapper &db)
{
    ASSERT_TRUE(db.Open(dbPath(), QString()));
    ASSERT_TRUE(db.CreateTable(QStringLiteral("T"),
                               SQLiteWrapper::cardTableFixedColumns()
                                   + QList<ColumnDefinition>{{QStringLiteral("Name"), QStringLiteral("TEXT")},
                                                             {QStringLiteral("Photo"), QStringLiteral("BLOB")}}));
}

// Reads through a connection of its own, as another process would.
QStringList ImportTest::column(const QString &sql) const
{
    QStringList values;
    sqlite3 *db = nullptr;
    // SQLite usually hands out a handle even when opening fails, so this path closes it too. The
    // marker text makes a comparison with expected rows fail visibly.
    if (sqlite3_open_v2(dbPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("<cannot open>")};
    }
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    } else {
        values.append(QStringLiteral("<error %1>").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}
