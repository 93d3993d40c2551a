// The record loop on a real card database: numbering, selection, batches of 100 in
// transactions, what a failure, a cancel or a killed process keeps, and the progress.

#include "ImportFixture.h"

#include "import/ImportRecordLoop.h"

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include <limits>
#include <numeric>

namespace {

// Counts the COMMIT statements the connection runs.
int traceCommits(unsigned, void *context, void *statement, void *)
{
    // With SQLITE_TRACE_STMT the third argument is the prepared statement starting to run; its
    // text can be null, hence the check below.
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
    if (sql && QByteArray(sql).trimmed().toUpper().startsWith("COMMIT"))
        ++*static_cast<int *>(context);
    return 0;
}

// Both ends count: rows(1, 3) gives 1, 2, 3. last must not be lower than first - 1, which gives an
// empty list, as the size is converted to unsigned.
std::vector<int> rows(int first, int last)
{
    std::vector<int> r(size_t(last - first + 1));
    std::iota(r.begin(), r.end(), first);
    return r;
}

QStringList numbers(int first, int last)
{
    QStringList n;
    for (int i = first; i <= last; ++i)
        n.append(QString::number(i));
    return n;
}

struct LoopCase
{
    // Becomes the last part of the test's name in googletest, so it must be unique in the suite
    // and hold just letters, digits and underscores.
    const char *name;
    int existingLargestIndex; // 0: empty table
    int sourceRows;           // with the header row
    std::vector<int> selected;
    int failInsertAtRow;      // 0: none
    int cancelAtRow;          // 0: none
    bool succeeds;
    int commits;
    QStringList indexes;      // INDEX_ of the imported rows, in order
    // Records kept and the source row of the last one: with rows 2 and 4 chosen this is {2, 4},
    // while the new keys are 1 and 2.
    ImportCommitted committed;
    int yields; // one every ten rows inserted, kept or rolled back
};

class RecordLoopTable : public ImportTest, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P(RecordLoopTable, WritesCommittedBatches)
{
    const LoopCase &c = GetParam();
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db);
    if (c.existingLargestIndex > 0) {
        ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO T (INDEX_, Name) VALUES (?, 'old');"),
                                    {c.existingLargestIndex}));
    }
    int commits = 0;
    // Tracing starts after the table and the old record are written, so the count holds the
    // commits of the loop alone.
    sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, traceCommits, &commits);

    ImportRunState state;
    ImportErrorLog errors;
    ImportRecordLoop loop(db, state, errors);
    int yields = 0;
    loop.setYield([&] { ++yields; });
    QString missingPicture = m_folder.file(QStringLiteral("missing.png"));
    const bool ok = loop.run(c.sourceRows, c.selected, [&](int row, ImportRecord &record) {
        record.set(QStringLiteral("Name"), QStringLiteral("row %1").arg(row));
        EXPECT_FALSE(record.set(QStringLiteral("name"), QStringLiteral("x"))) << "column names are case-sensitive";
        // The file does not exist, so building the record goes through and its insertion is what
        // fails, as the db_insert_failed entry checked below shows.
        if (row == c.failInsertAtRow)
            record.set(QStringLiteral("Photo"), missingPicture);
        // The request arrives while the row is being built, and the row is still handed over as
        // Insert; the loop itself has to notice the cancel.
        if (row == c.cancelAtRow)
            state.requestCancel();
        return ImportRecordLoop::RowResult::Insert;
    });
    // Switched off before the function ends: commits is destroyed before db, and a statement run
    // while db closes would otherwise write to a dead variable.
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);

    EXPECT_EQ(ok, c.succeeds);
    EXPECT_EQ(commits, c.commits);
    EXPECT_EQ(column(QStringLiteral("SELECT INDEX_ FROM T WHERE Name <> 'old' ORDER BY INDEX_")), c.indexes);
    EXPECT_EQ(loop.committed().records, c.committed.records);
    EXPECT_EQ(loop.committed().lastSourceRow, c.committed.lastSourceRow);
    if (c.failInsertAtRow != 0) {
        ASSERT_EQ(errors.count(), 1);
        EXPECT_EQ(errors.entries().front(),
                  (ImportError{c.failInsertAtRow, QString(), QString(), QStringLiteral("db_insert_failed"),
                               QStringLiteral("InsertRecord failed")}));
    } else {
        EXPECT_EQ(errors.count(), 0);
    }
    if (c.succeeds) {
        EXPECT_EQ(state.progress(), 100);
    }
    EXPECT_EQ(yields, c.yields);
}

// In the 250-row cases the batches are 100, 100 and 50 rows, giving 3 commits and 25 yields. A
// failure at row 150 keeps the first batch and drops rows 101 to 149; those 149 insertions gave 14
// yields. A cancel at row 230 keeps 200 records with 22 yields, so row 230 itself does not bring
// the 23rd.
INSTANTIATE_TEST_SUITE_P(
    Import, RecordLoopTable,
    ::testing::Values(
        LoopCase{"EmptyTableStartsAtOne", 0, 4, {1, 2, 3}, 0, 0, true, 1, numbers(1, 3), {3, 3}, 0},
        LoopCase{"NumberingGoesOnAfterLargest", 41, 3, {1, 2}, 0, 0, true, 1, numbers(42, 43), {2, 2}, 0},
        LoopCase{"UnselectedRowsSkipped", 0, 6, {2, 4}, 0, 0, true, 1, numbers(1, 2), {2, 4}, 0},
        LoopCase{"HeaderAloneWritesNothing", 0, 1, {}, 0, 0, true, 0, {}, {0, 0}, 0},
        LoopCase{"NoSelectionWritesNothing", 0, 5, {}, 0, 0, true, 0, {}, {0, 0}, 0},
        LoopCase{"TwoHundredFiftyRowsThreeCommits", 0, 251, rows(1, 250), 0, 0, true, 3, numbers(1, 250), {250, 250}, 25},
        LoopCase{"InsertFailureRollsBackOpenBatchOnly", 0, 251, rows(1, 250), 150, 0, false, 1, numbers(1, 100),
                 {100, 100}, 14},
        LoopCase{"CancelKeepsCommittedBatches", 0, 251, rows(1, 250), 0, 230, false, 2, numbers(1, 200),
                 {200, 200}, 22},
        LoopCase{"CancelInFirstBatchKeepsNothing", 0, 51, rows(1, 50), 0, 20, false, 0, {}, {0, 0}, 1}),
    [](const ::testing::TestParamInfo<LoopCase> &info) { return std::string(info.param.name); });

// New records are numbered on after the table's largest key read in 64 bits, and never
// take a key that is there: a largest key of 2^31 once read as negative started the
// numbering again at 1 and wrote over records 1 to 3. Where the rows do not all fit
// below the highest key, the run is refused before its first row.
TEST_F(ImportTest, NumbersOnAfterTheLargestKeyOrRefuses)
{
    constexpr qint64 kTop = std::numeric_limits<qint64>::max();
    struct Case
    {
        const char *name;
        QList<qint64> existing;
        int rows;
        bool imported;
        QList<qint64> newKeys;
    };
    // Cut to 32 bits, 2^32 + 5 would equal the other key 5. With kTop - 2 taken two keys are left,
    // kTop - 1 and kTop, so two rows fit and three are refused.
    const QList<Case> cases = {
        {"largest 2^31", {1, 2, 3, qint64(1) << 31}, 3, true,
         {(qint64(1) << 31) + 1, (qint64(1) << 31) + 2, (qint64(1) << 31) + 3}},
        {"keys sharing their low 32 bits", {5, (qint64(1) << 32) + 5}, 2, true,
         {(qint64(1) << 32) + 6, (qint64(1) << 32) + 7}},
        {"only keys below 1", {-7, 0}, 2, true, {1, 2}},
        {"the last keys fit", {1, kTop - 2}, 2, true, {kTop - 1, kTop}},
        {"one row too many for the keys left", {1, kTop - 2}, 3, false, {}},
        {"the highest key taken", {1, kTop}, 1, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so the earlier file has to go before the table can be created
        // anew.
        QFile::remove(dbPath());
        m_prompt.clear();
        SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
        openCardTable(db);
        QStringList before;
        for (qint64 key : c.existing) {
            ASSERT_TRUE(db.PrepareQuery(QStringLiteral("INSERT INTO T (INDEX_, Name) VALUES (?, ?);"),
                                        {key, QStringLiteral("old %1").arg(key)}));
            // Both %1 take the key, giving "5 old 5", the form the query below builds. The keys in
            // existing must be listed in rising order, since that query sorts by INDEX_.
            before.append(QStringLiteral("%1 old %1").arg(key));
        }
        ImportRunState state;
        ImportErrorLog errors;
        ImportRecordLoop loop(db, state, errors);
        int built = 0;
        const bool ok = loop.run(c.rows + 1, rows(1, c.rows), [&](int row, ImportRecord &record) {
            ++built;
            record.set(QStringLiteral("Name"), QStringLiteral("new %1").arg(row));
            return ImportRecordLoop::RowResult::Insert;
        });
        EXPECT_EQ(ok, c.imported);
        EXPECT_EQ(column(QStringLiteral("SELECT INDEX_ || ' ' || Name FROM T WHERE Name LIKE 'old %' ORDER BY INDEX_")),
                  before)
            << "every record that was there keeps its values";
        QStringList added;
        for (qint64 key : c.newKeys)
            added.append(QString::number(key));
        EXPECT_EQ(column(QStringLiteral("SELECT INDEX_ FROM T WHERE Name LIKE 'new %' ORDER BY INDEX_")), added);
        if (c.imported) {
            EXPECT_TRUE(m_prompt.keys().isEmpty());
        } else {
            EXPECT_EQ(built, 0) << "refused before its first row";
            EXPECT_EQ(m_prompt.keys(), QStringList{QStringLiteral("CARD_KEYS_EXHAUSTED")});
            EXPECT_EQ(loop.committed().records, 0);
        }
        db.Close();
    }
}

TEST_F(ImportTest, ProgressFollowsTheRowNumber)
{
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db);
    ImportRunState state;
    ImportErrorLog errors;
    ImportRecordLoop loop(db, state, errors);
    std::vector<int> seen;
    // One hundred data rows and the header. The builder runs before its own row is counted: row 5
    // sees 0, and row 6 sees the 100 that row 5 left.
    ASSERT_TRUE(loop.run(101, {5, 6, 7}, [&](int, ImportRecord &) {
        seen.push_back(state.progress());
        return ImportRecordLoop::RowResult::Insert;
    }));
    EXPECT_EQ(seen, (std::vector<int>{0, 100, 100})) << "rows 5 to 7 of 100 reach 100 % at the first imported row";
}

TEST_F(ImportTest, BuilderStopRollsBackTheOpenBatch)
{
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    openCardTable(db);
    ImportRunState state;
    ImportErrorLog errors;
    ImportRecordLoop loop(db, state, errors);
    // Rows 1 to 100 are committed; rows 101 to 109 are in the open batch when Stop comes, so the
    // count of 100 proves their rollback.
    EXPECT_FALSE(loop.run(121, rows(1, 120), [](int row, ImportRecord &) {
        return row == 110 ? ImportRecordLoop::RowResult::Stop : ImportRecordLoop::RowResult::Insert;
    }));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM T")), QStringList{QStringLiteral("100")});
}

// The durability of the batches: a process killed inside its fourth batch leaves a
// sound file with exactly the three committed batches.
TEST_F(ImportTest, KilledRunKeepsCommittedBatchesOfASoundFile)
{
    {
        // The scope ends this connection before the fork, because an SQLite connection must not be
        // carried into a child process.
        SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
        openCardTable(db);
    }
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
        // _exit leaves the child at once; a plain return would go back into googletest and run the
        // fixture's teardown in the child too.
        if (!db.Open(dbPath(), QStringLiteral("T")))
            _exit(3);
        ImportRunState state;
        ImportErrorLog errors;
        ImportRecordLoop loop(db, state, errors);
        loop.run(1001, rows(1, 1000), [](int row, ImportRecord &record) {
            record.set(QStringLiteral("Name"), QStringLiteral("row %1").arg(row));
            // Row 350 lies in the fourth batch, with 301 to 349 in an open transaction. SIGKILL
            // cannot be caught, so no destructor or rollback runs.
            if (row == 350)
                raise(SIGKILL);
            return ImportRecordLoop::RowResult::Insert;
        });
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    sqlite3 *db = nullptr;
    // Opened for writing, since rolling back a hot journal changes the file. This has to come
    // before column(), whose connection is read-only.
    ASSERT_EQ(sqlite3_open(dbPath().toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "SELECT count(*) FROM T", nullptr, nullptr, nullptr); // rolls the hot journal back
    sqlite3_close(db);
    EXPECT_EQ(column(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    // Count, lowest and highest key in one text: 300 different keys from 1 to 300 leave no room
    // for a gap.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) || ' ' || min(INDEX_) || ' ' || max(INDEX_) FROM T")),
              QStringList{QStringLiteral("300 1 300")});
}

} // namespace
