/*
 * Builds a SQLite file under a temporary name from rows that were already read.
 * TextDbWriter::write() opens it and runs writeTable() for both tables in one transaction; the
 * helpers return an error text, empty on success, and the first error skips the writing steps
 * after it. Owning pointers release the handles on each way out.
 */
#include "TextDbWriter.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

struct DbCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
// Statements must go before their connection, since sqlite3_close() refuses while one is open;
// writeTable() keeps its statement local for that.
struct StatementFinalizer
{
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Serves both CREATE TABLE and INSERT, so the columns stand in the same order in both: the key,
// then the languages in the order of Codes.
std::string columnList(const TextLanguages::Table &table, bool withTypes, bool integerKey)
{
    std::string list(table.keyColumn);
    if (withTypes)
        list += integerKey ? " INTEGER PRIMARY KEY" : " TEXT PRIMARY KEY";
    for (std::string_view code : TextLanguages::Codes) {
        list.append(", ").append(table.columnPrefix).append(code);
        if (withTypes)
            list += " TEXT";
    }
    return list;
}

std::string exec(sqlite3 *db, const std::string &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    std::string error = sql + ": " + (message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return error;
}

std::string writeTable(sqlite3 *db, const TextLanguages::Table &table, bool integerKey,
                       const std::vector<TextSourceRow> &rows)
{
    std::string error = exec(db, "CREATE TABLE " + std::string(table.name) + "("
                                     + columnList(table, true, integerKey) + ");");
    if (!error.empty())
        return error;
    std::string insert = "INSERT INTO " + std::string(table.name) + "(" + columnList(table, false, false)
        + ") VALUES (?";
    for (int i = 0; i < TextLanguages::Count; ++i)
        insert += ", ?";
    insert += ");";
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        return insert + ": " + sqlite3_errmsg(db);
    Statement stmt(raw);
    for (const TextSourceRow &row : rows) {
        sqlite3_reset(stmt.get());
        // TextSource accepts only decimal ids for UI texts; std::stoll would throw on a key
        // without a leading number.
        if (integerKey)
            sqlite3_bind_int64(stmt.get(), 1, std::stoll(row.key));
        else
            sqlite3_bind_text(stmt.get(), 1, row.key.c_str(), int(row.key.size()), SQLITE_STATIC);
        // Parameter 1 is the key, so language 0 goes to parameter 2. SQLITE_STATIC makes no copy,
        // which works because the rows outlive the statement.
        for (int i = 0; i < TextLanguages::Count; ++i)
            sqlite3_bind_text(stmt.get(), i + 2, row.texts[i].c_str(), int(row.texts[i].size()), SQLITE_STATIC);
        if (sqlite3_step(stmt.get()) != SQLITE_DONE)
            return row.file + ":" + std::to_string(row.line) + ": " + sqlite3_errmsg(db);
    }
    return {};
}

} // namespace

std::string TextDbWriter::write(const TextSource &source, const std::string &path)
{
    const std::string partial = path + ".partial";
    // A leftover file could already hold the tables and make CREATE TABLE fail.
    std::remove(partial.c_str());
    std::string error;
    {
        sqlite3 *raw = nullptr;
        const int rc = sqlite3_open_v2(partial.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Owned before the result is checked, because SQLite can hand out a handle even when
        // opening fails.
        Db db(raw);
        if (rc != SQLITE_OK)
            return partial + ": " + (raw ? sqlite3_errmsg(raw) : "cannot open");
        error = exec(db.get(), "BEGIN;");
        if (error.empty())
            error = writeTable(db.get(), TextLanguages::MessageTable, false, source.messages());
        if (error.empty())
            error = writeTable(db.get(), TextLanguages::UiTextTable, true, source.uiTexts());
        if (error.empty())
            error = exec(db.get(), "COMMIT;");
    }
    // The block above has closed the database by now, so nothing still holds the file when it is
    // renamed.
    if (error.empty() && std::rename(partial.c_str(), path.c_str()) != 0)
        error = "cannot replace " + path;
    if (!error.empty())
        std::remove(partial.c_str());
    return error;
}
