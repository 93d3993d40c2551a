// SQLiteWrapper: the connection of a writer's own, and how this connection's statements
// wait out its writes.

#include "SQLiteWrapper.h"

#include "DbLock.h"
#include "SqliteSupport.h"

#include "foundation/OffGuiThread.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <chrono>
#include <utility>

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW;
// How long a write on the own connection waits for another's, and a statement here for
// that write: as long as a write off the GUI thread waits for another transaction.
constexpr int kOwnWriteWaitMs = 60000;

// The open database's file and table, read under the lists' lock: not the statement
// mutex, which a close holds while it waits for a write on another connection.
std::pair<QString, QString> openFileAndTable(std::mutex &lists, const QString &path, const QString &table)
{
    std::lock_guard lock(lists);
    return {path, table};
}

std::mutex g_hookMutex;
std::function<void()> g_beforeQuietCommit;

} // namespace

namespace SqliteSupport {

void runBeforeQuietCommitHook()
{
    std::function<void()> hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_beforeQuietCommit;
    }
    if (hook)
        hook();
}

} // namespace SqliteSupport

void SQLiteWrapper::setBeforeQuietCommitHook(std::function<void()> hook)
{
    std::lock_guard lock(g_hookMutex);
    g_beforeQuietCommit = std::move(hook);
}

bool SQLiteWrapper::writeOnOwnConnection(const std::function<bool(SQLiteWrapper &own)> &write, QString *error)
{
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Taken before the file is looked at: a close for a copy holds the turn until the
    // database is open again, so the write waits for the reopen rather than fail.
    const WriterTurn::Held turn(*m_writerTurn);
    std::lock_guard own(m_ownMutex);
    const auto [path, table] = openFileAndTable(m_listsMutex, m_path, m_tableName);
    if (path.isEmpty())
        return fail(QStringLiteral("database not open"));
    if (m_own && (m_own->m_path != path || m_own->tableName() != table))
        m_own.reset();
    if (!m_own) {
        auto connection = std::make_unique<SQLiteWrapper>(Role::Other);
        connection->m_statementMutex = &m_ownStatementMutex;
        connection->m_writerTurn = m_writerTurn;
        // The file exists: this connection has it open.
        if (!connection->openWithFlags(path, table, kOpenFlags))
            return fail(QStringLiteral("the database could not be opened for writing: %1").arg(path));
        // Another connection's write (an import, an edit) is waited out, not failed.
        sqlite3_busy_timeout(connection->m_db, kOwnWriteWaitMs);
        m_own = std::move(connection);
    }
    m_ownWriting = true;
    const bool written = write(*m_own);
    {
        std::lock_guard ended(m_ownEndMutex);
        m_ownWriting = false;
    }
    m_ownWriteEnded.notify_all();
    return written;
}

bool SQLiteWrapper::readOnOwnConnection(const std::function<void(SQLiteWrapper &own)> &read)
{
    const auto [path, table] = openFileAndTable(m_listsMutex, m_path, m_tableName);
    if (path.isEmpty())
        return false;
    std::recursive_mutex statements;
    SQLiteWrapper reader(Role::Other);
    reader.m_statementMutex = &statements;
    if (!reader.openWithFlags(path, table, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW))
        return false;
    // A write in progress elsewhere is waited out, as this connection's own reads do.
    sqlite3_busy_timeout(reader.m_db, kOwnWriteWaitMs);
    read(reader);
    reader.Close();
    return true;
}

void SQLiteWrapper::closeOwnConnection()
{
    std::lock_guard own(m_ownMutex);
    m_own.reset();
}

bool SQLiteWrapper::ownWriteMayEnd(sqlite3_stmt *statement) const
{
    if (!m_ownWriting.load() || !m_db || !sqlite3_get_autocommit(m_db) || m_writerTurn->heldHere())
        return false;
    for (sqlite3_stmt *other = sqlite3_next_stmt(m_db, nullptr); other; other = sqlite3_next_stmt(m_db, other)) {
        if (other != statement && sqlite3_stmt_busy(other))
            return false;
    }
    return true;
}

namespace {

// The connection whose operation on this thread may let go of the statement lock at its
// first step, and whether it did.
thread_local const SQLiteWrapper *t_letGoFor = nullptr;
thread_local bool t_letGo = false;

} // namespace

bool SQLiteWrapper::retriedAfterOwnWrite(const std::function<bool()> &operation)
{
    const SQLiteWrapper *outer = t_letGoFor;
    for (;;) {
        // Only an operation that holds no other statement lock may let its own go.
        t_letGoFor = DbLock::depth() == 0 ? this : nullptr;
        t_letGo = false;
        const bool result = operation();
        const bool letGo = t_letGo;
        t_letGoFor = outer;
        t_letGo = false;
        if (!letGo)
            return result;
        awaitOwnWriteUnlocked();
    }
}

bool SQLiteWrapper::letsGoForOwnWrite(sqlite3_stmt *statement, int depth)
{
    if (t_letGoFor != this || DbLock::depth() != depth || !ownWriteMayEnd(statement))
        return false;
    t_letGo = true;
    return true;
}

void SQLiteWrapper::awaitOwnWriteUnlocked()
{
    if (!m_ownWriting.load() || m_writerTurn->heldHere())
        return;
    // Bounded by the write's own waits; the GUI thread serves its events meanwhile.
    RunOffGuiThread(
        [&] {
            std::unique_lock lock(m_ownEndMutex);
            m_ownWriteEnded.wait(lock, [&] { return !m_ownWriting.load(); });
        },
        OffGuiThread::Wait::DatabaseKept);
}

int SQLiteWrapper::waitingOutOwnWrite(sqlite3_stmt *statement, const std::function<int()> &call)
{
    int result = call();
    if ((result & 0xFF) != SQLITE_BUSY || !m_ownWriting.load())
        return result;
    QElapsedTimer waited;
    waited.start();
    while ((result & 0xFF) == SQLITE_BUSY && ownWriteMayEnd(statement) && waited.elapsed() < kOwnWriteWaitMs) {
        {
            // Its commit may wait long for a busy disk: no statement lock is held meanwhile
            // (an outer operation's neither; nothing of this connection is under way), and
            // the GUI thread serves its events (elsewhere this simply waits).
            const DbLock::LetGo letGo(*m_statementMutex);
            const qint64 left = kOwnWriteWaitMs - waited.elapsed();
            RunOffGuiThread(
                [&] {
                    std::unique_lock lock(m_ownEndMutex);
                    m_ownWriteEnded.wait_for(lock, std::chrono::milliseconds(left),
                                             [&] { return !m_ownWriting.load(); });
                },
                OffGuiThread::Wait::DatabaseKept);
        }
        if (!m_open)
            return result;
        result = call();
    }
    return result;
}
