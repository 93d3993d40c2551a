// The database workspace's record commands on a real card table: the record filter,
// the printed marks after their question, and deleting records, refused while any
// selected card is printing and ending on a sound current row.

#include "shell/workspace/DatabaseCommands.h"

#include "database/DesignFieldSdk.h"
#include "database/RecordCellView.h"
#include "database/RecordPreviewHooks.h"

#include "ProjectFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Keeps each host call as one line of text with its arguments, so a test can compare what the
// commands asked for, and in which order, with a plain string list.
class RecordingHost : public DatabaseCommandHost
{
public:
    QStringList calls;
    void showRecord(int row, int select) override { calls << u"showRecord %1 %2"_s.arg(row).arg(select); }
    void setFilterChecks(int filter) override { calls << u"checks %1"_s.arg(filter); }
    void loadAllPreview() override { calls << u"loadAllPreview"_s; }
};

// The record grid's selection and row colours.
class SelectedCells : public RecordCellView
{
public:
    int rows = 0;
    QList<int> selected;
    QHash<int, std::uint32_t> colours;
    int rowCount() const override { return rows; }
    void setRowCount(int r) override { rows = r; }
    QList<int> selectedRows() const override { return selected; }
    void setCurrentRow(int) override {}
    void setRowColour(int row, std::uint32_t colour) override { colours[row] = colour; }
    // A row without an entry reads as opaque white, so only the rows a test puts into colours can
    // look like cards in print.
    std::uint32_t rowColour(int row) const override { return colours.value(row, 0xFFFFFFFFu); }
    void setRowHeight(int, int) override {}
    void setCellText(int, int, const QString &) override {}
    void setCellPicture(int, int, const QImage &) override {}
};

// A printer library whose design has no fields, and a design that always reloads.
class EmptyDesign : public DesignFieldSdk, public RecordPreviewHooks
{
public:
    bool isVanta60Driver(const QString &) override { return false; }
    int getFieldCount(Library, int &count) override
    {
        // Zero fields with a return of 0 is a design that was read and simply has none. That is
        // enough for the filter and the delete to go ahead, while no design at all ends in M0034.
        count = 0;
        return 0;
    }
    int getFieldName(Library, int, QString &) override { return -1; }
    int getFieldLinkedUnitInfo2(Library, const QString &, SdkImageUnit &) override { return -1; }
    int closeDocument(Library) override { return 0; }
    bool refreshDesign() override { return true; }
    int savePreviewBitmaps(const QList<qint64> &, const QList<int> &) override { return 0; }
    void loadPreviewPage(int) override {}
    void drawPreviewPage(int) override {}
};

} // namespace

// Rows and records differ by one here: two header rows come first, so record n stands in grid row
// n + 1 and the first record in row 2.
class DatabaseCommandsTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        createSampleCardTable(); // 120 records, every third printed
        db.m_bindings = {{u"Name"_s, u"FIRST NAME"_s, 100, 10, 10, 0}};
        db.setRecordCells(&cells);
        db.m_currentRow = 2;
        ASSERT_TRUE(db.LoadDBData());
        // 120 records and the two header rows.
        cells.rows = 122;
    }
    void TearDown() override
    {
        // cells and design are members of this class and are destroyed before the base fixture
        // that holds db, so db must let go of them here.
        db.setRecordCells(nullptr);
        db.setDesignFieldSdk(nullptr);
        db.setPreviewHooks(nullptr);
        ProjectFixture::TearDown();
    }
    // Not part of SetUp, because the filter test starts without a design to see the refusal. One
    // object serves both as field library and as preview hooks.
    void designReadable()
    {
        db.setDesignFieldSdk(&design);
        db.setPreviewHooks(&design);
    }
    int records()
    {
        int count = 0;
        // The query's success is checked as well, so a failed count cannot pass for an emptied
        // table where 0 is expected.
        EXPECT_TRUE(db.cardDatabase().PrepareQueryGetInt(u"SELECT COUNT(*) FROM Card_tbl"_s, count));
        return count;
    }

    SelectedCells cells;
    EmptyDesign design;
    RecordingHost host;
    // Declared after host, since members are built in order and the commands are given the host at
    // construction.
    DatabaseCommands commands{db, host};
};

TEST_F(DatabaseCommandsTest, TheFilterNeedsTheDesignAndReloadsTheRecords)
{
    commands.OnShowRecords(1);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0034"_s});
    EXPECT_EQ(db.m_printFilter, 0) << "nothing changes without the design's fields";
    EXPECT_TRUE(host.calls.isEmpty());

    designReadable();
    const struct {
        int filter;
        size_t shown;
    } cases[] = {{1, 40}, {2, 80}, {0, 120}};
    // Every third of 120 records is printed: filter 1 shows those 40, filter 2 the other 80 and
    // filter 0 all 120. Ending on 0 shows that a filter can be taken off again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        host.calls.clear();
        commands.OnShowRecords(c.filter);
        EXPECT_EQ(db.m_printFilter, c.filter);
        // Only the first call is fixed: the check marks come before whatever else the reload asks
        // of the host. value(0) gives an empty string when nothing was called, so the test fails
        // instead of reading past the list.
        EXPECT_EQ(host.calls.value(0), u"checks %1"_s.arg(c.filter));
        ASSERT_TRUE(db.indexSnapshot());
        EXPECT_EQ(db.indexSnapshot()->size(), c.shown);
    }
}

TEST_F(DatabaseCommandsTest, MarksFollowTheirQuestion)
{
    // Rows 2 and 3 hold records 1 and 2, the numbers GetRecordValue is asked for below.
    cells.selected = {2, 3};
    prompts.setAnswer(PromptButton::Cancel);
    commands.OnPrintedMark(1);
    EXPECT_EQ(prompts.keys(), QStringList{u"M0049"_s});
    EXPECT_TRUE(db.GetRecordValue(u"PRTMARK"_s, 1).isEmpty());
    prompts.setAnswer(PromptButton::Ok);
    commands.OnPrintedMark(1);
    EXPECT_EQ(db.GetRecordValue(u"PRTMARK"_s, 1), u"*"_s);
    EXPECT_EQ(db.GetRecordValue(u"PRTMARK"_s, 2), u"*"_s);
    // The answer is still Ok from above, so clearing goes through as well.
    commands.OnPrintedMark(0);
    EXPECT_TRUE(db.GetRecordValue(u"PRTMARK"_s, 2).isEmpty());
}

TEST_F(DatabaseCommandsTest, DeleteIsRefusedForAPrintingCardAndEndsOnASoundRow)
{
    designReadable();
    // Rows 5 and 9 are records 4 and 8. Only row 9 gets the printing colour, so a check of the
    // current row alone would let the delete through.
    cells.selected = {5, 9};
    cells.colours[9] = DatabaseCommands::kPrintingColour; // not the current row
    db.m_currentRow = 5;
    commands.OnDeleteCard();
    EXPECT_EQ(prompts.keys(), QStringList{u"M0046"_s});
    EXPECT_EQ(records(), 120);

    prompts.clear();
    cells.colours.clear();
    commands.OnDeleteCard();
    EXPECT_EQ(records(), 118);
    EXPECT_EQ(db.m_currentRow, 4);
    // The host's calls were not cleared after the refusal, so this exact list also shows that the
    // refused delete asked nothing of the host.
    EXPECT_EQ(host.calls, QStringList{u"showRecord 4 0"_s});

    // The last records go: row 2, previews reloaded.
    host.calls.clear();
    cells.selected.clear();
    // Rows 2 to 119 are the 118 records left after the first delete, hence also 118 + 2 grid rows.
    for (int row = 2; row < 120; ++row)
        cells.selected.append(row);
    cells.rows = 120;
    commands.OnDeleteCard();
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(db.m_currentRow, 2);
    EXPECT_TRUE(host.calls.contains(u"loadAllPreview"_s)) << host.calls.join(u',').toStdString();
}

TEST(DatabaseCommands, TheRowAfterADeleteStaysAmongTheRecords)
{
    const struct {
        int current, records, row;
    } cases[] = {{5, 0, 2}, {5, 100, 4}, {2, 100, 2}, {150, 100, 101}};
    // The row above the old one is taken, then kept between 2 and records + 1. With 100 records 5
    // gives 4, 2 would give header row 1 and stays 2, and 150 would give 149 and is cut to 101.
    // Without records the answer is 2.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(DatabaseCommands::rowAfterDelete(c.current, c.records), c.row);
    }
}
