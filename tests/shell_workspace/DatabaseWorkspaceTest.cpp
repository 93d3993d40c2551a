// The database workspace's commands on a project's card table: the current row after a
// delete, a delete refused while a card among the selection is in print, deleting the
// last record, the record filter and its refusal, disconnecting with and without a
// printer library device, and the month's print history.

#include "ProjectFixture.h"

#include "FieldlessDesignSdk.h"
#include "database/RecordCellView.h"
#include "shell/workspace/DatabaseWorkspaceCommands.h"

#include "foundation/ProjectPaths.h"

#include <QDate>
#include <QDir>

namespace {

using namespace Qt::StringLiterals;
using Commands = DatabaseWorkspaceCommands;

// Row colours are dropped, so a delete that is refused in these tests cannot owe it to a colour
// set on the grid.
class Cells : public RecordCellView
{
public:
    int rows = 0;
    QList<int> selected;
    int rowCount() const override { return rows; }
    void setRowCount(int r) override { rows = r; }
    QList<int> selectedRows() const override { return selected; }
    void setCurrentRow(int) override {}
    void setRowColour(int, std::uint32_t) override {}
    void setRowHeight(int, int) override {}
    void setCellText(int, int, const QString &) override {}
    void setCellPicture(int, int, const QImage &) override {}
};

// Supplies the current grid row and writes down each request in order, so that one list comparison
// checks the calls, their arguments and their sequence.
class Port : public DatabaseWorkspacePort
{
public:
    int current = 2;
    QStringList calls;
    bool opens = true;
    int currentGridRow() const override { return current; }
    void setRibbonState(int state) override { calls << u"ribbon %1"_s.arg(state); }
    void updateRecordFilterChecks() override { calls << u"checks"_s; }
    void loadPreviewPage(int page) override { calls << u"page %1"_s.arg(page); }
    void loadAllPreview() override { calls << u"all previews"_s; }
    void showRecord(int row) override { calls << u"show %1"_s.arg(row); }
    bool openWithShell(const QString &path) override
    {
        // Only the last folder and the file name are kept, which makes the expected text
        // independent of where the test project lies.
        calls << u"open "_s + QDir(QFileInfo(path).path()).dirName() + u'/' + QFileInfo(path).fileName();
        return opens;
    }
};

// Each test starts with an open, empty card table and fills it itself. Keys run from 1 and grid
// rows from 2, below two header rows, so in a freshly filled table key k stands in row k + 1.
class DatabaseWorkspaceTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Utils::SetProjectPaths(&db);
        ASSERT_TRUE(db.OpenDatabase());
        run(u"CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT, Name TEXT)"_s);
        ASSERT_TRUE(db.CheckDBFieldInfo());
        // Two design fields are bound to the same column, so a disconnect has two fields to empty
        // and two results to return.
        db.m_bindings = {{u"Member"_s, u"Name"_s, 100, 10, 10, 0}, {u"Code"_s, u"Name"_s, 100, 10, 10, 0}};
        db.setRecordCells(&cells);
        db.setDesignFieldSdk(&library);
        db.setPreviewHooks(&library);
    }
    void TearDown() override
    {
        // The cells and the library belong to this class and are destroyed before the base fixture
        // with db, and the project paths were set for the whole process. All of them are taken
        // back before the base tears down.
        db.setRecordCells(nullptr);
        db.setDesignFieldSdk(nullptr);
        db.setPreviewHooks(nullptr);
        Utils::SetProjectPaths(nullptr);
        ProjectFixture::TearDown();
    }
    // A failed ASSERT here leaves only this helper; the calling test runs on, though it is marked
    // as failed.
    void run(const QString &sql) { ASSERT_TRUE(db.cardDatabase().PrepareQuery(sql)) << sql.toStdString(); }
    // Adds records with keys 1 to n, named N1 to Nn and unmarked. n must be at least 1, because
    // the recursion yields its first row before it compares. The table must not hold these keys
    // yet, since INDEX_ is its primary key.
    void fill(int n)
    {
        run(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Card_tbl SELECT i, '', '', 'N' || i FROM n"_s.arg(n));
        // The rows were inserted by plain SQL, so db is told of the change and its index snapshot
        // is read again before grid rows are turned into keys.
        db.recordsChanged();
        ASSERT_TRUE(db.refreshIndexSnapshot());
        cells.rows = n + 2;
    }
    // Takes the record's key, not its grid row. ifnull makes a mark that is NULL read the same as
    // an empty one.
    QString mark(qint64 key)
    {
        QString out;
        db.cardDatabase().PrepareQueryGeString(u"SELECT ifnull(PRTMARK, '') FROM Card_tbl WHERE INDEX_ = ?"_s, out, {key});
        return out;
    }
    int count()
    {
        // Starts at -1, so a count that was never written does not look like an empty table.
        int n = -1;
        db.cardDatabase().PrepareQueryGetInt(u"SELECT COUNT(*) FROM Card_tbl"_s, n);
        return n;
    }

    Cells cells;
    FieldlessDesignSdk library;
    Port port;
    // Built last, once the port it is given exists.
    Commands commands{db, port};
};

} // namespace

TEST(DatabaseWorkspaceRows, TheCurrentRowAfterADelete)
{
    const struct {
        const char *what;
        int oldRow;
        int count;
        int row;
    } cases[] = {
        {"no record left", 7, 0, 2},
        {"a failed count reads as none", 7, -1, 2},
        {"the row above", 7, 10, 6},
        {"never a header row", 2, 10, 2},
        {"at most the last record", 40, 5, 6},
    };
    // The result is oldRow - 1, held between 2 and count + 1. From row 7 with 10 records it is 6,
    // from row 2 it would be 1 and is raised to 2, and from row 40 with 5 records it would be 39
    // and is lowered to 6. A count of 0 or less gives 2 whatever the old row.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Commands::rowAfterDelete(c.oldRow, c.count), c.row);
    }
}

TEST_F(DatabaseWorkspaceTest, ACardInPrintAmongTheSelectionDeletesNothing)
{
    fill(5);
    cells.selected = {3, 4, 5};
    port.current = 3;
    // Row 5 (not the current row) has a card waiting, then one at a printer; its row
    // shows no colour of print: the card states decide.
    const int job = 0;
    // Row 5 holds the record with key 4, which is why the label below speaks of record 4 and N4.
    const qint64 fifth = db.GetRecordIndex(5);
    for (const CardStates::Place place : {CardStates::Place::Queued, CardStates::Place::AtPrinter}) {
        SCOPED_TRACE(int(place));
        prompts.clear();
        // The address of job serves as the job's identity and its value plays no part. The second
        // pass reports the same job and card at the other place.
        db.cardStates()->jobAt(&job, fifth, u"P1"_s, u"Record 4: N4 (P1)"_s, place);
        commands.OnDeleteCard();
        // Exactly one prompt: the refusal comes instead of the question whether to delete, not
        // after it.
        ASSERT_EQ(prompts.keys(), QStringList{u"CARDS_AT_PRINTER_NOT_DELETED"_s}) << "asked to delete";
        EXPECT_EQ(prompts.requests().first().arguments, QStringList{u"Record 4: N4 (P1)"_s});
        EXPECT_EQ(count(), 5);
    }

    // A design whose fields cannot be read deletes nothing either.
    prompts.clear();
    // The job is taken away first, so that the next refusal can only come from the unreadable
    // design.
    db.cardStates()->jobGone(&job);
    library.opens = false;
    commands.OnDeleteCard();
    EXPECT_EQ(prompts.keys(), QStringList{u"M0034"_s});
    EXPECT_EQ(count(), 5);
}

TEST_F(DatabaseWorkspaceTest, DeletingTheLastRecordsEmptiesThePaneAndReloadsThePreviews)
{
    fill(3);
    // Row 4 is the last of three records. After the delete two are left, in rows 2 and 3, and the
    // current row moves from 4 to 3. One preview reload too many would show in the exact call
    // list.
    cells.selected = {4};
    port.current = 4;
    commands.OnDeleteCard();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(db.m_currentRow, 3);
    EXPECT_EQ(port.calls, QStringList{u"show 3"_s});

    port.calls.clear();
    // Both remaining records go. With none left the current row is 2, and only now are all
    // previews reloaded, after the record is shown.
    cells.selected = {2, 3};
    port.current = 3;
    commands.OnDeleteCard();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(db.m_currentRow, 2);
    EXPECT_EQ(port.calls, (QStringList{u"show 2"_s, u"all previews"_s}));
}

TEST_F(DatabaseWorkspaceTest, TheRecordFilterSetsItsCheckAndReadsTheRecordsAgain)
{
    fill(3);
    // A value that a reload from the start would change, so it shows whether the refused filter
    // touched the record window.
    db.m_record_begin_index = 40;
    library.opens = false;
    commands.OnRecordFilter(1);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0034"_s});
    EXPECT_EQ(db.m_printFilter, 0) << "a design whose fields cannot be read changes nothing";
    EXPECT_EQ(db.m_record_begin_index, 40);
    EXPECT_TRUE(port.calls.isEmpty());

    library.opens = true;
    // Marks one of the three records as printed, directly in the table, so that filter 1 has
    // exactly one to find.
    run(u"UPDATE Card_tbl SET PRTMARK = '*' WHERE INDEX_ = 2"_s);
    commands.OnRecordFilter(1);
    EXPECT_EQ(db.m_printFilter, 1);
    EXPECT_EQ(port.calls, QStringList{u"checks"_s});
    // The record window is read again with the filter: the one printed record.
    int shown = -1;
    // The statement carries the filter's condition in its text and the matching values apart from
    // it, so both have to be passed on together.
    const SqlStatement counting = db.BuildIndexQuery(u"COUNT(*)"_s);
    ASSERT_TRUE(db.cardDatabase().PrepareQueryGetInt(counting.sql, shown, counting.values));
    EXPECT_EQ(shown, 1);
    // Filters 0, 1 and 2 map to 1170, 1171 and 1172; 3 is no filter and gives 0.
    for (int filter : {0, 1, 2, 3})
        EXPECT_EQ(Commands::filterCommandOf(filter), filter == 3 ? 0 : 1170 + filter);
}

TEST_F(DatabaseWorkspaceTest, DisconnectEmptiesEveryBoundFieldAndClearsThePreviews)
{
    prompts.setAnswer(PromptButton::Cancel);
    EXPECT_TRUE(commands.OnCloseDatabase().isEmpty());
    EXPECT_TRUE(db.cardDatabase().isOpen()) << "declined: still connected";

    prompts.setAnswer(PromptButton::Ok);
    // One result for each binding, 0 where the field was emptied. The declined attempt above
    // returned an empty list instead.
    EXPECT_EQ(commands.OnCloseDatabase(), (QList<int>{0, 0}));
    EXPECT_FALSE(db.cardDatabase().isOpen());
    EXPECT_EQ(library.setValues, (QStringList{u"Member="_s, u"Code="_s}));
    // The whole list is compared, so it also shows that the declined attempt left the ribbon and
    // the previews alone.
    EXPECT_EQ(port.calls, (QStringList{u"ribbon 2"_s, u"page -1"_s, u"page -2"_s, u"page -3"_s, u"page -4"_s}));

    // Without a device no value is set and every result is -1.
    ASSERT_TRUE(db.OpenDatabase());
    // The database was opened again because the first disconnect closed it. The list of set values
    // is emptied too, so that anything in it afterwards comes from this second disconnect.
    library.device = false;
    library.setValues.clear();
    EXPECT_EQ(commands.OnCloseDatabase(), (QList<int>{-1, -1}));
    EXPECT_TRUE(library.setValues.isEmpty());
}

TEST_F(DatabaseWorkspaceTest, PrintHistoryOpensTheMonthsLogMadeEmptyWhenMissing)
{
    // Only the year and the month enter the file name: 14 March 2026 gives Print-202603.log.
    const QDate month(2026, 3, 14);
    const QString log = Commands::printLogPath(db.projectFolder(), month);
    EXPECT_TRUE(log.endsWith(u"PrintLog/Print-202603.log"_s)) << log.toStdString();
    ASSERT_FALSE(QFileInfo::exists(log));
    commands.OnPrintHistory(month);
    EXPECT_EQ(QFileInfo(log).size(), 0);
    EXPECT_EQ(port.calls, QStringList{u"open PrintLog/Print-202603.log"_s});

    // A log with entries is opened as it is.
    {
        // The file is closed at the end of this block, which writes the entry out before its size
        // is read.
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("entry\n");
    }
    commands.OnPrintHistory(month);
    // The six bytes of the entry are still there, so an existing log is neither emptied nor added
    // to.
    EXPECT_EQ(QFileInfo(log).size(), 6);

    // A folder where the log belongs: the log cannot be made.
    port.calls.clear();
    const QDate april(2026, 4, 1);
    // Creates a folder under the log's own name, so a file of that name cannot be opened for
    // writing.
    ASSERT_TRUE(QDir().mkpath(Commands::printLogPath(db.projectFolder(), april)));
    commands.OnPrintHistory(april);
    // The only prompt of the whole test, so the two openings before it asked nothing.
    EXPECT_EQ(prompts.keys(), QStringList{u"VA_F_FILEOPEN"_s});
    EXPECT_TRUE(port.calls.isEmpty());
}

TEST_F(DatabaseWorkspaceTest, PrintedMarksAreSetAndClearedOnlyAfterTheQuestion)
{
    fill(3);
    // Row 3 is the record with key 2; key 1 stays unselected as the one to compare with.
    cells.selected = {3};
    const struct {
        const char *what;
        int mark;
        PromptButton answer;
        const char *question;
        const char *stored;
    } steps[] = {
        {"declined: nothing marked", 1, PromptButton::Cancel, "M0049", ""},
        {"marked", 1, PromptButton::Ok, "M0049", "*"},
        {"clearing declined", 0, PromptButton::Cancel, "M0048", "*"},
        {"cleared", 0, PromptButton::Ok, "M0048", ""},
    };
    // The steps build on each other: the mark goes from empty to empty, to *, stays * and is empty
    // again. Each stored value is what the next step starts from, so their order matters. Setting
    // asks M0049 and clearing M0048.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        prompts.clear();
        prompts.setAnswer(step.answer);
        commands.OnPrintedMark(step.mark);
        EXPECT_EQ(prompts.keys(), QStringList{QString::fromLatin1(step.question)});
        EXPECT_EQ(mark(2), QString::fromLatin1(step.stored));
        EXPECT_EQ(mark(1), QString()) << "an unselected record keeps its mark";
    }
}
