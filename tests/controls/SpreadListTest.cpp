// The dialogs' grid: row numbers, row colours and their selection side effect, column
// widths in grid units, drop-down items, cell buttons and check boxes, pictures that
// do or do not decode, and what a form grid looks like.

#include "foundation/controls/ui/SpreadList.h"

#include "TempFolder.h"
#include "WidgetShot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A grid shaped like the record grid: two header rows and the number column.
struct HeaderedGrid {
    SpreadList grid;
    // Starts with nothing but the header: both rows are fixed. Row counts given to SetRowCount
    // later include these two, so SetRowCount(6) makes rows 2 to 5 scrollable.
    explicit HeaderedGrid(int cols = 4)
    {
        grid.setRows(2);
        grid.setCols(cols);
        grid.setFixedRows(2);
        grid.setFixedCols(1);
    }
};

} // namespace

TEST(SpreadList, TakesTheSharedLook)
{
    SpreadList grid;
    EXPECT_EQ(grid.font().family(), QStringLiteral("DejaVu Sans")) << "MS Shell Dlg through the face table";
    EXPECT_EQ(grid.font().pointSizeF(), 8.0);
    // A COLORREF keeps red in its lowest byte, so 0xFFECDE means red 0xDE, green 0xEC and blue
    // 0xFF. The screenshot test below looks for the same colour in QColor order.
    EXPECT_EQ(grid.backColor(), 0xFFECDEu);
    EXPECT_EQ(grid.selectionMode(), FlexGrid::SelectionListBox);
    EXPECT_EQ(grid.editable(), FlexGrid::EditKeyboardMouse);
}

TEST(SpreadList, SetRowCountNumbersOnlyTheScrollableRows)
{
    const struct {
        int rows;
        QStringList column0; // rows 2 and on
    } cases[] = {
        {2, {}},
        {5, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        HeaderedGrid shaped;
        // Written before the count changes, so that a numbering which started at row 0 would
        // overwrite it and show up.
        shaped.grid.setTextMatrix(0, 0, QStringLiteral("VDZ"));
        shaped.grid.SetRowCount(c.rows);
        EXPECT_EQ(shaped.grid.rows(), c.rows);
        EXPECT_EQ(shaped.grid.textMatrix(0, 0), QStringLiteral("VDZ")) << "the header rows get no number";
        EXPECT_TRUE(shaped.grid.textMatrix(1, 0).isEmpty());
        QStringList numbers;
        for (int row = 2; row < c.rows; ++row)
            numbers << shaped.grid.textMatrix(row, 0);
        EXPECT_EQ(numbers, c.column0);
        // Column 0 is centred even if there is no scrollable row, as the first case checks.
        EXPECT_EQ(shaped.grid.colAlignment(0), FlexGrid::AlignCenterCenter);
    }
}

TEST(SpreadList, CellButtonKinds)
{
    HeaderedGrid shaped;
    SpreadList &grid = shaped.grid;
    grid.SetRowCount(6);
    grid.SetCellButton(2, 3, SpreadList::FileButton);
    grid.SetCellButton(3, 3, SpreadList::SequenceButton);
    // Row 4 is given a button and loses it again, which the table keeps apart from a cell that had
    // none from the start (5, 1).
    grid.SetCellButton(4, 3, SpreadList::FileButton);
    grid.SetCellButton(4, 3, SpreadList::NoButton);
    // One call turns the whole column into check boxes; cell (5, 2) gets no call of its own and
    // still has to report one.
    grid.SetCheckColumn(2);
    const struct {
        const char *name;
        int row;
        int col;
        int kind;
    } cases[] = {
        {"file button", 2, 3, SpreadList::FileButton},
        {"sequence button", 3, 3, SpreadList::SequenceButton},
        {"button taken away", 4, 3, SpreadList::NoButton},
        {"check box", 5, 2, SpreadList::CheckBoxCell},
        {"never given a button", 5, 1, SpreadList::NoButton},
        {"outside the grid", 9, 9, SpreadList::NoButton},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grid.GetCellButtonKind(c.row, c.col), c.kind);
    }
    EXPECT_EQ(grid.GetColComboList(3), QString()) << "kind -1 empties the column's list";
    EXPECT_FALSE(grid.cellButtonPicture(3, 3).isNull()) << "the sequence icon loads from the resources";
    EXPECT_FALSE(grid.IsCellChecked(5, 2));

    // An open list takes effect for a cell without a button: (5, 1) read as NoButton in the table
    // above.
    grid.setEditComboList(QStringLiteral("a|b"));
    EXPECT_EQ(grid.GetCellButtonKind(5, 1), SpreadList::ListButton) << "an editor with a list open";
    // setEditComboList names no cell, so the list is emptied again before the checks below, which
    // expect NoButton.
    grid.setEditComboList({});

    // The count goes back to 6 after 0 so that cells (2, 3) and (3, 3) exist again. Otherwise the
    // NoButton answers could come from the rule for cells outside the grid.
    grid.SetRowCount(0);
    grid.SetRowCount(6);
    EXPECT_EQ(grid.GetCellButtonKind(2, 3), SpreadList::NoButton) << "0 rows forget every button";
    EXPECT_EQ(grid.GetCellButtonKind(3, 3), SpreadList::NoButton);
}

TEST(SpreadList, RowColourKeepsTheRowSelectedOnlyForTheBackColour)
{
    HeaderedGrid shaped;
    SpreadList &grid = shaped.grid;
    grid.SetRowCount(6);
    // Painting with kBackColor selects the row as a side effect. Any code that only wants to reset
    // a colour has to reckon with that; PaintRow, tested below, leaves the selection alone.
    grid.SetRowBackColor(3, SpreadList::kBackColor);
    EXPECT_EQ(grid.GetSelectedRows(), QList<int>{3});
    grid.SetRowBackColor(4, 0xC0F4FA);
    // Not only is row 4 left unselected: row 3, selected by the call before, has dropped out as
    // well.
    EXPECT_TRUE(grid.GetSelectedRows().isEmpty());
    EXPECT_EQ(grid.GetRowBackColor(4), 0xC0F4FAu);
    EXPECT_EQ(grid.cellBackColor(4, 3), 0xC0F4FAu) << "every scrollable cell of the row";
    EXPECT_EQ(grid.cellBackColor(4, 0), SpreadList::kBackColor) << "the number column keeps its colour";
    EXPECT_EQ(grid.GetRowBackColor(5), SpreadList::kBackColor) << "an unpainted row reads as the back colour";
    grid.SetRowBackColor(9, 0xFF);
    EXPECT_EQ(grid.GetRowBackColor(9), SpreadList::kBackColor) << "a row outside is refused";
}

// A status colour painted while the operator has rows chosen: the chosen rows and the
// current row stay theirs.
TEST(SpreadList, PaintRowLeavesTheSelectionAndCurrentRow)
{
    HeaderedGrid shaped;
    SpreadList &grid = shaped.grid;
    grid.SetRowCount(8);
    grid.SelectRow(5);
    // SelectRow makes row 5 both current and selected, and SetIsSelected adds row 3 without moving
    // the current row. The list comes back in row order, not in the order of choosing.
    grid.SetIsSelected(3, true);
    const QList<int> chosen = grid.GetSelectedRows();
    ASSERT_EQ(chosen, (QList<int>{3, 5}));
    // kBackColor is among the colours because SetRowBackColor selects a row painted with it, which
    // PaintRow must not do. The last colour in the list is the one read back below.
    for (const COLORREF colour : {COLORREF(0x00FF00), SpreadList::kBackColor, COLORREF(0x0066FF)})
        grid.PaintRow(2, colour);
    // With 8 rows the last index is 7, so this row does not exist and the call must change
    // nothing.
    grid.PaintRow(9, 0xFF);
    EXPECT_EQ(grid.GetSelectedRows(), chosen);
    EXPECT_EQ(grid.row(), 5);
    EXPECT_EQ(grid.GetRowBackColor(2), 0x0066FFu);
    EXPECT_EQ(grid.cellBackColor(2, 0), SpreadList::kBackColor) << "the number column keeps its colour";
}

TEST(SpreadList, RestoreSelectedRowsTakesTheLastRowForRowsPastTheEnd)
{
    HeaderedGrid shaped;
    SpreadList &grid = shaped.grid;
    grid.SetRowCount(8);
    // Row 2 is selected beforehand to show that restoring replaces the selection: it is missing
    // from the result. With 8 rows the wanted row 12 becomes row 7.
    grid.SelectRow(2);
    grid.RestoreSelectedRows({3, 5, 12});
    EXPECT_EQ(grid.GetSelectedRows(), (QList<int>{3, 5, 7}));
    grid.SelectAllCells();
    // Selecting all cells covers the scrollable rows; header rows 0 and 1 are not in the list.
    EXPECT_EQ(grid.GetSelectedRows(), (QList<int>{2, 3, 4, 5, 6, 7}));
}

TEST(SpreadList, TotalColumnWidthCutsEachColumnToWholeUnits)
{
    SpreadList grid;
    grid.setRows(1);
    grid.setCols(3);
    grid.setColWidth(0, 700);
    grid.setColWidth(1, 2010);
    grid.setColWidth(2, 1990);
    // The expected sum follows from 20 to a unit: 700 gives 35, 2010 gives 100.5 cut to 100, and
    // 1990 gives 99.5 cut to 99, in all 234. Adding the widths first would give 4700 / 20 = 235,
    // so each column must be cut before the sum.
    EXPECT_EQ(grid.GetTotalColWidth(), 35 + 100 + 99);
}

TEST(SpreadList, CellOperationsKeepTheCurrentCell)
{
    HeaderedGrid shaped;
    SpreadList &grid = shaped.grid;
    grid.SetRowCount(5);
    // Three items have the indexes 0 to 2, so the index 3 used below is the first one past the
    // end.
    grid.setColComboList(2, QStringLiteral("General|Date|Time"));
    grid.setTextMatrix(3, 2, QStringLiteral("General"));
    // None of the calls below names this cell. An operation that moves the current cell to do its
    // work and does not put it back is caught by the last two checks.
    grid.setCurrentCell(4, 1);

    EXPECT_EQ(grid.GetCellText(3, 2), QStringLiteral("General"));
    grid.SetCellComboIndex(3, 2, 3);
    EXPECT_EQ(grid.GetCellText(3, 2), QStringLiteral("General")) << "an index past the list changes nothing";
    grid.SetCellComboIndex(3, 2, 1);
    EXPECT_EQ(grid.GetCellText(3, 2), QStringLiteral("Date"));
    grid.SetCellChecked(2, 3, FlexGrid::Checked);
    EXPECT_TRUE(grid.IsCellChecked(2, 3));
    EXPECT_EQ(grid.row(), 4);
    EXPECT_EQ(grid.col(), 1);
}

TEST(SpreadList, CommitEditTextLeavesBooleanColumnsAlone)
{
    HeaderedGrid shaped;
    SpreadList &grid = shaped.grid;
    grid.SetRowCount(4);
    grid.setColDataType(3, FlexGrid::DataBoolean);
    // The same edit text is committed to both cells, so the boolean column must turn it down by
    // its data type and not because there was nothing to write.
    grid.setEditText(QStringLiteral("typed"));
    grid.CommitEditText(2, 2);
    grid.CommitEditText(2, 3);
    EXPECT_EQ(grid.textMatrix(2, 2), QStringLiteral("typed"));
    EXPECT_TRUE(grid.textMatrix(2, 3).isEmpty());
}

TEST(SpreadList, PicturesThatDoNotDecodeLeaveTheCellEmpty)
{
    TempFolder folder;
    const QString good = QDir(folder.path()).filePath(QStringLiteral("face.png"));
    QImage face(160, 200, QImage::Format_RGB32);
    face.fill(Qt::darkCyan);
    ASSERT_TRUE(face.save(good));
    const QString broken = QDir(folder.path()).filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes begin like a JPEG but hold no image, so the file opens and the failure comes while
    // decoding.
    file.write("\xFF\xD8\xFF\xE0 not really a JPEG");
    // Closed before the grid reads the file, so the bytes are on disk and not still in QFile's
    // buffer.
    file.close();

    HeaderedGrid shaped;
    SpreadList &grid = shaped.grid;
    grid.SetRowCount(4);
    // SetCellPicture takes no cell and works on the current one, so the cell has to be chosen
    // first.
    grid.setCurrentCell(2, 2);
    grid.SetCellPicture(good);
    // The image is 200 pixels high and comes back with 80, so the cell holds a scaled copy.
    EXPECT_EQ(grid.cellPicture(2, 2).height(), 80);
    grid.SetCellPicture(broken);
    EXPECT_TRUE(grid.cellPicture(2, 2).isNull()) << "a broken file clears the earlier picture";
    grid.SetCellPicture(QDir(folder.path()).filePath(QStringLiteral("missing.png")));
    EXPECT_TRUE(grid.cellPicture(2, 2).isNull());
}

// The card form's string grid: a merged caption over the columns, an empty merged
// corner, labels, values, sequence buttons and a hidden painted row; English and
// Japanese field names.
TEST(SpreadList, FormGridScreenshots)
{
    const struct {
        const char *shot;
        QString caption;
        QStringList labels;
    } cases[] = {
        {"spreadlist_form_eng", QStringLiteral("String Field"),
         {QStringLiteral("NAME"), QStringLiteral("DEPARTMENT"), QStringLiteral("EMPLOYEE NO")}},
        {"spreadlist_form_jpn", QStringLiteral("文字列フィールド"),
         {QStringLiteral("氏名"), QStringLiteral("所属部署"), QStringLiteral("社員番号")}},
        {"spreadlist_form_are", QStringLiteral("حقل نصي"),
         {QStringLiteral("الاسم"), QStringLiteral("القسم"), QStringLiteral("رقم الموظف")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shot);
        SpreadList grid;
        // The ending of the shot's name chooses the direction: a new right-to-left case has to end
        // in "_are" too.
        if (QString::fromLatin1(c.shot).endsWith(u"_are"))
            grid.setLayoutDirection(Qt::RightToLeft);
        grid.setRows(2);
        grid.setCols(4);
        grid.setFixedRows(2);
        grid.setFixedCols(1);
        // Two header rows plus one row for each label: three labels give 5 rows, with the labels
        // in rows 2 to 4.
        grid.SetRowCount(2 + int(c.labels.size()));
        grid.SetHeaderRowText(c.caption);
        grid.SetHeaderColumnText(QString());
        grid.setTextMatrix(1, 1, QStringLiteral("Name"));
        grid.setTextMatrix(1, 2, QStringLiteral("Value"));
        grid.setColWidth(0, 360);
        grid.setColWidth(3, 360);
        grid.setColWidth(1, 2200);
        grid.setColWidth(2, 2600);
        for (int i = 0; i < c.labels.size(); ++i) {
            grid.setTextMatrix(2 + i, 1, c.labels[i]);
            grid.SetCellButton(2 + i, 3, SpreadList::SequenceButton);
        }
        grid.setTextMatrix(2, 2, QStringLiteral("=SEQ(\"%05d\",1,99999,1)"));
        // Red is the lowest byte of a COLORREF, so 0xD3D6FF turns up as QColor(0xFF, 0xD6, 0xD3)
        // in the pixel check below.
        grid.SetRowBackColor(3, 0xD3D6FF);
        grid.resize(400, 150);
        grid.show();
        // Handles the pending show and layout events first, so that the cell rectangles used below
        // match the picture.
        QCoreApplication::processEvents();
        const QImage shot = WidgetShot::save(&grid, QString::fromLatin1(c.shot));
        // The value cell of row 3 has no text, so its centre shows the plain row colour.
        EXPECT_EQ(shot.pixelColor(grid.cellRect(3, 2).center()), QColor(0xFF, 0xD6, 0xD3));
        // Row 4 is not painted and must show the grid's back colour.
        EXPECT_EQ(shot.pixelColor(grid.cellRect(4, 2).center() + QPoint(0, 8)), QColor(0xDE, 0xEC, 0xFF));
    }
}
