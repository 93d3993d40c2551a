// Record writes: adds with their key and pictures, write-backs and cell edits that are
// whole or nothing, deletes and marks of the selected records in batches, refusals of
// the card database told with the records they left, and the EAN value checks.

#include "EanDesignFixture.h"
#include "ProgramTexts.h"
#include "ProjectFixture.h"

#include "database/DatabaseConstants.h"
#include "database/PrintJobRows.h"
#include "database/RecordCellView.h"
#include "database/RecordPreviewHooks.h"

#include "document/CGBar.h"
#include "document/CWObj.h"
#include "document/CardObjectFactory.h"
#include "document/DesignState.h"

#include "foundation/ProjectPaths.h"
#include "foundation/texts/DatabaseReason.h"
#include "foundation/texts/MessageBoxes.h"

#include <QImage>

#include <sqlite3.h>

#include <functional>
#include <limits>
#include <optional>

namespace {

using namespace Qt::StringLiterals;

// The record grid as a log of what the writes did to it.
class FakeCells : public RecordCellView
{
public:
    // fill() sets this to n + 2: two rows come before the records, so the record with key k shows
    // on row k + 1. After fill(3) keys 1 to 3 are on rows 2 to 4.
    int rows = 0;
    QList<int> selected;
    int current = -1;
    QHash<int, std::uint32_t> colours;
    // Keyed by {row, column}; the columns follow the order of Card_tbl, so 0 is the key, 3 is Name
    // and 5 is Photo.
    QHash<QPair<int, int>, QString> texts;
    QHash<QPair<int, int>, bool> pictures; // true: a picture shows

    int rowCount() const override { return rows; }
    void setRowCount(int r) override { rows = r; }
    QList<int> selectedRows() const override { return selected; }
    void setCurrentRow(int row) override { current = row; }
    void setRowColour(int row, std::uint32_t colour) override { colours[row] = colour; }
    void setRowHeight(int, int) override {}
    void setCellText(int row, int column, const QString &text) override { texts[{row, column}] = text; }
    // A null image is logged as false, not left out, so a test can tell a cell that was cleared
    // from one that was never written by the default it passes to value().
    void setCellPicture(int row, int column, const QImage &picture) override { pictures[{row, column}] = !picture.isNull(); }
};

// Accepts every settlement and keeps the last status for each record key. Tests read it with -1 as
// the default, because 0 is a status the code really sends.
class FakeJobs : public PrintJobRows
{
public:
    QHash<qint64, int> settled;
    bool settleJobOfRecord(qint64 recordIndex, int status) override
    {
        settled[recordIndex] = status;
        return true;
    }
};

// Collects every statement the connection runs with its bound values.
int traceStatement(unsigned, void *context, void *statement, void *)
{
    // The context is the list that statementsOf() handed to sqlite3_trace_v2, so it must live
    // until the trace is switched off.
    auto *log = static_cast<QStringList *>(context);
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
    log->append(QString::fromUtf8(sql));
    // sqlite3_expanded_sql returns memory the caller owns; the text is copied into the log before
    // it is released here.
    sqlite3_free(sql);
    return 0;
}

// Gives each test a fresh Card_tbl in the project database, with the grid and the print jobs
// replaced by logs. Tests fill the table by raw SQL, call a write method of db, then read the
// table back by SQL and compare it with what reached the grid, the jobs and the prompts.
class RecordWriteTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The project paths are a global pointer to db; TearDown clears it again so that it does
        // not outlast this test.
        Utils::SetProjectPaths(&db);
        ASSERT_TRUE(db.OpenDatabase());
        run(u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT, "
            "CARDINDEX TEXT, Photo BLOB, Photo_CONFIG TEXT)"_s);
        // The table has to exist before its columns are read; setValues() later walks the
        // m_tableFields list of those columns.
        ASSERT_TRUE(db.CheckDBFieldInfo());
        db.m_databaseKind = 2;
        // Three columns are bound. PRTMARK is not among them, so a mark reaches a record through
        // the write methods' own arguments and not through a binding.
        db.m_bindings = {{u"Name"_s, u"Name"_s, 100, 10, 10, 0},
                         {u"CARDINDEX"_s, u"CARDINDEX"_s, 100, 10, 10, 0},
                         {u"Photo"_s, u"Photo"_s, 100, 11, 11, 0}};
        db.setRecordCells(&cells);
        db.setPrintJobRows(&jobs);
    }
    void TearDown() override
    {
        // cells and jobs belong to this class and are destroyed before the members of the base
        // class, so db must drop its pointers to them first.
        db.setRecordCells(nullptr);
        db.setPrintJobRows(nullptr);
        Utils::SetProjectPaths(nullptr);
        ProjectFixture::TearDown();
    }
    // A failed ASSERT in here leaves this helper, not the calling test: the test is reported as
    // failed but its next lines still run.
    void run(const QString &sql) { ASSERT_TRUE(db.cardDatabase().PrepareQuery(sql)) << sql.toStdString(); }
    // n records 1..n named N1..Nn; the grid shows them all.
    void fill(int n)
    {
        // The first SELECT yields 1 whatever the limit is, so fill(0) would still insert one
        // record; a test that wants an empty table must not call it. Keys start at 1, so those
        // keys must be free beforehand.
        run(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Card_tbl (INDEX_, PRTMARK, PRTINFO, Name) SELECT i, '', '', 'N' || i FROM n"_s.arg(n));
        // The records came in by raw SQL, past the write methods of db, so db is told of the
        // change and its index snapshot is taken anew.
        db.recordsChanged();
        ASSERT_TRUE(db.refreshIndexSnapshot());
        cells.rows = n + 2;
    }
    QString value(const QString &column, qint64 key)
    {
        // NULL comes back as '<null>', so a test that expects an empty string for an existing
        // record also rules out NULL. The column name cannot be a bound value and is quoted as an
        // identifier; the key is bound.
        QString out;
        db.cardDatabase().PrepareQueryGeString(
            u"SELECT ifnull(%1, '<null>') FROM Card_tbl WHERE INDEX_ = ?"_s.arg(SqlText::quoteIdentifier(column)), out,
            {key});
        return out;
    }
    // Tells three states apart: -1 for a NULL picture, 0 for an empty blob and the byte count
    // otherwise, for example 2 for x'0102'.
    int blobSize(qint64 key)
    {
        int size = -1;
        db.cardDatabase().PrepareQueryGetInt(u"SELECT ifnull(length(Photo), -1) FROM Card_tbl WHERE INDEX_ = ?"_s, size,
                                             {key});
        return size;
    }
    int count()
    {
        // Starts at -1 so that a query that fails is not taken for an empty table.
        int n = -1;
        db.cardDatabase().PrepareQueryGetInt(u"SELECT COUNT(*) FROM Card_tbl"_s, n);
        return n;
    }
    void setValues(const QString &name, const QString &photo, const QString &mark = QString())
    {
        // Every field is emptied first, so nothing from an earlier case stays in the edit values.
        // The value of Photo is the path of a picture file, not its bytes.
        for (TableFieldEntry &field : db.m_tableFields) {
            field.value.clear();
            if (field.name == u"Name"_s)
                field.value = name;
            else if (field.name == u"Photo"_s)
                field.value = photo;
            else if (field.name == u"PRTMARK"_s)
                field.value = mark;
            else if (field.name == u"CARDINDEX"_s)
                field.value = u"C-77"_s;
        }
    }
    QString picture(const QString &name)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString file = path(name);
        // The format is given outright, so the extension has no say in the content. A .TIFF name
        // gets real PNG data: when that file is refused, it is not for being unreadable.
        image.save(file, name.endsWith(u".TIFF"_s) ? "PNG" : "JPG");
        return file;
    }
    // Every statement run while the function runs.
    QStringList statementsOf(const std::function<void()> &action)
    {
        QStringList log;
        sqlite3_trace_v2(db.cardDatabase().handle(), SQLITE_TRACE_STMT, traceStatement, &log);
        action();
        // Switched off before the log is handed back, since SQLite would otherwise go on calling
        // traceStatement with a pointer to a list that is gone.
        sqlite3_trace_v2(db.cardDatabase().handle(), 0, nullptr, nullptr);
        return log;
    }

    FakeCells cells;
    FakeJobs jobs;
};

// Each case expects the key after the largest one and the new record on the row that followed the
// last one. Picture trouble costs the picture and not the record: the add still succeeds and Name
// is stored.
TEST_F(RecordWriteTest, AddTakesTheNextKeyAndStoresOnlyAcceptedPictures)
{
    const struct
    {
        const char *what;
        int existing;
        QString photo;
        bool mark;
        qint64 key;
        int storedPicture; // 1 stored, 0 refused
    } cases[] = {
        {"key 1 in an empty table", 0, QString(), false, 1, 0},
        {"photo.JPG: the extension compared in lower case", 3, u"photo.JPG"_s, false, 4, 1},
        {"photo.TIFF is not stored, the record is", 2, u"photo.TIFF"_s, false, 3, 0},
        {"mark with an empty PRTMARK stores *", 5, QString(), true, 6, 0},
        {"fake.jpg is no picture: the record without it", 1, u"fake.jpg"_s, false, 2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        run(u"DELETE FROM Card_tbl"_s);
        cells = FakeCells();
        // The empty-table case must skip fill(), which inserts at least one record.
        if (c.existing)
            fill(c.existing);
        QString photo;
        if (c.photo == u"fake.jpg"_s)
            photo = write(c.photo, "text, not a picture");
        else if (!c.photo.isEmpty())
            photo = picture(c.photo);
        setValues(u"Kim"_s, photo);
        // Read before the add, as the new record goes below the present rows. With 3 records rows
        // is 5, so the record with key 4 lands on row 5 and its first cell shows 4.
        const int row = cells.rows;
        ASSERT_TRUE(db.SQLite_AddRecordSet(c.mark, 42));
        EXPECT_EQ(count(), c.existing + 1);
        EXPECT_EQ(value(u"Name"_s, c.key), u"Kim"_s);
        // A field whose name merely holds INDEX keeps its own value.
        EXPECT_EQ(value(u"CARDINDEX"_s, c.key), u"C-77"_s);
        // NULL and an empty blob both count as no picture here.
        EXPECT_EQ(blobSize(c.key) > 0 ? 1 : 0, c.storedPicture);
        EXPECT_EQ(cells.pictures.value({row, 5}, false), c.storedPicture == 1);
        EXPECT_EQ(value(u"PRTMARK"_s, c.key), c.mark ? u"*"_s : QString());
        // The default of 0 stands for a row that was not coloured, which is what an add without a
        // mark must leave.
        EXPECT_EQ(cells.colours.value(row, 0), c.mark ? 0xD3D6FFu : 0u);
        EXPECT_EQ(cells.texts.value({row, 0}), QString::number(row - 1));
    }
}

// If a failed read of the largest key were taken as 0, the next key would be 1, which belongs to
// N1. The add has to stop with a message instead, and N1 must still be there.
TEST_F(RecordWriteTest, AddNeverReplacesARecordWhenTheKeyCannotBeRead)
{
    fill(1);
    setValues(u"Lee"_s, QString());
    // The largest key cannot be read while its table is renamed away.
    db.m_tableName = u"Gone_tbl"_s;
    EXPECT_FALSE(db.SQLite_AddRecordSet(false, 0));
    // Put back at once, so that db works on the real table again; the helpers below name Card_tbl
    // themselves.
    db.m_tableName = u"Card_tbl"_s;
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(value(u"Name"_s, 1), u"N1"_s);
    EXPECT_TRUE(prompts.keys().contains(u"M0123"_s));
}

// A table from elsewhere: Add Card takes the key after a largest of 2^32 + 5 whole, and
// at the highest key there is none after it: the record is refused with a message, never
// given a key that wraps round onto another record's.
TEST_F(RecordWriteTest, AddTakesTheKeyAfterA64BitLargestOrRefusesAtTheTop)
{
    const struct
    {
        const char *what;
        // Cut to 32 bits, 2^32 + 5 would become 5 and the new record would get key 6. The other
        // two cases sit on either side of the highest key a 64-bit column can hold.
        qint64 largest;
        bool added;
    } cases[] = {
        {"largest 2^32 + 5", (qint64(1) << 32) + 5, true},
        {"largest 2^63 - 2: the last key is taken", std::numeric_limits<qint64>::max() - 1, true},
        {"largest 2^63 - 1: no key left", std::numeric_limits<qint64>::max(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        run(u"DELETE FROM Card_tbl"_s);
        cells = FakeCells();
        fill(2);
        // Moves N2 from key 2 to the largest key of the case, leaving N1 at 1 as the record that a
        // wrapped key could hit.
        ASSERT_TRUE(db.cardDatabase().PrepareQuery(u"UPDATE Card_tbl SET INDEX_ = ? WHERE INDEX_ = 2"_s, {c.largest}));
        prompts.clear();
        setValues(u"Kim"_s, QString());
        EXPECT_EQ(db.SQLite_AddRecordSet(false, 0), c.added);
        EXPECT_EQ(count(), c.added ? 3 : 2);
        EXPECT_EQ(value(u"Name"_s, 1), u"N1"_s);
        EXPECT_EQ(value(u"Name"_s, c.largest), u"N2"_s) << "the record at the largest key stays";
        if (c.added) {
            // The sum is formed in this branch alone: at 2^63 - 1 adding one would overflow a
            // signed 64-bit number.
            EXPECT_EQ(value(u"Name"_s, c.largest + 1), u"Kim"_s);
            EXPECT_TRUE(prompts.keys().isEmpty());
        } else {
            EXPECT_EQ(prompts.keys(), QStringList{u"CARD_KEYS_EXHAUSTED"_s});
        }
    }
}

// Works on grid row 3, which is the record with key 2. The three steps build on each other: the
// name Ann written by the first is what the two refused writes must leave in place.
TEST_F(RecordWriteTest, WriteBackIsWholeOrNothing)
{
    fill(3);
    run(u"UPDATE Card_tbl SET Photo = x'0102' WHERE INDEX_ = 2"_s);
    const QString notAPicture = write(u"fake.jpg"_s, "this is text, not a picture");

    // An empty path clears the picture.
    setValues(u"Ann"_s, QString());
    ASSERT_EQ(db.ModifyRecordSet(3, false), 1);
    EXPECT_EQ(value(u"Name"_s, 2), u"Ann"_s);
    // 0 and not -1: clearing a picture stores an empty blob, not NULL.
    EXPECT_EQ(blobSize(2), 0);
    // The default is true, so this passes only if the write really sent a null picture to the
    // cell.
    EXPECT_FALSE(cells.pictures.value({3, 5}, true));

    // A picture that cannot be stored changes nothing, not even the columns before it.
    run(u"UPDATE Card_tbl SET Photo = x'0102' WHERE INDEX_ = 2"_s);
    // Name is bound before Photo, so a write that went column by column would already have stored
    // Bob when the picture failed.
    setValues(u"Bob"_s, notAPicture);
    EXPECT_EQ(db.ModifyRecordSet(3, false), 0);
    EXPECT_EQ(value(u"Name"_s, 2), u"Ann"_s);
    EXPECT_EQ(blobSize(2), 2);

    // A bound column missing from the table: a message, nothing written.
    db.m_bindings.append({u"Gone"_s, u"Gone"_s, 100, 10, 10, 0});
    // The column is added to the lists db keeps, not to Card_tbl, so the statement built from them
    // names a column SQLite does not know.
    db.m_tableFields.append({u"Gone"_s, 10, u"x"_s});
    setValues(u"Cy"_s, QString());
    prompts.clear();
    EXPECT_EQ(db.ModifyRecordSet(3, true), 0);
    EXPECT_EQ(value(u"Name"_s, 2), u"Ann"_s);
    // This write was called with true, so the mark is checked as well: it must not be set when the
    // columns are refused.
    EXPECT_EQ(value(u"PRTMARK"_s, 2), QString());
    EXPECT_FALSE(prompts.keys().isEmpty());
}

TEST_F(RecordWriteTest, CellEditsStoreQuotesExactly)
{
    fill(2);
    // Pasted into the SQL, the second text would close the literal and turn the rest of the
    // statement, a WHERE clause included, into a comment. That is why record 2 and the record
    // count are checked after each edit. The last text must be stored as empty, not as NULL.
    for (const QString &text : {u"O'Brien"_s, u"x' --"_s, u"\"quoted\" 'twice''"_s, QString()}) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(db.EditRecordCell(2, 3, text));
        EXPECT_EQ(value(u"Name"_s, 1), text);
        EXPECT_EQ(value(u"Name"_s, 2), u"N2"_s);
        EXPECT_EQ(cells.texts.value({2, 3}), text);
        EXPECT_EQ(count(), 2);
    }
    // A picture cell takes the file through ImageTmp and leaves no copy behind.
    ASSERT_TRUE(db.EditRecordCell(3, 5, picture(u"face.jpg"_s)));
    EXPECT_GT(blobSize(2), 0);
    // The folder is joined without a separator, so m_projectFolder has to end in one; otherwise
    // this would look in the wrong place and pass for nothing.
    EXPECT_FALSE(QFileInfo::exists(db.m_projectFolder + u"ImageTmp/replace_record_temp.jpg"_s));
    EXPECT_TRUE(cells.pictures.value({3, 5}));
}

// Traces the statements of one delete of 1000 records and counts the keys in each, which pins the
// batches to 501 and then the remaining 499.
TEST_F(RecordWriteTest, DeletesGoInBatchesOf501ThenAtMost500)
{
    fill(1000);
    for (int r = 2; r < 1002; ++r)
        cells.selected.append(r);
    cells.rows = 1010; // not every row selected: the selected rows themselves
    const QStringList statements = statementsOf([&] { EXPECT_EQ(db.DeleteSelectedRecords(), 1); });
    QList<int> terms;
    for (const QString &sql : statements) {
        // Each key in the condition brings its own mention of INDEX_, so the number of mentions is
        // the size of the batch.
        if (sql.startsWith(u"DELETE"_s))
            terms.append(int(sql.count(u"INDEX_"_s)));
    }
    EXPECT_EQ(terms, (QList<int>{501, 499}));
    EXPECT_EQ(count(), 0);
}

TEST_F(RecordWriteTest, AFailingBatchRollsTheWholeDeleteBack)
{
    fill(1000);
    // With keys taken in grid order, the first batch holds 1 to 501 and has been deleted by the
    // time key 900 stops the second. ABORT undoes just the failing statement and leaves the
    // transaction open, so getting all 1000 back needs a rollback of the whole.
    run(u"CREATE TRIGGER keep BEFORE DELETE ON Card_tbl WHEN old.INDEX_ = 900 BEGIN SELECT RAISE(ABORT, 'kept'); END"_s);
    for (int r = 2; r < 1002; ++r)
        cells.selected.append(r);
    cells.rows = 1010;
    EXPECT_EQ(db.DeleteSelectedRecords(), 0);
    EXPECT_EQ(count(), 1000);
}

TEST_F(RecordWriteTest, DeleteAsksFirstAndNeedsASelection)
{
    fill(3);
    // With nothing selected the answer is a message alone; the question about deleting is not
    // asked.
    EXPECT_EQ(db.DeleteSelectedRecords(), 0);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0050"_s});
    cells.selected = {3};
    prompts.setAnswer(PromptButton::Cancel);
    EXPECT_EQ(db.DeleteSelectedRecords(), 0);
    EXPECT_EQ(count(), 3);
    // The prompts were not cleared in between, so the two are the earlier message and the question
    // just cancelled.
    ASSERT_EQ(prompts.requests().size(), 2);
    // The question's first argument begins with the number of selected records.
    EXPECT_TRUE(prompts.requests().last().arguments.value(0).startsWith(u"1 "_s));
}

// Marks and then clears the same selection, and checks the three places a mark shows: PRTMARK in
// the table, the colour of the row and the status of the record's print job.
TEST_F(RecordWriteTest, MarksReachTheSelectedRecords)
{
    const struct
    {
        const char *what;
        int records;
        // Grid rows, while marked holds keys, one lower: rows 7, 3 and 5 are the records 6, 2 and
        // 4.
        QList<int> selected;
        QList<qint64> marked;
    } cases[] = {
        // All 120 rows selected: records far outside the 50-record window too.
        {"every row selected", 120, [] { QList<int> all; for (int r = 2; r < 122; ++r) all.append(r); return all; }(), {1, 60, 120}},
        {"rows reported out of order", 10, {7, 3, 5}, {2, 4, 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        run(u"DELETE FROM Card_tbl"_s);
        cells = FakeCells();
        // The keys of the two cases overlap, so a job settled in the first would otherwise pass
        // for one of the second.
        jobs.settled.clear();
        fill(c.records);
        cells.selected = c.selected;
        ASSERT_EQ(db.MarkSelectedRecords(1), 1);
        for (const qint64 key : c.marked)
            EXPECT_EQ(value(u"PRTMARK"_s, key), u"*"_s) << key;
        for (const int row : c.selected) {
            EXPECT_EQ(cells.colours.value(row), 0xC0F4FAu) << row;
            EXPECT_EQ(jobs.settled.value(row - 1, -1), 3) << row; // record row - 1 shows there
        }
        ASSERT_EQ(db.MarkSelectedRecords(0), 1);
        for (const qint64 key : c.marked)
            EXPECT_EQ(value(u"PRTMARK"_s, key), QString()) << key;
        EXPECT_EQ(cells.colours.value(c.selected.first()), 0xFFFFFFu);
        // The default of -1 shows that status 0 was really sent and is not just a missing entry.
        EXPECT_EQ(jobs.settled.value(c.selected.first() - 1, -1), 0);
    }
}

// A second connection holds the write lock while an add, a write-back and a cell edit are tried.
// Each must fail with its own message, and both records must keep their names.
TEST_F(RecordWriteTest, ALockedDatabaseWritesNothing)
{
    fill(2);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(db.m_databasePath.toUtf8().constData(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once but still lets others read. The add can therefore
    // read the largest key and is refused only at its write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    setValues(u"Zed"_s, QString());
    EXPECT_FALSE(db.SQLite_AddRecordSet(false, 0));
    EXPECT_EQ(db.ModifyRecordSet(2, false), 0);
    EXPECT_FALSE(db.EditRecordCell(3, 3, u"Zed"_s));
    // The lock is given up and the connection closed before the table is read again, so nothing
    // holds the file when the test ends.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Each refusal told once with its records, not as the wrapper's "busy" box on top.
    EXPECT_EQ(prompts.keys(), (QStringList{u"RECORD_NOT_ADDED"_s, u"RECORD_NOT_CHANGED"_s, u"RECORD_NOT_CHANGED"_s}));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(value(u"Name"_s, 1), u"N1"_s);
    EXPECT_EQ(value(u"Name"_s, 2), u"N2"_s);
}

TEST_F(RecordWriteTest, ImportBufferHoldsOneEmptyRecordOfEveryColumn)
{
    run(u"ALTER TABLE Card_tbl ADD COLUMN Old_Delete TEXT"_s);
    // The columns were read in SetUp, before Old_Delete existed, so they have to be loaded again.
    ASSERT_TRUE(db.LoadDBColumns());
    QStringList columns;
    for (const RecordColumn &column : db.cardDatabase().recordBuffer()) {
        columns << u"%1 %2 %3"_s.arg(column.name, column.declaredType).arg(column.hidden);
        // One empty value, not an empty list: the buffer holds a single blank record.
        EXPECT_EQ(column.values, QStringList{QString()}) << column.name.toStdString();
    }
    // Photo keeps its BLOB type, while INDEX_, declared INTEGER in the table, is given as TEXT
    // like the others. Old_Delete is the one column reported as hidden.
    EXPECT_EQ(columns, (QStringList{u"INDEX_ TEXT 0"_s, u"PRTMARK TEXT 0"_s, u"PRTINFO TEXT 0"_s, u"Name TEXT 0"_s,
                                    u"CARDINDEX TEXT 0"_s, u"Photo BLOB 0"_s, u"Photo_CONFIG TEXT 0"_s,
                                    u"Old_Delete TEXT 1"_s}));
}

// The hook logs the keys and rows it is given. Both lists keep the order of the selection and
// match by position: rows 4 and 2 go with keys 3 and 1.
TEST_F(RecordWriteTest, PreviewsAreSavedForTheSelectedRecords)
{
    class Previews : public RecordPreviewHooks
    {
    public:
        QList<qint64> keys;
        QList<int> rows;
        bool refreshDesign() override { return true; }
        int savePreviewBitmaps(const QList<qint64> &k, const QList<int> &r) override
        {
            keys = k;
            rows = r;
            return 1;
        }
        void loadPreviewPage(int) override {}
        void drawPreviewPage(int) override {}
    } previews;
    db.setPreviewHooks(&previews);
    fill(5);
    EXPECT_EQ(db.SaveSelectedPreviews(), 0);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0050"_s});
    cells.selected = {4, 2};
    EXPECT_EQ(db.SaveSelectedPreviews(), 1);
    EXPECT_EQ(previews.keys, (QList<qint64>{3, 1}));
    EXPECT_EQ(previews.rows, (QList<int>{4, 2}));
    // previews is a local object and db outlives it. An ASSERT added above this line could return
    // early and leave db with a dangling pointer.
    db.setPreviewHooks(nullptr);
}

// An EAN-13 code has 12 digits of data and a check digit, so 12 is what a field under the barcode
// may hold. Both calls return 1 for a value that fits and 0 for one that is too long; the trim
// then also cuts it.
TEST_F(RecordWriteTest, EanValuesAreCutToWhatTheBarcodeTakes)
{
    ASSERT_TRUE(PlaceEan13Field(db, u"Name"_s));
    // Position in m_tableFields, which follows the table: INDEX_, PRTMARK, PRTINFO, Name.
    const int name = 3;
    ASSERT_EQ(db.m_tableFields[name].name, u"Name"_s);

    const struct
    {
        QString value;
        int check, trim;
        QString trimmed;
    } cases[] = {
        {u"1234567890123"_s, 0, 0, u"123456789012"_s},
        {u"123456789012"_s, 1, 1, u"123456789012"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        db.m_tableFields[name].value = c.value;
        // Checked before the trim, which changes the value: afterwards 1234567890123 would already
        // be 123456789012.
        EXPECT_EQ(db.CheckBarcodeValue(name), c.check);
        EXPECT_EQ(db.TrimBarcodeValue(name), c.trim);
        EXPECT_EQ(db.m_tableFields[name].value, c.trimmed);
    }
    // A barcode elsewhere on the card does not limit this field.
    db.m_designFields[0].x = 41;
    // The loop left 12 digits, so the long value is set again; it now counts as fitting because
    // the barcode no longer lies on the field.
    db.m_tableFields[name].value = u"1234567890123"_s;
    EXPECT_EQ(db.TrimBarcodeValue(name), 1);
    // The design state is shared by the whole process, so the barcode placed here must not reach
    // the next test.
    DesignState::current().reset();
}

// Record writes the card database refuses are told, once: the box names every record the
// write would have changed (the write is one transaction, so none of them changed) and
// the database's reason, and the wrapper's own box does not come on top. Whatever the
// refusal (a trigger, a connection that may only read, another program's lock), the
// records and the grid stay as they were.
TEST_F(RecordWriteTest, EachRefusalNamesEveryRecordAndTheReasonAndChangesNothing)
{
    // Loaded first, since the expected reasons further down are built from the program's texts.
    const ProgramTexts texts(0);
    ASSERT_TRUE(texts.loaded());
    fill(4);
    // Lets a wrong write show in both directions: marking records 1, 3 and 4 would change 1 and 3,
    // clearing them would change 4.
    run(u"UPDATE Card_tbl SET PRTMARK = '*' WHERE INDEX_ IN (2, 4)"_s);
    // A picture of the table as text, here "|N1", "*|N2", "|N3", "*|N4" and the count "4", so that
    // one comparison covers marks, names and the number of records.
    const auto records = [&] {
        QStringList rows;
        for (qint64 key = 1; key <= 4; ++key)
            rows << value(u"PRTMARK"_s, key) + u'|' + value(u"Name"_s, key);
        return rows << QString::number(count());
    };
    const QStringList before = records();
    const QString path = db.m_databasePath;

    struct Refusal
    {
        const char *what;
        // make brings the refusal about and lift ends it; every command runs between the two, and
        // lift has to undo make fully for the next refusal to start clean.
        std::function<void()> make;
        std::function<void()> lift;
        QString reason;
        // Reads are refused too: an add, which reads the largest key first, says so itself.
        bool readsRefused = false;
    };
    // Empty until the lock case opens it, so the other refusals run without a second connection on
    // the file.
    std::optional<SQLiteWrapper> other;
    const QList<Refusal> refusals{
        {"a trigger",
         [&] {
             // One trigger for each kind of write, as a delete or an insert would not fire the one
             // for updates. All raise the same text, so one expected reason serves every command.
             run(u"CREATE TRIGGER hold_changes BEFORE UPDATE ON Card_tbl BEGIN SELECT RAISE(ABORT, 'audit hold'); END"_s);
             run(u"CREATE TRIGGER hold_records BEFORE DELETE ON Card_tbl BEGIN SELECT RAISE(ABORT, 'audit hold'); END"_s);
             run(u"CREATE TRIGGER hold_new BEFORE INSERT ON Card_tbl BEGIN SELECT RAISE(ABORT, 'audit hold'); END"_s);
         },
         [&] {
             run(u"DROP TRIGGER hold_changes"_s);
             run(u"DROP TRIGGER hold_records"_s);
             run(u"DROP TRIGGER hold_new"_s);
         },
         Utils::DatabaseReason(SQLITE_CONSTRAINT_TRIGGER, u"audit hold"_s)},
        {"a connection that may only read", [&] { run(u"PRAGMA query_only = ON"_s); },
         [&] { run(u"PRAGMA query_only = OFF"_s); }, Utils::PromptText({PromptKind::Error, u"DATABASE_REASON_READ_ONLY"_s, {}})},
        {"another program's lock",
         [&] {
             other.emplace();
             ASSERT_TRUE(other->Open(path, u"Card_tbl"_s));
             // EXCLUSIVE, unlike IMMEDIATE, also keeps readers out when the database uses a
             // rollback journal; hence the true at the end of this entry.
             ASSERT_TRUE(other->PrepareQuery(u"BEGIN EXCLUSIVE"_s));
         },
         [&] {
             other->RollBack();
             other.reset();
         },
         Utils::PromptText({PromptKind::Error, u"DATABASE_REASON_IN_USE"_s, {}}), true},
    };
    const struct
    {
        const char *what;
        QString refusal;
        // Keys the box must list. The selection is rows 2, 4 and 5, so records 1, 3 and 4; the two
        // edits work on row 4, so record 3; an add has no record to name yet.
        QList<qint64> named;
        // Returns int for all commands; the two calls that return bool are converted, so 0 means
        // refused throughout.
        std::function<int()> write;
        bool reads = false;
    } commands[] = {
        {"Mark as Printed", u"RECORDS_NOT_MARKED_PRINTED"_s, {1, 3, 4}, [&] { return db.MarkSelectedRecords(1); }},
        {"Clear Printed Mark", u"RECORDS_MARK_NOT_CLEARED"_s, {1, 3, 4}, [&] { return db.MarkSelectedRecords(0); }},
        {"Delete Card", u"RECORDS_NOT_DELETED"_s, {1, 3, 4}, [&] { return db.DeleteSelectedRecords(); }},
        {"a cell edited in the grid", u"RECORD_NOT_CHANGED"_s, {3}, [&] { return int(db.EditRecordCell(4, 3, u"Changed"_s)); }},
        {"Edit Card", u"RECORD_NOT_CHANGED"_s, {3}, [&] {
             // Set inside the command because the edit values are shared: the add below fills the
             // same fields.
             setValues(u"Changed"_s, QString());
             return db.ModifyRecordSet(4, false);
         }},
        {"Add Card", u"RECORD_NOT_ADDED"_s, {}, [&] {
             setValues(u"New"_s, QString());
             return int(db.SQLite_AddRecordSet(false, 0));
         }, true},
    };
    for (const Refusal &refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        refusal.make();
        for (const auto &command : commands) {
            SCOPED_TRACE(command.what);
            if (command.reads && refusal.readsRefused)
                continue;
            // Selection, logs and prompts start afresh for each command, so a leftover from one
            // cannot be blamed on the next.
            cells.selected = {2, 4, 5};
            cells.colours.clear();
            cells.texts.clear();
            prompts.clear();
            prompts.setAnswer(PromptButton::Ok);
            EXPECT_EQ(command.write(), 0);
            // Delete asks first (its question has no key of its own).
            QStringList told = prompts.keys();
            told.removeAll(QString());
            // An ASSERT, because the lines below take the last request and need it to be this
            // refusal.
            ASSERT_EQ(told, QStringList{command.refusal}) << "one box, no other on top";
            const QString text = Utils::PromptText(prompts.requests().last());
            EXPECT_TRUE(text.contains(refusal.reason + u'.')) << text.toStdString();
            // Compared with whole lines of the box, so a digit elsewhere in the text does not
            // count as a record being named.
            for (const qint64 key : command.named)
                EXPECT_TRUE(text.split(u'\n').contains(Utils::PromptText({PromptKind::Error, u"RECORD_LINE"_s, {QString::number(key)}})))
                    << key << ": " << text.toStdString();
            EXPECT_TRUE(cells.colours.isEmpty()) << "a row was painted";
            EXPECT_TRUE(cells.texts.isEmpty()) << "a cell was changed";
            // Not cleared between commands, so it stands for all the writes tried so far.
            EXPECT_TRUE(jobs.settled.isEmpty()) << "a print job was settled";
        }
        // Lifted before the table is read, because under the exclusive lock the reads in records()
        // would be refused too. The comparison then covers all commands of this refusal at once.
        refusal.lift();
        EXPECT_EQ(records(), before);
    }
    // Lifted, the same writes go through: the refusals left nothing behind.
    cells.selected = {2};
    prompts.clear();
    EXPECT_EQ(db.MarkSelectedRecords(1), 1);
    EXPECT_TRUE(prompts.keys().isEmpty()) << prompts.keys().join(u' ').toStdString();
    EXPECT_EQ(value(u"PRTMARK"_s, 1), u"*"_s);
}

} // namespace
