#pragma once

// The fair peer of the imports' writes: the same rows inserted through one raw prepared
// statement, in transactions of 100 rows, on a connection with the card database's
// settings (rollback journal, SQLite's default syncing), so every batch is synced as the
// program's are.

#include <QString>
#include <QStringList>

#include <sqlite3.h>

class RawBatches
{
public:
    static constexpr int kBatchRows = 100;

    // The table exists; its INDEX_ column comes first in the list of columns.
    RawBatches(const QString &path, const QString &table, const QStringList &columns)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        for (const char *pragma : {"PRAGMA journal_mode = DELETE", "PRAGMA temp_store = memory",
                                   "PRAGMA cache_size = 10000", "PRAGMA locking_mode = NORMAL"})
            sqlite3_exec(m_db, pragma, nullptr, nullptr, nullptr);
        QString marks;
        QString names;
        for (const QString &column : columns) {
            names += (names.isEmpty() ? QString() : QStringLiteral(", ")) + u'"' + column + u'"';
            marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        }
        const QString sql = QStringLiteral("INSERT OR REPLACE INTO \"%1\" (%2) VALUES (%3);").arg(table, names, marks);
        m_ok = sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * 2), &m_statement, nullptr) == SQLITE_OK;
    }
    ~RawBatches()
    {
        finish();
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }

    // The row's values in the order of the columns; the first is the record number.
    void insert(const QStringList &values)
    {
        if (m_inBatch == 0)
            sqlite3_exec(m_db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(m_statement, 1, values.value(0).toLongLong());
        for (int c = 1; c < values.size(); ++c) {
            const QString &value = values.at(c);
            sqlite3_bind_text16(m_statement, c + 1, value.isNull() ? u"" : reinterpret_cast<const char16_t *>(value.utf16()),
                                int(value.size() * 2), SQLITE_TRANSIENT);
        }
        m_ok = sqlite3_step(m_statement) == SQLITE_DONE && m_ok;
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        if (++m_inBatch == kBatchRows)
            commit();
    }
    void finish()
    {
        if (m_inBatch > 0)
            commit();
    }
    bool ok() const { return m_ok; }

private:
    void commit()
    {
        m_ok = sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK && m_ok;
        m_inBatch = 0;
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    int m_inBatch = 0;
    bool m_ok = false;
};
