// Connection, statements, transactions and the error policy of a failed step.

#include "SqliteFixture.h"

#include "foundation/sqlite/DbLock.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <thread>

namespace {

// A second connection of another "process" on the same file.
class RawConnection
{
public:
    // Opens without SQLITE_OPEN_CREATE, so the file has to exist already. No busy timeout is set,
    // so exec() does not wait when the file is locked.
    explicit RawConnection(const QString &path) { sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr); }
    ~RawConnection() { sqlite3_close(m_db); }
    int exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3 *m_db = nullptr;
};

using ConnectionTest = SqliteTest;

TEST_F(ConnectionTest, OpenCloseAndReopen)
{
    SQLiteWrapper db;
    EXPECT_TRUE(db.Close()) << "closing a wrapper that was never opened";
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("A")));
    EXPECT_TRUE(QFile::exists(dbPath())) << "a missing file is created";

    EXPECT_FALSE(db.Open(QString(), QStringLiteral("B")));
    EXPECT_TRUE(db.isOpen()) << "an empty path leaves the open connection alone";
    EXPECT_EQ(db.tableName(), QStringLiteral("A"));

    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE A (x TEXT);")));
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("B")));
    EXPECT_EQ(db.tableName(), QStringLiteral("B")) << "a second Open takes the new table name";
    int count = -1;
    // Table A is read while the wrapper holds the name B: the table name does not limit which
    // tables a statement can reach, and the second Open kept the data.
    EXPECT_TRUE(db.PrepareQueryGetInt(QStringLiteral("SELECT COUNT(*) FROM A"), count));
    EXPECT_EQ(count, 0);

    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(db.tableName().isEmpty());
    EXPECT_TRUE(m_prompt.keys().isEmpty());
}

TEST_F(ConnectionTest, OpenFailureLogsWithoutBox)
{
    SQLiteWrapper db;
    // SQLite creates a missing file but not missing folders, so the open fails with 14,
    // SQLITE_CANTOPEN.
    EXPECT_FALSE(db.Open(m_folder.file(QStringLiteral("no/such/folder/x.db")), QStringLiteral("T")));
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(logCount(QStringLiteral("[SQLiteWrapper::Open] DB Open Fail... error = 14 :: ")), 1) << qPrintable(log());
    EXPECT_TRUE(m_prompt.keys().isEmpty()) << "the caller shows its own message";
}

TEST_F(ConnectionTest, CloseWithUnfinishedStatementFails)
{
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
    sqlite3_stmt *pending = nullptr;
    // Prepared on the raw handle, unknown to the wrapper. sqlite3_close answers 5, SQLITE_BUSY,
    // while a statement is unfinalized, and the wrapper must then keep handle and table name so
    // that a later Close can succeed.
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "SELECT 1", -1, &pending, nullptr), SQLITE_OK);
    EXPECT_FALSE(db.Close());
    EXPECT_TRUE(db.isOpen());
    EXPECT_EQ(db.tableName(), QStringLiteral("T"));
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0123")});
    EXPECT_EQ(logCount(QStringLiteral("DB Close Fail... error = 5 :: ")), 1) << qPrintable(log());
    sqlite3_finalize(pending);
    EXPECT_TRUE(db.Close());
}

TEST_F(ConnectionTest, StatementFamilyResults)
{
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE T (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT);")));
    // The empty QVariant is bound as NULL, which the reads below have to turn into an empty text.
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO T VALUES (?, ?), (?, ?)"), {1, QStringLiteral("a"), 2, QVariant()}));

    EXPECT_FALSE(db.PrepareQuery(QStringLiteral("SELECT * FROM T"))) << "a query that returns rows is not DONE";
    EXPECT_FALSE(db.PrepareQuery(QString())) << "no statement";

    QString text = QStringLiteral("untouched");
    EXPECT_TRUE(db.PrepareQueryGeString(QStringLiteral("SELECT PRTMARK FROM T WHERE INDEX_ = ?"), text, {2}));
    EXPECT_EQ(text, QString()) << "NULL reads as an empty text";

    QStringList texts{QStringLiteral("kept")};
    // Results are appended, so a caller that wants just the rows has to start with an empty list.
    EXPECT_TRUE(db.PrepareQueryGetStrArray_1(QStringLiteral("SELECT PRTMARK FROM T ORDER BY INDEX_"), texts));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("kept"), QStringLiteral("a"), QString()}));

    QStringList info;
    // Joins two columns of each row: table_info returns a running number first, then name and
    // type, giving "INDEX_ INTEGER".
    EXPECT_TRUE(db.PrepareQueryGetStrArray_2(QStringLiteral("PRAGMA table_info(T);"), info));
    EXPECT_EQ(info, (QStringList{QStringLiteral("INDEX_ INTEGER"), QStringLiteral("PRTMARK TEXT")}));

    QList<qint64> ints{7};
    EXPECT_TRUE(db.PrepareQueryGetIntArray(QStringLiteral("SELECT INDEX_ FROM T ORDER BY INDEX_"), ints));
    EXPECT_EQ(ints, (QList<qint64>{7, 1, 2}));
    // Success appends to the list, but failure empties it, the earlier 7, 1 and 2 included; the
    // single integer read below leaves its value alone instead.
    EXPECT_FALSE(db.PrepareQueryGetIntArray(QStringLiteral("SELECT nothing FROM nowhere"), ints));
    EXPECT_TRUE(ints.isEmpty());

    int count = 42;
    EXPECT_FALSE(db.PrepareQueryGetInt(QStringLiteral("SELECT COUNT(*) FROM Missing;"), count));
    EXPECT_EQ(count, 42) << "out value untouched";
    EXPECT_EQ(logCount(QStringLiteral("[SQLiteWrapper::PrepareQueryGetInt] DB PrepareQueryGetInt Fail... error = 1 :: no such table: Missing")), 1)
        << qPrintable(log());
    // Four calls above failed, and one box was shown, that of PrepareQueryGetInt. Rows from
    // PrepareQuery and an empty statement bring a plain false.
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0123")}) << "the integer array read shows no box";
    EXPECT_EQ(m_prompt.shownUnderDbMutex, 0);
    EXPECT_TRUE(db.Close()) << "every statement was finalized, also after rows were left unread";
}

TEST_F(ConnectionTest, OneStatementPerPrepare)
{
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE T (x TEXT);")));

    struct Case
    {
        const char *name;
        QString sql;
        SqlValues values;
        bool ok;
    };
    // sqlite3_prepare_v2 compiles just the first statement and hands back the rest, so the rest
    // has to be looked at before stepping: otherwise 'c' would be stored although the call fails.
    // SQLite also reads an unbound parameter as NULL, so too few values need a check of their own.
    const QList<Case> cases = {
        {"blanks and semicolons after the statement", QStringLiteral("INSERT INTO T VALUES ('a');  ;\n "), {}, true},
        {"a comment after the statement", QStringLiteral("INSERT INTO T VALUES ('b'); -- note"), {}, true},
        {"a second statement is refused", QStringLiteral("INSERT INTO T VALUES ('c'); DROP TABLE T;"), {}, false},
        {"text that is no statement is refused", QStringLiteral("INSERT INTO T VALUES ('d'); garbage"), {}, false},
        {"fewer values than parameters", QStringLiteral("INSERT INTO T VALUES (?)"), {}, false},
        {"more values than parameters", QStringLiteral("INSERT INTO T VALUES (?)"), {1, 2}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_prompt.clear();
        EXPECT_EQ(db.PrepareQuery(c.sql, c.values), c.ok);
        EXPECT_EQ(m_prompt.keys(), c.ok ? QStringList() : QStringList{QStringLiteral("M0123")});
    }
    EXPECT_EQ(column(db, QStringLiteral("SELECT x FROM T ORDER BY x")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}))
        << "refused texts ran nothing, and the table survived";
}

TEST_F(ConnectionTest, ExcuseQueryHandsRowsToTheCallback)
{
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE T (a TEXT, b INTEGER);")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO T VALUES ('x', 1), (NULL, 2)")));
    QList<QStringList> rows;
    QStringList seenNames;
    int depth = -1;
    // The callback runs once per row with the column names and the values as text: the integer 1
    // arrives as "1" and NULL as an empty string.
    EXPECT_TRUE(db.ExcuseQuery(QStringLiteral("SELECT a, b FROM T WHERE b > ? ORDER BY b"),
                               [&](const QStringList &names, const QStringList &values) {
                                   seenNames = names;
                                   rows.append(values);
                                   depth = DbLock::depth();
                               },
                               {0}));
    EXPECT_EQ(seenNames, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(rows, (QList<QStringList>{{QStringLiteral("x"), QStringLiteral("1")}, {QString(), QStringLiteral("2")}}));
    EXPECT_GT(depth, 0) << "callbacks run under the DB mutex";

    EXPECT_FALSE(db.ExcuseQuery(QStringLiteral("SELECT * FROM Missing"), {}));
    EXPECT_EQ(logCount(QStringLiteral("DB ExcuseQuery Fail... error = 1 :: no such table: Missing")), 1);
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0123")});
}

TEST_F(ConnectionTest, Transactions)
{
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE T (x TEXT);")));

    ASSERT_TRUE(db.BeginTransaction());
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO T VALUES ('gone')")));
    ASSERT_TRUE(db.RollBack());
    ASSERT_TRUE(db.BeginTransaction());
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO T VALUES ('kept')")));
    ASSERT_TRUE(db.CommitTransaction());
    EXPECT_EQ(column(db, QStringLiteral("SELECT x FROM T")), QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(m_prompt.keys().isEmpty());

    EXPECT_FALSE(db.RollBack()) << "no transaction is open";
    EXPECT_EQ(logCount(QStringLiteral("[SQLiteWrapper::RollBack] DB RollBack Fail... error = 1 :: cannot rollback - no transaction is active")), 1)
        << qPrintable(log());
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0123")});
}

// abs() of the smallest integer fails while stepping, not while preparing.
const QString kFailingStep = QStringLiteral("INSERT INTO T VALUES (abs(-9223372036854775807 - 1))");

TEST_F(ConnectionTest, FailedStepOutsideTransactionShowsOneBox)
{
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE T (x TEXT);")));
    // The connection is in autocommit mode, so there is no transaction to roll back; a RollBack()
    // tried anyway would itself fail and bring a second box, as at the end of the Transactions
    // test.
    EXPECT_FALSE(db.PrepareQuery(kFailingStep));
    EXPECT_EQ(logCount(QStringLiteral("[SQLiteWrapper::CheckStep] SQLITE ERROR = integer overflow")), 1) << qPrintable(log());
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0123")}) << "no second box for a rollback that cannot happen";
    EXPECT_EQ(logCount(QStringLiteral("DB RollBack Fail")), 0);
}

TEST_F(ConnectionTest, FailedStepInsideTransactionRollsBack)
{
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE T (x TEXT);")));
    ASSERT_TRUE(db.BeginTransaction());
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO T VALUES ('first')")));
    // The failure ends the whole transaction, so the row inserted before it is lost too. A caller
    // must not go on to commit, as no transaction is open any more.
    EXPECT_FALSE(db.PrepareQuery(kFailingStep));
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0123")});
    EXPECT_TRUE(sqlite3_get_autocommit(db.handle())) << "the transaction was rolled back";
    EXPECT_TRUE(column(db, QStringLiteral("SELECT x FROM T")).isEmpty());
}

TEST_F(ConnectionTest, BusyStepRetriesForAboutOneSecond)
{
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE T (x TEXT);")));
    RawConnection other(dbPath());
    // Holds the lock until the ROLLBACK below, so the insert is refused as busy at every try.
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE;"), SQLITE_OK);

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(db.PrepareQuery(QStringLiteral("INSERT INTO T VALUES ('x')")));
    const qint64 elapsed = timer.elapsed();
    // The lower bound leaves 50 ms for the coarseness of sleeps and timer.
    EXPECT_GE(elapsed, 950);
    // Gives up after its second of retries; slack for a busy machine.
    EXPECT_LT(elapsed, 5000);
    // A lock that stays gets a key of its own, M0122, where the integer overflow above brings
    // M0123.
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0122")});
    EXPECT_EQ(logCount(QStringLiteral("SQLITE ERROR = database is locked")), 1) << qPrintable(log());
    other.exec("ROLLBACK;");
}

TEST_F(ConnectionTest, BusyStepSucceedsWhenTheOtherConnectionLetsGo)
{
    SQLiteWrapper db;
    ASSERT_TRUE(db.Open(dbPath(), QStringLiteral("T")));
    ASSERT_TRUE(db.PrepareQuery(QStringLiteral("CREATE TABLE T (x TEXT);")));
    RawConnection other(dbPath());
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE;"), SQLITE_OK);
    std::thread releaser([&] {
        // 300 ms is well inside the second of retries, so an insert that meets the lock at first
        // gets through on a later try.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec("COMMIT;");
    });
    EXPECT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO T VALUES ('x')")));
    // Joined before the checks and before other is destroyed, since the thread uses it by
    // reference; a std::thread destroyed while joinable ends the process.
    releaser.join();
    EXPECT_TRUE(m_prompt.keys().isEmpty());
    EXPECT_EQ(column(db, QStringLiteral("SELECT x FROM T")), QStringList{QStringLiteral("x")});
}

// Writes a database whose table pages are overwritten: the schema still reads, a scan
// of the table finds the damage while stepping.
void writeCorruptDatabase(const QString &path)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    // 2000 rows of 200 characters make at least 400000 bytes, over 97 pages of 4096, so the table
    // is far longer than the damaged stretch. The page size has to be set before the first table
    // exists.
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA page_size = 4096; CREATE TABLE T (INDEX_ INTEGER PRIMARY KEY, x TEXT);"
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                "INSERT INTO T SELECT i, printf('%0200d', i) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed first, so that the pages are in the file before it is changed outside SQLite.
    sqlite3_close(raw);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Page 1 ends at 4096 and holds the header and the schema, so Open and prepare still work. The
    // eight pages after it, 2 to 9, belong to the table and are overwritten.
    file.seek(4096);
    file.write(QByteArray(4096 * 8, '\xA5'));
}

// One run against a damaged file: boxes lists the expected prompt keys in the order shown,
// rebuilds the expected number of rebuild calls.
struct CorruptCase
{
    const char *name;
    SQLiteWrapper::Role role;
    bool rebuildSucceeds;
    QStringList boxes;
    int rebuilds;
};

TEST_F(ConnectionTest, CorruptDatabase)
{
    const QList<CorruptCase> cases = {
        {"card database, rebuilt", SQLiteWrapper::Role::CardDatabase, true, {QStringLiteral("M0119"), QStringLiteral("M0121")}, 1},
        {"card database, rebuild fails", SQLiteWrapper::Role::CardDatabase, false, {QStringLiteral("M0119"), QStringLiteral("M0027")}, 1},
        {"text database is never rebuilt", SQLiteWrapper::Role::TextDatabase, true, {QStringLiteral("M0119")}, 0},
        {"import source is never rebuilt", SQLiteWrapper::Role::SecondDatabase, true, {QStringLiteral("M0119")}, 0},
    };
    for (const CorruptCase &c : cases) {
        SCOPED_TRACE(c.name);
        m_prompt.clear();
        m_manager.rebuildCalls = 0;
        const QString path = m_folder.file(QString::fromLatin1(c.name) + QStringLiteral(".db"));
        writeCorruptDatabase(path);

        SQLiteWrapper db(c.role);
        ASSERT_TRUE(db.Open(path, QStringLiteral("T")));
        bool closedInRebuild = false;
        // Runs in the course of the failing query below. It closes the very connection that query
        // used, which sqlite3_close refuses as long as a statement is left open.
        m_manager.rebuild = [&] {
            // The failing statement is finalized by now, so the connection can close.
            closedInRebuild = db.Close();
            return c.rebuildSucceeds;
        };
        QStringList values;
        // x has no index, so the sort has to read the whole table and is sure to reach the damaged
        // pages. M0119 comes in all four cases; for the card database the rebuild is called too,
        // and the second box is M0121 on success or M0027 on failure.
        db.PrepareQueryGetStrArray_1(QStringLiteral("SELECT x FROM T ORDER BY x DESC"), values);
        EXPECT_EQ(m_prompt.keys(), c.boxes);
        EXPECT_EQ(m_manager.rebuildCalls, c.rebuilds);
        if (c.rebuilds) {
            EXPECT_TRUE(closedInRebuild);
            EXPECT_EQ(m_manager.rebuildDbMutexDepth, 0) << "the rebuild runs after the DB mutex is released";
        }
        EXPECT_EQ(m_prompt.shownUnderDbMutex, 0);
    }
    // The callback refers to the db and c of a finished loop pass, so it must not stay installed.
    m_manager.rebuild = {};
}

TEST_F(ConnectionTest, FileThatIsNoDatabase)
{
    const QString path = m_folder.write(QStringLiteral("notes.db"), QByteArray(8192, 'n'));
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    // Opening succeeds because SQLite does not read the file's header before the first statement.
    // It then reports that the file is not a database, a code other than the one for corruption,
    // so even the card database is not rebuilt.
    ASSERT_TRUE(db.Open(path, QStringLiteral("T")));
    int count = -1;
    EXPECT_FALSE(db.PrepareQueryGetInt(QStringLiteral("SELECT COUNT(*) FROM T"), count));
    EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("M0123")});
    EXPECT_EQ(m_manager.rebuildCalls, 0);
    EXPECT_EQ(QFile(path).size(), 8192) << "the file is left as it was";
}

TEST(DbLockTest, DeferredWorkRunsInOrderAfterTheOutermostRelease)
{
    QStringList order;
    {
        DbLock outer;
        // Releasing outer brings the depth to 0 and starts this first action. It takes the lock
        // again and defers "nested", which runs when that lock goes out of scope, ahead of
        // "second", still waiting from before.
        DbLock::defer([&] {
            order.append(QStringLiteral("first, depth %1").arg(DbLock::depth()));
            // Work deferred while the first action holds the lock again runs before the next.
            DbLock again;
            DbLock::defer([&] { order.append(QStringLiteral("nested")); });
        });
        {
            DbLock inner;
            DbLock::defer([&] { order.append(QStringLiteral("second")); });
        }
        // inner is gone by now, but its release just took the depth from 2 to 1, so the deferred
        // work has to wait for outer.
        EXPECT_TRUE(order.isEmpty()) << "nothing runs while the thread holds the lock";
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("first, depth 0"), QStringLiteral("nested"), QStringLiteral("second")}));
    DbLock::defer([&] { order.append(QStringLiteral("now")); });
    EXPECT_EQ(order.last(), QStringLiteral("now")) << "without the lock it runs at once";
}

TEST_F(ConnectionTest, NoPromptServiceAnswersCancel)
{
    Prompts::ScopedService none(nullptr);
    // With no service installed nobody can be asked, so the call answers Cancel by itself and
    // leaves a log line with the kind and key of the prompt.
    EXPECT_EQ(Prompts::show(PromptKind::ErrorOkCancel, QStringLiteral("M0075")), PromptButton::Cancel);
    EXPECT_EQ(logCount(QStringLiteral("NO PROMPT SERVICE :: kind=ERROR OK/CANCEL, key=M0075")), 1);
}

} // namespace
