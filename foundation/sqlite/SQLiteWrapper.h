#pragma once

// One SQLite connection with the program's statement operations, transactions, busy
// retry and error policy; the current table's columns, the record buffer and the index
// list; record insertion and BLOB cells.
//
// SQL safety: values always travel as bound parameters, table and column names go
// through SqlText::quoteIdentifier, and every prepare takes exactly one statement (text
// after it is refused). Every statement operation holds the process-wide DB mutex
// (DbLock) from prepare to finalize; message boxes and the rebuild of a corrupted card
// database run after the mutex is released. A writer that must not hold the others up
// while its commit waits for the disk (the printed marks) writes through a connection
// of its own (writeOnOwnConnection); the program's writes take turns (WriterTurn), so
// they never meet inside SQLite. The record buffer, column list and index
// list have a lock of their own and are handed out as copies, so the GUI thread and the
// paged record loader never see a list half refilled.

#include "RecordColumn.h"
#include "SqlText.h"
#include "WriterTurn.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class CellPicture;

// One result row of a SELECT, its cells read only when asked for: a caller that keeps
// a few cells of many rows makes no value of the others. Valid during the row callback.
class SqlRowCells
{
public:
    explicit SqlRowCells(sqlite3_stmt *statement) : m_statement(statement) {}
    int count() const;
    bool isNull(int column) const;
    qint64 toInt64(int column) const;
    // The cell as SelectTextRows gives it (a number as its digits, a BLOB as UTF-8, NULL
    // as an empty text).
    QString text(int column) const;

private:
    sqlite3_stmt *m_statement;
};

class SQLiteWrapper
{
public:
    // Which of the database manager's connections this is; only the card database is
    // ever rebuilt when SQLite reports it corrupt.
    enum class Role { CardDatabase, TextDatabase, SecondDatabase, Other };

    // A result row: column names and values, NULL given as an empty text.
    using RowCallback = std::function<void(const QStringList &names, const QStringList &values)>;

    // Images above this size are never read into memory.
    static constexpr qint64 kBlobSizeLimit = 31457280;
    // One record's cell: its length, and its value only when within the limit (bound
    // first, then the record's INDEX_), so an oversized picture is never read.
    static QString LimitedCellQuery(const QString &column, const QString &table);

    explicit SQLiteWrapper(Role role = Role::Other);
    ~SQLiteWrapper();
    SQLiteWrapper(const SQLiteWrapper &) = delete;
    SQLiteWrapper &operator=(const SQLiteWrapper &) = delete;

    Role role() const { return m_role; }
    bool isOpen() const { return m_open; }
    QString tableName() const;
    // The connection, for code that must talk to SQLite directly (benchmarks, tests).
    sqlite3 *handle() const { return m_db; }

    // --- connection, transactions, statements ---
    bool Open(const QString &path, const QString &tableName);
    // Opens an existing file that is only read: SQLite's read-only flag, no file made.
    bool OpenReadOnly(const QString &path, const QString &tableName);
    bool Close();
    bool InitLang();

    bool BeginTransaction();
    bool CommitTransaction();
    bool RollBack();
    // A transaction is open (a failed step inside one has already rolled it back).
    bool inTransaction() const;

    bool PrepareQuery(const QString &sql, const SqlValues &values = {});
    bool PrepareQueryGetInt(const QString &sql, int &out, const SqlValues &values = {});
    // The same read in 64 bits: what reads a card key (INDEX_) reads it whole.
    bool PrepareQueryGetInt(const QString &sql, qint64 &out, const SqlValues &values = {});
    bool PrepareQueryGeString(const QString &sql, QString &out, const SqlValues &values = {});
    bool PrepareQueryGetStrArray_1(const QString &sql, QStringList &out, const SqlValues &values = {});
    bool PrepareQueryGetStrArray_2(const QString &sql, QStringList &out, const SqlValues &values = {});
    bool PrepareQueryGetIntArray(const QString &sql, QList<qint64> &out, const SqlValues &values = {});
    // Runs one statement and hands every result row to the callback, under the DB mutex.
    bool ExcuseQuery(const QString &sql, const RowCallback &callback, const SqlValues &values = {});

    // Quiet reads for work off the GUI thread: no box and no log line; a failure comes
    // back as its message for the caller to hand to the GUI thread. Column 0 of every
    // row as a 64-bit integer:
    bool SelectInt64Column(const QString &sql, const SqlValues &values, std::vector<qint64> &out,
                           QString *error = nullptr);
    // Every row's columns as values (integer, real, text, QByteArray for a BLOB, null).
    bool SelectRows(const QString &sql, const SqlValues &values, const std::function<void(const QVariantList &)> &row,
                    QString *error = nullptr);
    // Every row's columns as the texts SelectRows' values give (a number as its digits, a
    // BLOB as UTF-8, null as an empty text), without making a value of each cell.
    bool SelectTextRows(const QString &sql, const SqlValues &values, const std::function<void(const QStringList &)> &row,
                        QString *error = nullptr);
    // Every row's cells, each read only when the callback asks for it.
    bool SelectCells(const QString &sql, const SqlValues &values, const std::function<void(const SqlRowCells &)> &row,
                     QString *error = nullptr);

    // Steps once and applies the error policy; returns SQLite's result code.
    int CheckStep(sqlite3_stmt *statement);

    // SQLite's quick check of the database file at path, on a read-only connection of
    // its own: no box, no log line, safe on any thread. Sound only when it answered "ok";
    // what it answered otherwise (its first finding, or the error that stopped it).
    struct FileCheck
    {
        bool sound = false;
        QString answer;
    };
    static FileCheck QuickCheck(const QString &path);
    // Reads every row of the table once, as a look at each of its pages: true when all
    // were read. A page SQLite finds corrupt is met as by any statement (M0119 and, on the
    // card database, its rebuild once the read is over); `corrupt` tells it.
    bool ReadThrough(const QString &table, bool *corrupt);

    // --- tables, columns, records ---
    // The three fixed columns of a card table.
    static QList<ColumnDefinition> cardTableFixedColumns();

    bool GetTableInfo();
    bool InitRecordBuffer();
    bool ClearRecordBuffer();
    bool CreateTable(const QString &name, const QList<ColumnDefinition> &columns);
    bool AddColumn(const QString &name, const QString &type);
    bool DropColumn(const QString &name);
    bool RenameTable(const QString &oldName, const QString &newName);
    bool GetTableName(QString &out);
    // UPDATE of the current table; an empty condition updates every row.
    bool UpdateRecord(const QList<ColumnValue> &assignments, const SqlCondition &condition);
    bool DeleteRecord(const SqlCondition &condition);
    int GetRecordCount();
    // Whether the current table holds a record: the first one found answers, no count.
    bool HasRecords();
    std::optional<QList<qint64>> GetIndexArray();
    QList<qint64> SelectIntColumn(const QString &sql, const SqlValues &values = {});
    bool DataSelect();
    // Loads one text table (MsgString or ResourceString) in one language column into the
    // row handler: (id, text) rows.
    bool LoadStringTable(const QString &tableName, int languageIndex, const RowCallback &rowHandler);

    // Row handlers that fill this wrapper's lists.
    void appendRecordRow(const QStringList &names, const QStringList &values);
    RowCallback recordRowHandler();

    // Copies of the lists, consistent with one another at the moment of the call.
    QList<RecordColumn> recordBuffer() const;
    QList<RecordColumn> columnList() const;
    QStringList indexList() const;
    // Changes the record buffer under its lock (callers fill values to insert). The
    // function must not call back into the wrapper.
    void editRecordBuffer(const std::function<void(QList<RecordColumn> &)> &edit);
    // A record to insert put in the buffer whole (what the buffer held is let go as
    // ClearRecordBuffer lets it go), and taken out again after InsertRecord: the buffer
    // is left empty as ClearRecordBuffer leaves it, and the caller refills the columns
    // it gets back for its next row instead of building new ones.
    void setRecordBuffer(QList<RecordColumn> &&columns);
    QList<RecordColumn> takeRecordBuffer();

    // --- record insertion and BLOB cells ---
    bool InsertRecord(quint64 traceId = 0);
    static bool BindBlobFile(sqlite3_stmt *statement, int bindIndex, const QString &path, quint64 traceId);
    // A card key (INDEX_) is any 64-bit integer a card table holds.
    bool EditDataForIdx(const QString &column, int kind, qint64 index, const QString &value);
    bool EditTextForIdx(const QString &column, qint64 index, const QString &text);
    // Each (INDEX_, text) written to the column in order, for work off the GUI thread:
    // one transaction of its own, begun once no other is open (a minute at most), busy
    // waits as a step's, no box and no log line. On failure nothing of it is kept and
    // error says why. Never called inside a transaction of the caller's.
    bool WriteTextsQuietly(const QString &column, const QList<std::pair<qint64, QString>> &texts,
                           QString *error = nullptr);
    // Runs the write on a connection of its own to this one's database file and table,
    // opened on first use (the same rollback journal): its statements hold a mutex of
    // their own, so its commit, however long the disk keeps it, holds up no statement
    // of this connection. A statement of this connection that meets its lock waits for
    // the write to end, the GUI thread serving its events meanwhile (a read of rows lets
    // go of the statement lock for that wait). The write holds the writer's turn: it
    // waits for the program's other writes, and for a close to end in a reopen. Closing
    // this connection closes that one, once a write in flight has ended. False, with
    // error set, when this connection is closed or the other cannot be opened.
    bool writeOnOwnConnection(const std::function<bool(SQLiteWrapper &own)> &write, QString *error = nullptr);
    // Runs read with a read-only connection of its own to this connection's database: its
    // statements hold a lock of their own and SQLite's small default cache, so a long run
    // of reads neither waits for this connection's statements nor grows its cache. False
    // (read not run) when this connection is closed or the other cannot be opened.
    bool readOnOwnConnection(const std::function<void(SQLiteWrapper &own)> &read);
    // The turn of the program's writes to this database file, shared with the
    // connection of writeOnOwnConnection (which takes it itself, as do Close and
    // WriteTextsQuietly). A writer of this connection takes it before its transaction.
    WriterTurn &writerTurn() const { return *m_writerTurn; }
    // Called on the writing thread after a quiet write's changes, before its commit
    // (tests hold a write there); an empty hook removes it.
    static void setBeforeQuietCommitHook(std::function<void()> hook);
    bool EditBlobForIdx(const QString &column, qint64 index);
    bool LoadBlobData(CellPicture &cell, const QString &column, qint64 index);
    // Writes the record's picture to the file; sha256, when given, gets the SHA-256 of
    // the bytes written, taken from them as they go out (no second read of the file).
    // A caller writing many pictures gives a buffer of its own: a picture stored as
    // bytes is read into it straight from the database's pages, and its storage serves
    // the next picture.
    bool SaveBlobDataInTable(const QString &filePath, const QString &column, qint64 index, qint64 *byteCount = nullptr,
                             QByteArray *sha256 = nullptr, QByteArray *buffer = nullptr);

private:
    bool openWithFlags(const QString &path, const QString &tableName, int flags);
    // The record's cell, when it holds 1 byte to kBlobSizeLimit bytes stored as bytes,
    // read into buffer; false (buffer's contents undefined) for anything else, which the
    // cell's plain query then tells. The caller holds the statement lock.
    bool readStoredBytes(const QString &column, qint64 index, QByteArray &buffer);
    // Prepares one statement with its values (an empty text gives no statement and
    // true); on failure logs "DB <operation> Fail..." and defers the "M0123" box,
    // unless quiet.
    bool prepareStatement(QStringView operation, const QString &sql, const SqlValues &values,
                          sqlite3_stmt **out, bool quiet = false);
    // Without values (nullptr) the statement is returned unbound for the caller to bind.
    int prepareChecked(const QString &sql, const SqlValues *values, sqlite3_stmt **out, QString &error);
    bool runTransactionSql(QStringView operation, const char *sql, bool writes = false);
    // The main database file was deleted or renamed since it was opened.
    bool databaseFileHasMoved() const;
    bool SelectRowsStepped(const QString &sql, const SqlValues &values, QString *error,
                           const std::function<void(sqlite3_stmt *)> &onRow);
    // The bulk-write settings, made once per connection; the results of that first run.
    const int *bulkWritePragmas();
    // A statement of the per-row writes, kept prepared for the life of the connection and
    // handed out reset with its bindings cleared. nullptr with the result and error when
    // it cannot be prepared. Under the DB mutex.
    sqlite3_stmt *cachedStatement(const QString &sql, int &result, QString &error);
    // Done with a cached statement: reset, bindings cleared, kept.
    static void releaseCached(sqlite3_stmt *statement);
    // Finalizes every kept statement (before the connection closes, and when a statement
    // changed the schema: a statement naming columns must be prepared against the new ones).
    void finalizeCachedStatements();
    void noteSchemaChange(const QString &sql);
    // The kept "UPDATE one cell" statement with its INDEX_ bound; the new value is
    // parameter 1. nullptr after the failure was reported.
    sqlite3_stmt *cellUpdate(QStringView operation, const QString &column, qint64 index);
    void reportFailure(QStringView operation, int code, const QString &message);
    // Whether CheckStep told the operator of this failed result itself.
    static bool stepFailureTold(int result);
    // One statement of a change to the tables: like PrepareQuery, and a failed step that
    // CheckStep leaves untold (a read-only or full database) is told too: a change of
    // the columns that did not happen must never pass in silence.
    bool changeSchema(QStringView operation, const QString &sql);
    QString errorMessage() const;
    void rollBackAfterFailedStep(sqlite3_stmt *statement);
    std::optional<QList<RecordColumn>> readColumnList();
    void replaceRecordBuffer(QList<RecordColumn> buffer);
    // Deletes the automatic temporary image files that the image columns' values name.
    static void releaseImageTemps(const QList<RecordColumn> &columns);
    QString recordCallbackTag() const;
    // The call again while it meets the lock of this database's own writing connection
    // and that write can end without this one: not inside a transaction of this
    // connection, nor while another of its statements holds the file.
    int waitingOutOwnWrite(sqlite3_stmt *statement, const std::function<int()> &call);
    // Whether a busy result comes from a write on the own connection that can end
    // without this connection (see waitingOutOwnWrite).
    bool ownWriteMayEnd(sqlite3_stmt *statement) const;
    // Runs the operation (which takes the statement lock itself) again, once the write on
    // the own connection has ended, when its first step met that write's lock and let go
    // of the statement lock instead of waiting under it: a thread never waits out that
    // commit holding the lock another thread (the window) needs, nor the window with a
    // box open meanwhile. Only where the operation holds no other statement lock.
    bool retriedAfterOwnWrite(const std::function<bool()> &operation);
    // Inside such an operation, at a first step that met the own write's lock with the
    // thread holding depth statement locks: whether it lets go (the caller finishes its
    // statement and returns).
    bool letsGoForOwnWrite(sqlite3_stmt *statement, int depth);
    // Called with no statement lock held: waits until a write on the own connection has
    // ended, the GUI thread serving its events meanwhile.
    void awaitOwnWriteUnlocked();
    void closeOwnConnection();

    Role m_role;
    // The mutex this connection's statements hold: the process-wide one, or its own for
    // a connection of a writer's own.
    std::recursive_mutex *m_statementMutex;
    std::shared_ptr<WriterTurn> m_writerTurn = std::make_shared<WriterTurn>();
    QString m_path; // the open database file; empty when closed (under m_listsMutex)
    sqlite3 *m_db = nullptr;
    bool m_open = false;
    QString m_tableName;
    QHash<QString, sqlite3_stmt *> m_cachedStatements;
    // The statement text and bind kinds InsertRecord made for its last table and columns:
    // the imports and Add Card call it once a row with the same columns.
    struct InsertPlan {
        QString table;
        QList<RecordColumn> columns; // names and declared types; no values
        QString sql;
        QList<quint8> kinds;
        sqlite3_stmt *statement = nullptr; // one of the kept statements, or none yet
        // The UTF-8 of each text column's value, bound without a copy until the row's
        // bindings are cleared.
        std::vector<QByteArray> textBuffers;
    };
    InsertPlan m_insertPlan;
    bool m_bulkPragmasRun = false;
    int m_bulkPragmaResults[5] = {};

    mutable std::mutex m_listsMutex; // record buffer, column list, index list, table name
    QList<RecordColumn> m_recordBuffer;
    QList<RecordColumn> m_columnList;
    QStringList m_indexList;

    // The connection of writeOnOwnConnection; m_ownMutex is held through a write on it
    // and through its open and close.
    std::mutex m_ownMutex;
    std::recursive_mutex m_ownStatementMutex;
    std::unique_ptr<SQLiteWrapper> m_own;
    std::atomic<bool> m_ownWriting{false};
    std::mutex m_ownEndMutex;
    std::condition_variable m_ownWriteEnded;
};
