#pragma once

// The fair peer of the imports' writes, sharing no code with the program: rows inserted
// through one prepared statement of SQLite's C interface in transactions of 100 rows, on
// a connection with the card database's settings (rollback journal, SQLite's default
// syncing, its cache and temporary-store settings), so every batch is synced as the
// program's are. Plain C++ strings: no part of the program's text handling.

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

class RawBatches
{
public:
    static constexpr int kBatchRows = 100;

    // The table exists; the first column is the record number.
    RawBatches(const std::string &path, const std::string &table, const std::vector<std::string> &columns)
    {
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr);
        for (const char *pragma : {"PRAGMA journal_mode = DELETE", "PRAGMA temp_store = memory",
                                   "PRAGMA cache_size = 10000", "PRAGMA locking_mode = NORMAL"})
            sqlite3_exec(m_db, pragma, nullptr, nullptr, nullptr);
        std::string names;
        std::string marks;
        for (const std::string &column : columns) {
            names += (names.empty() ? "\"" : ", \"") + column + '"';
            marks += marks.empty() ? "?" : ", ?";
        }
        const std::string sql = "INSERT INTO \"" + table + "\" (" + names + ") VALUES (" + marks + ");";
        m_ok = sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &m_statement, nullptr) == SQLITE_OK;
    }
    ~RawBatches()
    {
        finish();
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }

    // The record number, then the other columns' values in their order.
    void insert(long long index, const std::vector<std::string> &values)
    {
        if (m_inBatch == 0)
            m_ok = sqlite3_exec(m_db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr) == SQLITE_OK && m_ok;
        sqlite3_bind_int64(m_statement, 1, index);
        for (size_t c = 0; c < values.size(); ++c)
            sqlite3_bind_text(m_statement, int(c) + 2, values[c].data(), int(values[c].size()), SQLITE_TRANSIENT);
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
    int commits() const { return m_commits; }

    // A fresh database file with one card table: INDEX_, PRTMARK, PRTINFO and the fields.
    static bool makeCardTable(const std::string &path, const std::string &table, const std::vector<std::string> &fields)
    {
        std::remove(path.c_str());
        std::remove((path + "-journal").c_str());
        sqlite3 *db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
            sqlite3_close(db);
            return false;
        }
        std::string sql = "CREATE TABLE \"" + table + "\" (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT";
        for (const std::string &field : fields)
            sql += ", \"" + field + "\" TEXT";
        sql += ");";
        const bool made = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return made;
    }

private:
    void commit()
    {
        m_ok = sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK && m_ok;
        ++m_commits;
        m_inBatch = 0;
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    int m_inBatch = 0;
    int m_commits = 0;
    bool m_ok = false;
};
