// SQLiteWrapper: the connection, the language collations, transactions, the statement
// operations and the error policy of a failed step.

#include "SQLiteWrapper.h"

#include "DatabaseManagerHooks.h"
#include "DbLock.h"
#include "LangCollation.h"
#include "SqliteServices.h"
#include "SqliteSupport.h"
#include "SqlFailureCapture.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/StringUtils.h"
#include "platform/win/NoLinkFile.h"
#include <QFileInfo>

#include <QElapsedTimer>
#include <QLocale>
#include <QStringEncoder>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

// A database the program writes is never reached through a link in its own place (a
// project's card database named by the project): SQLite would write wherever it leads.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
constexpr int kBusyWaitMs = 1000;
// Short steps: a read the window makes while the mark writer's connection commits waits
// until that commit ends, not until the next tenth of a second.
constexpr int kBusySleepMs = 5;
// How long a write done off the GUI thread waits for another's transaction to end.
constexpr int kOthersWriteWaitMs = 60000;
const QString kMovedMessage = QStringLiteral("the database file was deleted or moved while open; nothing was stored");

// The call again while another connection's lock keeps it busy, for at most kBusyWaitMs.
int retriedWhileBusy(const std::function<int()> &call)
{
    QElapsedTimer timer;
    timer.start();
    int result = call();
    while ((result & 0xFF) == SQLITE_BUSY && timer.elapsed() < kBusyWaitMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kBusySleepMs));
        result = call();
    }
    return result;
}

// One rebuild at a time, whichever thread found the damage first.
std::atomic<bool> g_rebuildQueued{false};

void queueRebuildOfCardDatabase()
{
    if (g_rebuildQueued.exchange(true))
        return;
    DbLock::defer([] {
        DatabaseManagerHooks *hooks = DatabaseManager::hooks();
        const bool rebuilt = hooks && hooks->rebuildCorruptedDatabase();
        g_rebuildQueued.store(false);
        if (!hooks)
            Utils::WriteLog(u"SQLiteWrapper::CheckStep", u"NO DATABASE MANAGER, corrupted database not rebuilt");
        Prompts::show(rebuilt ? PromptKind::Info : PromptKind::Error,
                      rebuilt ? QStringLiteral("M0121") : QStringLiteral("M0027"),
                      rebuilt ? hooks->rebuiltLines() : QStringList());
    });
}

} // namespace

namespace SqliteSupport {

void deferBox(PromptKind kind, const QString &key)
{
    DbLock::defer([kind, key] { Prompts::show(kind, key); });
}

int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // A null data pointer would bind NULL; an empty BLOB stays an empty value.
        return sqlite3_bind_blob64(statement, index, bytes.isEmpty() ? "" : bytes.constData(),
                                   sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    default:
        return bindText(statement, index, value.toString());
    }
}

int bindText(sqlite3_stmt *statement, int index, const QString &text, QByteArray *keptBuffer)
{
    const QString bound = SqlText::hasUnpairedSurrogate(text) ? Utils::CopyWideString(text) : text;
    // SQLite takes a leading U+FEFF or U+FFFE of UTF-16 for a byte-order mark: such a
    // text keeps the UTF-16 way, so it is stored as it always was.
    if (!bound.isEmpty() && (bound.front() == QChar(0xFEFF) || bound.front() == QChar(0xFFFE)))
        return sqlite3_bind_text16(statement, index, bound.utf16(), int(bound.size() * 2), SQLITE_TRANSIENT);
    if (bound.isEmpty()) // a null QString too: an empty text, never NULL
        return sqlite3_bind_text(statement, index, "", 0, SQLITE_STATIC);
    // The databases hold UTF-8: text handed over as UTF-8 spares SQLite its own, slower
    // conversion of every value. An ordinary value goes through a buffer that is kept
    // (the caller's, bound without a copy, or the thread's); a huge one gets a buffer of
    // its own rather than keeping the memory after it.
    constexpr qsizetype kKeptBufferBytes = 64 * 1024;
    thread_local QByteArray threadBuffer;
    QByteArray own;
    const qsizetype need = bound.size() * 3;
    const bool keep = need <= kKeptBufferBytes;
    QByteArray &utf8 = !keep ? own : keptBuffer ? *keptBuffer : threadBuffer;
    if (utf8.size() < need)
        utf8.resize(need);
    QStringEncoder encoder(QStringConverter::Utf8);
    const char *end = encoder.appendToBuffer(utf8.data(), bound);
    return sqlite3_bind_text(statement, index, utf8.constData(), int(end - utf8.constData()),
                             keep && keptBuffer ? SQLITE_STATIC : SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_BLOB) {
        // As the exec interface hands a BLOB over: its bytes as UTF-8 up to the first zero.
        const char *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        return bytes ? QString::fromUtf8(bytes, qstrnlen(bytes, uint(size))) : QString();
    }
    const void *text = sqlite3_column_text16(statement, column);
    if (!text)
        return QString();
    return QString::fromUtf16(static_cast<const char16_t *>(text), sqlite3_column_bytes16(statement, column) / 2);
}

void finish(sqlite3_stmt *statement)
{
    if (statement) {
        sqlite3_reset(statement);
        sqlite3_finalize(statement);
    }
}

} // namespace SqliteSupport

using namespace SqliteSupport;

SQLiteWrapper::SQLiteWrapper(Role role) : m_role(role), m_statementMutex(&DbLock::mutex()) {}

SQLiteWrapper::~SQLiteWrapper()
{
    closeOwnConnection();
    if (m_open && m_db) {
        finalizeCachedStatements();
        sqlite3_close_v2(m_db);
    }
    ClearRecordBuffer();
}

QString SQLiteWrapper::tableName() const
{
    std::lock_guard lock(m_listsMutex);
    return m_tableName;
}

QString SQLiteWrapper::errorMessage() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("database not open");
}

bool SQLiteWrapper::inTransaction() const
{
    // A write of another thread's begins and ends its transaction under the mutex.
    DbLock lock(*m_statementMutex);
    return m_open && m_db && !sqlite3_get_autocommit(m_db);
}

void SQLiteWrapper::reportFailure(QStringView operation, int code, const QString &message)
{
    Utils::WriteLog(QStringLiteral("SQLiteWrapper::") + operation.toString(), u"DB %s Fail... error = %d :: %s",
                    operation, code, message);
    if (SqlFailureCapture::note(code, message))
        return;
    const bool locked = (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
    deferBox(PromptKind::Error, locked ? QStringLiteral("M0122") : QStringLiteral("M0123"));
}

bool SQLiteWrapper::Open(const QString &path, const QString &tableName)
{
    return openWithFlags(path, tableName, kOpenFlags);
}

bool SQLiteWrapper::OpenReadOnly(const QString &path, const QString &tableName)
{
    return openWithFlags(path, tableName, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX);
}

bool SQLiteWrapper::openWithFlags(const QString &path, const QString &tableName, int flags)
{
    if (path.isEmpty())
        return false;
    // SQLite takes the path up to its first zero: the file opened would not be the
    // one named.
    if (!SqlText::isWellFormed(path)) {
        Utils::WriteLog(u"SQLiteWrapper::Open", u"DB Open Fail... error = %d :: %s", SQLITE_CANTOPEN,
                        QStringLiteral("the path holds U+0000 or an unpaired surrogate"));
        return false;
    }
    // The handle changes here: no other thread may be inside a statement meanwhile.
    DbLock lock(*m_statementMutex);
    if (m_open && !Close())
        return false;

    const bool madeHere = (flags & SQLITE_OPEN_CREATE) && !QFileInfo::exists(path);
    sqlite3 *db = nullptr;
    const int result = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (result != SQLITE_OK) {
        Utils::WriteLog(u"SQLiteWrapper::Open", u"DB Open Fail... error = %d :: %s", result,
                        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"));
        sqlite3_close(db);
        return false;
    }
    // A quoted name must name something: without this, a "column" that does not exist
    // would silently read as a text literal.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // SQLite makes the file with its own bits; in a shared project folder the other
    // accounts write the records too (its journals take the database's bits).
    if (madeHere && QFileInfo::exists(path) && !NoLinkFile::shareAsFolder(path))
        Utils::WriteLog(u"SQLiteWrapper::Open", u"DB NOT SHARED AS ITS FOLDER :: %s", path);
    m_db = db;
    m_bulkPragmasRun = false;
    InitLang();
    m_open = true;
    std::lock_guard listsLock(m_listsMutex);
    m_tableName = tableName;
    m_path = path;
    return true;
}

bool SQLiteWrapper::Close()
{
    // No write of the program's is under way meanwhile; a close for a copy holds the
    // turn on until its reopen. The own connection goes first: nothing may write the
    // file while it is closed (a copy of it, a rebuild).
    const WriterTurn::Held turn(*m_writerTurn);
    closeOwnConnection();
    DbLock lock(*m_statementMutex);
    if (!m_db || !m_open)
        return true;
    finalizeCachedStatements();
    const int result = sqlite3_close(m_db);
    if (result != SQLITE_OK) {
        Utils::WriteLog(u"SQLiteWrapper::Close", u"DB Close Fail... error = %d :: %s", result, errorMessage());
        deferBox(PromptKind::Error, QStringLiteral("M0123"));
        return false;
    }
    m_db = nullptr;
    m_open = false;
    m_bulkPragmasRun = false;
    std::lock_guard listsLock(m_listsMutex);
    m_tableName.clear();
    m_path.clear();
    return true;
}

bool SQLiteWrapper::InitLang()
{
    DbLock lock(*m_statementMutex);
    if (m_db && SqliteServices::sortDetail() == QLatin1String("YES")) {
        for (const LangCollation &collation : kLangCollations)
            sqlite3_create_collation(m_db, collation.name, SQLITE_UTF8, const_cast<char *>(collation.locale),
                                     LangCollationCompare);
    }
    return true;
}

bool SQLiteWrapper::databaseFileHasMoved() const
{
    int moved = 0;
    return m_open && sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

bool SQLiteWrapper::runTransactionSql(QStringView operation, const char *sql, bool writes)
{
    DbLock lock(*m_statementMutex);
    const int result = m_open ? sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) : SQLITE_MISUSE;
    if (result != SQLITE_OK) {
        reportFailure(operation, result, errorMessage());
        return false;
    }
    if (writes && databaseFileHasMoved()) {
        reportFailure(operation, SQLITE_READONLY_DBMOVED, kMovedMessage);
        return false;
    }
    return true;
}

bool SQLiteWrapper::BeginTransaction()
{
    return runTransactionSql(u"BeginTransaction", "BEGIN TRANSACTION;");
}

bool SQLiteWrapper::CommitTransaction()
{
    return runTransactionSql(u"CommitTransaction", "COMMIT;", true);
}

bool SQLiteWrapper::RollBack()
{
    return runTransactionSql(u"RollBack", "ROLLBACK;");
}

int SQLiteWrapper::prepareChecked(const QString &sql, const SqlValues *values, sqlite3_stmt **out, QString &error)
{
    *out = nullptr;
    if (!m_open) {
        error = QStringLiteral("database not open");
        return SQLITE_MISUSE;
    }
    if (!SqlText::isWellFormed(sql)) {
        error = QStringLiteral("SQL text holding U+0000 or an unpaired surrogate is refused");
        return SQLITE_ERROR;
    }
    const char16_t *text = sql.isNull() ? u"" : reinterpret_cast<const char16_t *>(sql.utf16());
    const void *tail = nullptr;
    sqlite3_stmt *statement = nullptr;
    // Reading the schema waits for another connection's lock like a step does: the own
    // connection's commit waited out serving events, another's lock retried as before
    // (retried first, the window would sleep through that commit).
    const auto prepare = [&] { return sqlite3_prepare16_v2(m_db, text, int(sql.size() * 2), &statement, &tail); };
    int result = waitingOutOwnWrite(nullptr, prepare);
    if ((result & 0xFF) == SQLITE_BUSY)
        result = retriedWhileBusy(prepare);
    if (result != SQLITE_OK) {
        error = errorMessage();
        return result;
    }

    // One statement per prepare: anything after it but blanks, semicolons and comments
    // is refused rather than silently dropped.
    if (tail) {
        const char16_t *rest = static_cast<const char16_t *>(tail);
        const char16_t *end = text + sql.size();
        while (rest < end && (QChar::isSpace(*rest) || *rest == u';'))
            ++rest;
        if (rest < end) {
            sqlite3_stmt *extra = nullptr;
            const int extraResult = sqlite3_prepare16_v2(m_db, rest, int((end - rest) * 2), &extra, nullptr);
            const bool more = extraResult != SQLITE_OK || extra;
            sqlite3_finalize(extra);
            if (more) {
                sqlite3_finalize(statement);
                error = QStringLiteral("text after the statement is refused: %1").arg(QStringView(rest, end - rest).left(60));
                return SQLITE_ERROR;
            }
        }
    }

    if (!values) {
        *out = statement; // the caller binds
        return SQLITE_OK;
    }
    if (!statement) {
        if (!values->isEmpty()) {
            error = QStringLiteral("values given for an empty statement");
            return SQLITE_RANGE;
        }
        return SQLITE_OK;
    }
    const int parameters = sqlite3_bind_parameter_count(statement);
    if (parameters != values->size()) {
        sqlite3_finalize(statement);
        error = QStringLiteral("%1 values for %2 parameters").arg(values->size()).arg(parameters);
        return SQLITE_RANGE;
    }
    for (int i = 0; i < values->size(); ++i) {
        result = bindValue(statement, i + 1, values->at(i));
        if (result != SQLITE_OK) {
            error = errorMessage();
            sqlite3_finalize(statement);
            return result;
        }
    }
    *out = statement;
    return SQLITE_OK;
}

bool SQLiteWrapper::prepareStatement(QStringView operation, const QString &sql, const SqlValues &values,
                                     sqlite3_stmt **out, bool quiet)
{
    QString error;
    const int result = prepareChecked(sql, &values, out, error);
    if (result == SQLITE_OK)
        return true;
    if (!quiet)
        reportFailure(operation, result, error);
    return false;
}

void SQLiteWrapper::rollBackAfterFailedStep(sqlite3_stmt *statement)
{
    // Outside a transaction there is nothing to roll back, and SQLite would refuse the
    // ROLLBACK with a second box for the same failure.
    if (!inTransaction())
        return;
    sqlite3_reset(statement);
    RollBack();
}

int SQLiteWrapper::CheckStep(sqlite3_stmt *statement)
{
    if (!statement)
        return SQLITE_ERROR;
    DbLock lock(*m_statementMutex);
    int result = sqlite3_step(statement);
    if ((result & 0xFF) == SQLITE_BUSY && letsGoForOwnWrite(statement, 2)) {
        sqlite3_reset(statement);
        return result;
    }
    if ((result & 0xFF) == SQLITE_BUSY)
        result = waitingOutOwnWrite(statement, [statement] { return sqlite3_step(statement); });
    // Inside a transaction the commit asks once (a look at the file per row would cost
    // two system calls a row); a write of its own is asked about at once.
    if (result == SQLITE_DONE && !sqlite3_stmt_readonly(statement) && !inTransaction() && databaseFileHasMoved()) {
        // SQLite goes on writing into a file that no longer has a name: the change
        // would be lost when the connection closes, so it is no success.
        Utils::WriteLog(u"SQLiteWrapper::CheckStep", u"SQLITE ERROR = %s", kMovedMessage);
        if (!SqlFailureCapture::note(SQLITE_READONLY_DBMOVED, kMovedMessage))
            deferBox(PromptKind::Error, QStringLiteral("M0123"));
        rollBackAfterFailedStep(statement);
        return SQLITE_READONLY_DBMOVED;
    }
    if (result == SQLITE_ROW || result == SQLITE_DONE)
        return result;

    const QString message =
        QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(sqlite3_db_handle(statement))));
    Utils::WriteLog(u"SQLiteWrapper::CheckStep", u"SQLITE ERROR = %s", message);
    // Taken by a caller that tells the refusal itself, the failure gets no box here.
    const bool told = (result & 0xFF) != SQLITE_BUSY && SqlFailureCapture::note(result, message);
    switch (result & 0xFF) {
    case SQLITE_ERROR:
    case SQLITE_INTERRUPT:
        if (!told)
            deferBox(PromptKind::Error, QStringLiteral("M0123"));
        rollBackAfterFailedStep(statement);
        break;
    case SQLITE_BUSY: {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            result = sqlite3_step(statement);
            if ((result & 0xFF) != SQLITE_BUSY || timer.elapsed() >= kBusyWaitMs)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(kBusySleepMs));
        }
        if (result == SQLITE_ROW || result == SQLITE_DONE)
            return result;
        if (!SqlFailureCapture::note(result, errorMessage()))
            deferBox(PromptKind::Error, QStringLiteral("M0122"));
        rollBackAfterFailedStep(statement);
        break;
    }
    case SQLITE_LOCKED:
        if (!told)
            deferBox(PromptKind::Error, QStringLiteral("M0122"));
        rollBackAfterFailedStep(statement);
        break;
    case SQLITE_CORRUPT:
        rollBackAfterFailedStep(statement);
        // A look of its own that captures failures (the open's look at a card database it
        // may refuse) promises no rebuild: only the card database's connection rebuilds.
        if (m_role == Role::CardDatabase || !SqlFailureCapture::note(result, errorMessage()))
            deferBox(PromptKind::Error, QStringLiteral("M0119"));
        // Only the card database is rebuilt, and only once the failing statement is
        // finalized: the rebuild runs when the operation has released the DB mutex.
        if (m_role == Role::CardDatabase)
            queueRebuildOfCardDatabase();
        break;
    default:
        break;
    }
    return result;
}

bool SQLiteWrapper::WriteTextsQuietly(const QString &column, const QList<std::pair<qint64, QString>> &texts,
                                      QString *error)
{
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // The program's other writes end first; a transaction another thread has open
    // without the turn may still roll back: the texts wait for its end rather than join it.
    const WriterTurn::Held turn(*m_writerTurn);
    std::optional<DbLock> lock;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        lock.emplace(*m_statementMutex);
        if (!m_open)
            return fail(QStringLiteral("database not open"));
        if (!inTransaction())
            break;
        lock.reset();
        if (waited.elapsed() >= kOthersWriteWaitMs)
            return fail(QStringLiteral("another write kept the database in its transaction"));
        std::this_thread::sleep_for(std::chrono::milliseconds(kBusySleepMs));
    }
    bulkWritePragmas();
    const auto exec = [&](const char *sql) {
        return retriedWhileBusy([&] { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); });
    };
    // The write lock taken at once: a connection of a writer's own waits for another's
    // write to end, and never holds a read lock that write would wait for.
    if (exec("BEGIN IMMEDIATE;") != SQLITE_OK)
        return fail(errorMessage());
    QString failure;
    int prepared = SQLITE_OK;
    sqlite3_stmt *statement =
        cachedStatement(QStringLiteral("UPDATE %1 SET %2 = ? WHERE INDEX_ = ?;").arg(SqlText::quoteIdentifier(tableName()),
                                                                             SqlText::quoteIdentifier(column)),
                        prepared, failure);
    for (qsizetype i = 0; statement && failure.isEmpty() && i < texts.size(); ++i) {
        sqlite3_bind_int64(statement, 2, texts[i].first);
        bindText(statement, 1, texts[i].second);
        if (retriedWhileBusy([&] { return sqlite3_step(statement); }) != SQLITE_DONE)
            failure = errorMessage();
        releaseCached(statement);
    }
    if (!statement && failure.isEmpty())
        failure = errorMessage();
    if (failure.isEmpty())
        SqliteSupport::runBeforeQuietCommitHook();
    if (failure.isEmpty() && exec("COMMIT;") != SQLITE_OK)
        failure = errorMessage();
    if (failure.isEmpty() && databaseFileHasMoved())
        failure = kMovedMessage;
    if (!failure.isEmpty()) {
        if (inTransaction())
            sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
        return fail(failure);
    }
    return true;
}

bool SQLiteWrapper::stepFailureTold(int result)
{
    if (result == SQLITE_READONLY_DBMOVED)
        return true;
    switch (result & 0xFF) {
    case SQLITE_ERROR:
    case SQLITE_INTERRUPT:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CORRUPT:
        return true;
    default:
        return false;
    }
}

bool SQLiteWrapper::changeSchema(QStringView operation, const QString &sql)
{
    DbLock lock(*m_statementMutex);
    noteSchemaChange(sql);
    sqlite3_stmt *statement = nullptr;
    if (!prepareStatement(operation, sql, {}, &statement))
        return false;
    if (!statement)
        return true;
    const int result = CheckStep(statement);
    const QString error = result == SQLITE_DONE ? QString() : errorMessage();
    finish(statement);
    if (result == SQLITE_DONE)
        return true;
    if (!stepFailureTold(result))
        reportFailure(operation, result, error);
    return false;
}

void SQLiteWrapper::finalizeCachedStatements()
{
    for (sqlite3_stmt *statement : std::as_const(m_cachedStatements))
        sqlite3_finalize(statement);
    m_cachedStatements.clear();
    m_insertPlan.statement = nullptr;
}

void SQLiteWrapper::noteSchemaChange(const QString &sql)
{
    // CREATE, ALTER and DROP change what the kept statements were prepared against.
    const QStringView text = QStringView(sql).trimmed();
    for (const QLatin1StringView verb : {QLatin1StringView("CREATE"), QLatin1StringView("ALTER"),
                                         QLatin1StringView("DROP")}) {
        if (text.startsWith(verb, Qt::CaseInsensitive)) {
            finalizeCachedStatements();
            return;
        }
    }
}

bool SQLiteWrapper::PrepareQuery(const QString &sql, const SqlValues &values)
{
    return retriedAfterOwnWrite([&] {
        DbLock lock(*m_statementMutex);
        noteSchemaChange(sql);
        sqlite3_stmt *statement = nullptr;
        if (!prepareStatement(u"PrepareQuery", sql, values, &statement))
            return false;
        const int result = CheckStep(statement);
        finish(statement);
        return result == SQLITE_DONE;
    });
}

bool SQLiteWrapper::PrepareQueryGetInt(const QString &sql, int &out, const SqlValues &values)
{
    return retriedAfterOwnWrite([&] {
        DbLock lock(*m_statementMutex);
        sqlite3_stmt *statement = nullptr;
        if (!prepareStatement(u"PrepareQueryGetInt", sql, values, &statement))
            return false;
        if (CheckStep(statement) == SQLITE_ROW)
            out = sqlite3_column_int(statement, 0);
        finish(statement);
        return true;
    });
}

bool SQLiteWrapper::PrepareQueryGetInt(const QString &sql, qint64 &out, const SqlValues &values)
{
    return retriedAfterOwnWrite([&] {
        DbLock lock(*m_statementMutex);
        sqlite3_stmt *statement = nullptr;
        if (!prepareStatement(u"PrepareQueryGetInt", sql, values, &statement))
            return false;
        if (CheckStep(statement) == SQLITE_ROW)
            out = sqlite3_column_int64(statement, 0);
        finish(statement);
        return true;
    });
}

bool SQLiteWrapper::PrepareQueryGeString(const QString &sql, QString &out, const SqlValues &values)
{
    return retriedAfterOwnWrite([&] {
        DbLock lock(*m_statementMutex);
        sqlite3_stmt *statement = nullptr;
        if (!prepareStatement(u"PrepareQueryGeString", sql, values, &statement))
            return false;
        if (CheckStep(statement) == SQLITE_ROW)
            out = columnText(statement, 0);
        finish(statement);
        return true;
    });
}

bool SQLiteWrapper::PrepareQueryGetStrArray_1(const QString &sql, QStringList &out, const SqlValues &values)
{
    return retriedAfterOwnWrite([&] {
        DbLock lock(*m_statementMutex);
        sqlite3_stmt *statement = nullptr;
        if (!prepareStatement(u"PrepareQueryGetStrArray_1", sql, values, &statement))
            return false;
        while (CheckStep(statement) == SQLITE_ROW)
            out.append(columnText(statement, 0));
        finish(statement);
        return true;
    });
}

bool SQLiteWrapper::PrepareQueryGetStrArray_2(const QString &sql, QStringList &out, const SqlValues &values)
{
    return retriedAfterOwnWrite([&] {
        DbLock lock(*m_statementMutex);
        sqlite3_stmt *statement = nullptr;
        if (!prepareStatement(u"PrepareQueryGetStrArray_2", sql, values, &statement))
            return false;
        while (CheckStep(statement) == SQLITE_ROW)
            out.append(columnText(statement, 1) + QLatin1Char(' ') + columnText(statement, 2));
        finish(statement);
        return true;
    });
}

bool SQLiteWrapper::PrepareQueryGetIntArray(const QString &sql, QList<qint64> &out, const SqlValues &values)
{
    return retriedAfterOwnWrite([&] {
        DbLock lock(*m_statementMutex);
        sqlite3_stmt *statement = nullptr;
        if (!prepareStatement(u"PrepareQueryGetIntArray", sql, values, &statement, true)) {
            out.clear();
            return false;
        }
        while (CheckStep(statement) == SQLITE_ROW)
            out.append(sqlite3_column_int64(statement, 0));
        finish(statement);
        return true;
    });
}

SQLiteWrapper::FileCheck SQLiteWrapper::QuickCheck(const QString &path)
{
    FileCheck check;
    if (path.isEmpty() || !SqlText::isWellFormed(path)) {
        check.answer = QStringLiteral("unable to open database file");
        return check;
    }
    sqlite3 *db = nullptr;
    int result = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX, nullptr);
    sqlite3_stmt *statement = nullptr;
    if (result == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyWaitMs);
        result = sqlite3_prepare_v2(db, "PRAGMA quick_check(1);", -1, &statement, nullptr);
    }
    if (result == SQLITE_OK)
        result = sqlite3_step(statement);
    if (result == SQLITE_ROW) {
        check.answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        check.sound = check.answer == u"ok";
    } else {
        check.answer = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return check;
}

bool SQLiteWrapper::ReadThrough(const QString &table, bool *corrupt)
{
    *corrupt = false;
    DbLock lock(*m_statementMutex);
    sqlite3_stmt *statement = nullptr;
    if (!prepareStatement(u"ReadThrough", QStringLiteral("SELECT * FROM %1;").arg(SqlText::quoteIdentifier(table)), {},
                          &statement))
        return false;
    if (!statement)
        return true;
    int result = SQLITE_ROW;
    while (result == SQLITE_ROW)
        result = CheckStep(statement);
    *corrupt = (result & 0xFF) == SQLITE_CORRUPT;
    finish(statement);
    return result == SQLITE_DONE;
}

bool SQLiteWrapper::SelectInt64Column(const QString &sql, const SqlValues &values, std::vector<qint64> &out,
                                      QString *error)
{
    out.clear();
    return SelectRowsStepped(sql, values, error, [&](sqlite3_stmt *statement) {
        out.push_back(sqlite3_column_int64(statement, 0));
    });
}

bool SQLiteWrapper::SelectRows(const QString &sql, const SqlValues &values,
                               const std::function<void(const QVariantList &)> &row, QString *error)
{
    return SelectRowsStepped(sql, values, error, [&](sqlite3_stmt *statement) {
        const int columns = sqlite3_column_count(statement);
        QVariantList cells;
        cells.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                cells.append(qint64(sqlite3_column_int64(statement, i)));
                break;
            case SQLITE_FLOAT:
                cells.append(sqlite3_column_double(statement, i));
                break;
            case SQLITE_BLOB: {
                const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, i));
                cells.append(QByteArray(bytes, sqlite3_column_bytes(statement, i)));
                break;
            }
            case SQLITE_NULL:
                cells.append(QVariant());
                break;
            default:
                cells.append(columnText(statement, i));
            }
        }
        row(cells);
    });
}

int SqlRowCells::count() const
{
    return sqlite3_column_count(m_statement);
}

bool SqlRowCells::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqlRowCells::toInt64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqlRowCells::text(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return QString::number(sqlite3_column_double(m_statement, column), 'g', QLocale::FloatingPointShortest);
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    case SQLITE_NULL:
        return QString();
    default:
        return columnText(m_statement, column);
    }
}

bool SQLiteWrapper::SelectTextRows(const QString &sql, const SqlValues &values,
                                   const std::function<void(const QStringList &)> &row, QString *error)
{
    QStringList cells;
    return SelectRowsStepped(sql, values, error, [&](sqlite3_stmt *statement) {
        const SqlRowCells read(statement);
        const int columns = read.count();
        cells.resize(columns);
        for (int i = 0; i < columns; ++i)
            cells[i] = read.text(i);
        row(cells);
    });
}

bool SQLiteWrapper::SelectCells(const QString &sql, const SqlValues &values,
                                const std::function<void(const SqlRowCells &)> &row, QString *error)
{
    return SelectRowsStepped(sql, values, error, [&](sqlite3_stmt *statement) { row(SqlRowCells(statement)); });
}

bool SQLiteWrapper::SelectRowsStepped(const QString &sql, const SqlValues &values, QString *error,
                                      const std::function<void(sqlite3_stmt *)> &onRow)
{
    // A read that meets the commit of the connection of a writer's own lets go of the
    // statement lock and waits it out before it reads again: a thread waiting here (a
    // grid thumbnail's, the window's) never holds up another that needs the lock, nor a
    // box opened meanwhile the others.
    for (bool metOwnWrite = false;; metOwnWrite = true) {
        if (metOwnWrite)
            awaitOwnWriteUnlocked();
        DbLock lock(*m_statementMutex);
        sqlite3_stmt *statement = nullptr;
        QString message;
        if (prepareChecked(sql, &values, &statement, message) != SQLITE_OK) {
            if (error)
                *error = message;
            return false;
        }
        if (!statement)
            return true;
        const auto step = [statement] { return sqlite3_step(statement); };
        int result = step();
        if ((result & 0xFF) == SQLITE_BUSY && ownWriteMayEnd(statement) && DbLock::depth() == 1) {
            finish(statement);
            continue;
        }
        if ((result & 0xFF) == SQLITE_BUSY)
            result = waitingOutOwnWrite(statement, step);
        for (; result == SQLITE_ROW; result = step())
            onRow(statement);
        if (result != SQLITE_DONE) {
            if (error)
                *error = errorMessage();
            finish(statement);
            return false;
        }
        finish(statement);
        return true;
    }
}

bool SQLiteWrapper::ExcuseQuery(const QString &sql, const RowCallback &callback, const SqlValues &values)
{
    return retriedAfterOwnWrite([&] {
        DbLock lock(*m_statementMutex);
        noteSchemaChange(sql);
        sqlite3_stmt *statement = nullptr;
        if (!prepareStatement(u"ExcuseQuery", sql, values, &statement))
            return false;
        if (!statement)
            return true;

        // Rows are stepped the way the exec interface steps them: no busy retry, and a
        // failed step ends the run with the operation's own line and box.
        QStringList names;
        const int columns = sqlite3_column_count(statement);
        for (int i = 0; i < columns; ++i)
            names.append(QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_name16(statement, i))));
        const auto step = [statement] { return sqlite3_step(statement); };
        int result = step();
        if ((result & 0xFF) == SQLITE_BUSY && letsGoForOwnWrite(statement, 1)) {
            finish(statement);
            return false;
        }
        if ((result & 0xFF) == SQLITE_BUSY)
            result = waitingOutOwnWrite(statement, step);
        for (; result == SQLITE_ROW; result = step()) {
            if (!callback)
                continue;
            QStringList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.append(columnText(statement, i));
            callback(names, row);
        }
        const bool moved = result == SQLITE_DONE && !sqlite3_stmt_readonly(statement) && databaseFileHasMoved();
        if (result != SQLITE_DONE || moved) {
            const QString message = moved ? kMovedMessage : errorMessage();
            finish(statement);
            reportFailure(u"ExcuseQuery", moved ? SQLITE_READONLY_DBMOVED : result, message);
            return false;
        }
        finish(statement);
        return true;
    });
}
