// The flex grid: operations outside the grid are refused, lengths in twips, the grid
// events from real mouse and key input, the edit path with its cancel points, check
// boxes, cell buttons and merged header cells.

#include "platform/ui/CVSFlexGrid.h"
#include "platform/ui/FlexCellStore.h"
#include "platform/ui/FlexTextModel.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A 6 x 4 grid with a header row and a number column, shown offscreen.
struct ShownGrid {
    CVSFlexGrid grid;
    // Rows and columns are set before the fixed counts, because a fixed count larger than the grid
    // is refused. Row 0 and column 0 are then fixed, which leaves cells (1, 1) to (5, 3) as the
    // body of the default grid.
    explicit ShownGrid(int rows = 6, int cols = 4)
    {
        grid.setRows(rows);
        grid.setCols(cols);
        grid.setFixedRows(1);
        grid.setFixedCols(1);
        grid.setEditable(FlexGrid::EditKeyboardMouse);
        grid.resize(480, 240);
        grid.show();
        // The pending show and layout events must run first, since cellRect and the mouse points
        // taken from it depend on the final geometry.
        QCoreApplication::processEvents();
    }
    // Centre of a cell in the coordinates of the widget that shows it.
    QPoint bodyPoint(int row, int col) const
    {
        // cellRect counts from the grid's own corner, while mouse events are sent to the viewport,
        // which starts below and beside the headers. Without the subtraction a click would land
        // too far down and to the right.
        return grid.cellRect(row, col).center() - grid.viewport()->geometry().topLeft();
    }
};

// A source whose cell (r, c) reads "r<r>c<c>".
class NamedCells : public FlexTextSource
{
public:
    QString text(int row, int column) const override { return QStringLiteral("r%1c%2").arg(row).arg(column); }
};

} // namespace

TEST(FlexGrid, OperationsOutsideTheGridAreRefusedWithoutEffect)
{
    CVSFlexGrid grid;
    grid.setRows(5);
    grid.setCols(4);
    grid.setTextMatrix(2, 2, QStringLiteral("kept"));
    // The cases run in order on the one 5 x 4 grid, whose valid rows are 0 to 4 and columns 0 to
    // 3, so an effect left by one of them would still be there at the checks after the loop.
    const struct {
        const char *name;
        std::function<bool()> call;
    } cases[] = {
        {"text past the last row", [&] { return grid.setTextMatrix(5, 0, QStringLiteral("x")); }},
        {"text in a negative column", [&] { return grid.setTextMatrix(0, -1, QStringLiteral("x")); }},
        {"picture past the last column", [&] { return grid.setCellPicture(0, 4, QImage(4, 4, QImage::Format_RGB32)); }},
        {"colour range leaving the grid", [&] { return grid.setCellBackColor(0, 0, 5, 3, 0xFF); }},
        {"check state that does not exist", [&] { return grid.setCellChecked(1, 1, 3); }},
        {"width of a missing column", [&] { return grid.setColWidth(4, 100); }},
        {"height of a missing row", [&] { return grid.setRowHeight(7, 100); }},
        {"more fixed rows than rows", [&] { return grid.setFixedRows(6); }},
        {"top row inside the fixed rows", [&] { grid.setFixedRows(1); return grid.setTopRow(0); }},
        {"selection leaving the grid", [&] { return grid.select(1, 1, 9, 1); }},
        {"current cell outside", [&] { return grid.setCurrentCell(-1, 0); }},
        {"negative row count", [&] { return grid.setRows(-1); }},
        {"hiding a missing column", [&] { return grid.setColHidden(8, true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
    }
    EXPECT_EQ(grid.rows(), 5);
    EXPECT_EQ(grid.cols(), 4);
    EXPECT_EQ(grid.textMatrix(2, 2), QStringLiteral("kept"));
    // The refused colour range from (0, 0) to (5, 3) also covers cells that exist. They must keep
    // their colour too: a range is applied whole or not at all.
    EXPECT_EQ(grid.cellBackColor(0, 0), FlexGrid::kDefaultBackColor);
    EXPECT_TRUE(grid.textMatrix(9, 9).isEmpty());
    EXPECT_EQ(grid.colWidth(4), -1);
}

TEST(FlexGrid, ShrinkingForgetsTheCellsThatFallOutside)
{
    CVSFlexGrid grid;
    grid.setRows(4);
    grid.setCols(3);
    grid.setTextMatrix(3, 2, QStringLiteral("last"));
    grid.setCellBackColor(1, 1, 1, 1, 0xFF);
    // Shrinking to two rows drops row 3 for good, so growing back gives an empty cell, while the
    // colour of (1, 1) lies inside the kept part.
    grid.setRows(2);
    grid.setRows(4);
    EXPECT_TRUE(grid.textMatrix(3, 2).isEmpty()) << "a row that came back must start empty";
    EXPECT_EQ(grid.cellBackColor(1, 1), 0xFFu);
    grid.clear();
    EXPECT_EQ(grid.cellBackColor(1, 1), 0xFFu) << "clearing contents keeps the colours";
}

TEST(FlexGrid, LengthsAreTwipsAtFifteenPerPixel)
{
    CVSFlexGrid grid;
    // A twip is 1/1440 inch, so 96 dots an inch give 1440 / 96 = 15 twips a pixel: 2010 / 15 = 134
    // and 1200 / 15 = 80. At another resolution the pixel sizes below would not hold, so the test
    // stops here.
    ASSERT_EQ(grid.logicalDpiY(), 96);
    grid.setRows(3);
    grid.setCols(3);
    grid.setColWidth(1, 2010);
    grid.setRowHeight(2, 1200);
    EXPECT_EQ(grid.colWidth(1), 2010) << "the width keeps its twips, not the pixels it rounds to";
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 134);
    EXPECT_EQ(grid.verticalHeader()->sectionSize(2), 80);
    EXPECT_EQ(grid.rowHeight(2), 1200);
    grid.setColWidth(-1, 2000);
    EXPECT_EQ(grid.colWidth(2), 2000) << "width -1 is every column's default";
}

TEST(FlexGrid, MouseInputGivesClickDoubleClickAndMouseUpWithTheCellUnderTheMouse)
{
    ShownGrid shown;
    CVSFlexGrid &grid = shown.grid;
    // With two fixed rows, row 1 belongs to the header, which is a widget of its own; the click on
    // it further down must be sent there and use coordinates from its corner.
    grid.setFixedRows(2);
    QSignalSpy clicks(&grid, &CVSFlexGrid::click);
    QSignalSpy doubles(&grid, &CVSFlexGrid::dblClick);
    QSignalSpy ups(&grid, &CVSFlexGrid::mouseUp);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.bodyPoint(3, 2));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(grid.mouseRow(), 3);
    EXPECT_EQ(grid.mouseCol(), 2);
    EXPECT_EQ(grid.row(), 3);

    // A header row's click reports the header row, for sorting by a column.
    QWidget *top = grid.horizontalHeader()->viewport();
    const QPoint onHeader = grid.cellRect(1, 2).center() - grid.horizontalHeader()->geometry().topLeft();
    QTest::mouseClick(top, Qt::LeftButton, {}, onHeader);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(grid.mouseRow(), 1);
    EXPECT_EQ(grid.mouseCol(), 2);

    QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::ShiftModifier, shown.bodyPoint(4, 1));
    // The header click counts as well, so this is the third mouse-up. Button and shift arrive as
    // plain numbers, 2 and 1; Qt's own shift flag is a far larger value.
    ASSERT_EQ(ups.count(), 3);
    EXPECT_EQ(ups.last().at(0).toInt(), 2) << "right button";
    EXPECT_EQ(ups.last().at(1).toInt(), 1) << "shift";
    EXPECT_EQ(clicks.count(), 2) << "the right button gives no click";

    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, shown.bodyPoint(4, 3));
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(grid.mouseCol(), 3);
}

TEST(FlexGrid, KeyDownCanSwallowTheKey)
{
    ShownGrid shown;
    CVSFlexGrid &grid = shown.grid;
    // With editing off, the arrow keys reach the navigation, so the current row shows whether the
    // handler let a key through.
    grid.setEditable(FlexGrid::EditNone);
    grid.setCurrentCell(2, 1);
    grid.setFocus();
    // The key is passed by pointer, and setting it to 0 swallows it. The up key passes untouched,
    // which shows that the handler does not block navigation as a whole.
    QObject::connect(&grid, &CVSFlexGrid::keyDown, [](int *key, int) {
        if (*key == Qt::Key_Down)
            *key = 0;
    });
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.row(), 2) << "a swallowed key must not move the current cell";
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(grid.row(), 1);
}

TEST(FlexGrid, ScrollingReportsOldAndNewTopRows)
{
    ShownGrid shown(200, 3);
    CVSFlexGrid &grid = shown.grid;
    QSignalSpy scrolls(&grid, &CVSFlexGrid::afterScroll);
    EXPECT_EQ(grid.topRow(), 1);
    ASSERT_TRUE(grid.setTopRow(50));
    EXPECT_EQ(grid.topRow(), 50);
    ASSERT_EQ(scrolls.count(), 1);
    EXPECT_EQ(scrolls[0].at(0).toInt(), 1);
    EXPECT_EQ(scrolls[0].at(2).toInt(), 50);
    // The scroll bar counts in rows, so adding 3 moves the top row from 50 to 53, and the signal
    // comes for a scroll by the bar as for one by setTopRow.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->value() + 3);
    EXPECT_EQ(scrolls.last().at(2).toInt(), 53);
}

TEST(FlexGrid, EditingAsksBeforeStartingAndValidatesBeforeWriting)
{
    ShownGrid shown;
    CVSFlexGrid &grid = shown.grid;
    grid.setTextMatrix(2, 2, QStringLiteral("old"));
    QStringList events;
    QString textSeenByValidate;
    bool refuseValue = false;
    QObject::connect(&grid, &CVSFlexGrid::beforeEdit, [&](int, int col, bool *cancel) {
        events << QStringLiteral("before");
        *cancel = col == 1; // the label column stays read-only
    });
    QObject::connect(&grid, &CVSFlexGrid::startEdit, [&](int, int, bool *) { events << QStringLiteral("start"); });
    // validateEdit comes before the cell is written: the handler reads the old text from the grid,
    // and setting cancel keeps that text and throws the editor's away.
    QObject::connect(&grid, &CVSFlexGrid::validateEdit, [&](int row, int col, bool *cancel) {
        events << QStringLiteral("validate");
        textSeenByValidate = grid.textMatrix(row, col);
        *cancel = refuseValue;
    });
    QObject::connect(&grid, &CVSFlexGrid::afterEdit, [&](int, int) { events << QStringLiteral("after"); });

    grid.setFocus();
    grid.setCurrentCell(2, 1);
    // Column 1 is refused in beforeEdit, so the sequence stops there: no startEdit and no editor.
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(events, QStringList{QStringLiteral("before")});

    events.clear();
    grid.setCurrentCell(2, 2);
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(grid.isEditing());
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("new"));
    EXPECT_EQ(grid.editText(), QStringLiteral("new"));
    // Selecting one character from position 0 and replacing it turns "new" into "New", which also
    // shows that the selection calls act on the open editor.
    grid.setEditSel(0, 1);
    EXPECT_EQ(grid.editSelStart(), 0);
    EXPECT_EQ(grid.editSelLength(), 1);
    grid.setEditSelText(QStringLiteral("N"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegates handle Return through a queued call, so the commit may not have happened
    // until the event loop has run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(events, (QStringList{QStringLiteral("before"), QStringLiteral("start"), QStringLiteral("validate"),
                                   QStringLiteral("after")}));
    EXPECT_EQ(textSeenByValidate, QStringLiteral("old")) << "validate sees the cell's old text";
    EXPECT_EQ(grid.textMatrix(2, 2), QStringLiteral("New"));
    EXPECT_EQ(grid.editText(), QStringLiteral("New")) << "the editor's text stays readable after the edit";

    refuseValue = true;
    // editCell opens the current cell, still (2, 2), without a key press. finishEditing then tries
    // to commit, and validateEdit refuses, so the text stays "New".
    ASSERT_TRUE(grid.editCell());
    grid.setEditText(QStringLiteral("refused"));
    grid.finishEditing();
    EXPECT_EQ(grid.textMatrix(2, 2), QStringLiteral("New"));
}

TEST(FlexGrid, DropDownColumnEditsThroughAListAndReportsItsClosing)
{
    ShownGrid shown;
    CVSFlexGrid &grid = shown.grid;
    grid.setColComboList(2, QStringLiteral("General|Date|Time"));
    grid.setTextMatrix(3, 2, QStringLiteral("General"));
    QString textAtClose;
    // The handler reads the cell at the moment of the signal, so the choice has to be written
    // before comboCloseUp is sent.
    QObject::connect(&grid, &CVSFlexGrid::comboCloseUp, [&](int row, int col, bool) {
        textAtClose = grid.textMatrix(row, col);
    });
    grid.setCurrentCell(3, 2);
    ASSERT_TRUE(grid.editCell());
    auto *combo = grid.viewport()->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("General"));
    combo->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which a QComboBox sends for a user's
    // choice, so the test sends it itself.
    Q_EMIT combo->activated(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(textAtClose, QStringLiteral("Date")) << "the chosen item is in the cell when the list closes";
    EXPECT_FALSE(grid.isEditing());
}

// One click on the drop-down arrow of a cell that is not current opens its list: the
// before-edit event still decides, and the choice runs validate and after-edit. A click
// on the arrow of a cell whose edit is refused, or on the cell beside the arrow, opens
// nothing.
TEST(FlexGrid, OneClickOnTheArrowOpensTheCellsList)
{
    ShownGrid shown;
    CVSFlexGrid &grid = shown.grid;
    grid.setColComboList(2, QStringLiteral(" |NAME|PHOTO"));
    QStringList events;
    int refusedRow = -1;
    QObject::connect(&grid, &CVSFlexGrid::beforeEdit, [&](int row, int, bool *cancel) {
        events << QStringLiteral("before %1").arg(row);
        *cancel = row == refusedRow;
    });
    QObject::connect(&grid, &CVSFlexGrid::validateEdit, [&](int row, int, bool *) { events << QStringLiteral("validate %1").arg(row); });
    QObject::connect(&grid, &CVSFlexGrid::afterEdit, [&](int row, int) { events << QStringLiteral("after %1").arg(row); });
    grid.setCurrentCell(1, 1);
    // Six pixels from the right edge lies on the arrow, while bodyPoint gives the middle of the
    // cell, which is outside it. The two helpers thus choose between opening the list and just
    // selecting.
    const auto arrowPoint = [&](int row) {
        const QRect cell = grid.cellRect(row, 2);
        return QPoint(cell.right() - 6, cell.center().y()) - grid.viewport()->geometry().topLeft();
    };
    EXPECT_TRUE(grid.hasComboArrow(3, 2));
    EXPECT_FALSE(grid.hasComboArrow(3, 3)) << "a column without a list";
    EXPECT_FALSE(grid.hasComboArrow(0, 2)) << "the header row";

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, arrowPoint(3));
    auto *combo = grid.viewport()->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr) << "one click opened no editor";
    EXPECT_TRUE(combo->view()->isVisible()) << "the list did not drop down";
    EXPECT_EQ(grid.row(), 3);
    combo->hidePopup();
    combo->setCurrentIndex(2);
    Q_EMIT combo->activated(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.textMatrix(3, 2), QStringLiteral("PHOTO"));
    // A single "before 3" shows that opening the list by the arrow asks once, not once for the
    // click and again for the editor.
    EXPECT_EQ(events, (QStringList{QStringLiteral("before 3"), QStringLiteral("validate 3"), QStringLiteral("after 3")}));

    events.clear();
    refusedRow = 4;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, arrowPoint(4));
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(events, QStringList{QStringLiteral("before 4")});

    events.clear();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.bodyPoint(5, 2));
    EXPECT_FALSE(grid.isEditing()) << "a click beside the arrow only chooses the cell";
    EXPECT_EQ(grid.row(), 5);

    grid.setEditable(FlexGrid::EditNone);
    EXPECT_FALSE(grid.hasComboArrow(3, 2)) << "a grid the mouse does not edit shows no arrow";
}

TEST(FlexGrid, ClickingACheckBoxTogglesItUnlessEditingIsRefused)
{
    ShownGrid shown;
    CVSFlexGrid &grid = shown.grid;
    // Giving the cell a check state is what creates its box; a cell without one reads NoCheckBox,
    // and clicking it changes nothing.
    grid.setCellChecked(2, 3, FlexGrid::Unchecked);
    QSignalSpy afterEdits(&grid, &CVSFlexGrid::afterEdit);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.bodyPoint(2, 3));
    EXPECT_EQ(grid.cellChecked(2, 3), FlexGrid::Checked);
    EXPECT_EQ(afterEdits.count(), 1);

    // Connected after the first toggle, so that the same click is tried without and with the
    // refusal. The box has to stay checked the second time.
    QObject::connect(&grid, &CVSFlexGrid::beforeEdit, [](int, int, bool *cancel) { *cancel = true; });
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.bodyPoint(2, 3));
    EXPECT_EQ(grid.cellChecked(2, 3), FlexGrid::Checked);
    grid.setEditable(FlexGrid::EditNone);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.bodyPoint(3, 3));
    EXPECT_EQ(grid.cellChecked(3, 3), FlexGrid::NoCheckBox) << "a cell without a box gets none";
}

TEST(FlexGrid, SpaceTicksTheCurrentCheckBox)
{
    ShownGrid shown;
    CVSFlexGrid &grid = shown.grid;
    grid.setCellChecked(4, 3, FlexGrid::Unchecked);
    grid.setCurrentCell(4, 3);
    grid.setFocus();
    // Two presses go from unchecked to checked and back, and neither may open an editor although
    // keyboard editing is on.
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.cellChecked(4, 3), FlexGrid::Checked);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.cellChecked(4, 3), FlexGrid::Unchecked);
    EXPECT_FALSE(grid.isEditing());
}

TEST(FlexGrid, CellButtonClickIsReportedInsteadOfEditing)
{
    ShownGrid shown;
    CVSFlexGrid &grid = shown.grid;
    // The list text "..." gives the column a button instead of a drop-down. The point 4 pixels
    // from the right edge hits it, and the press is reported as cellButtonClick without a click
    // signal; 4 pixels from the left edge is outside.
    grid.setColComboList(3, QStringLiteral("..."));
    QPixmap picture(16, 16);
    picture.fill(Qt::darkBlue);
    grid.setCellButtonPicture(4, 3, picture);
    EXPECT_TRUE(grid.hasCellButton(4, 3));
    EXPECT_FALSE(grid.hasCellButton(4, 2));
    QSignalSpy buttons(&grid, &CVSFlexGrid::cellButtonClick);
    QSignalSpy clicks(&grid, &CVSFlexGrid::click);
    const QRect cell = grid.cellRect(4, 3).translated(-grid.viewport()->geometry().topLeft());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    ASSERT_EQ(buttons.count(), 1);
    EXPECT_EQ(buttons[0].at(0).toInt(), 4);
    EXPECT_EQ(buttons[0].at(1).toInt(), 3);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(grid.isEditing());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 4, cell.center().y()));
    EXPECT_EQ(buttons.count(), 1) << "the rest of the cell is no button";
}

TEST(FlexGrid, DraggingAColumnEdgeReportsTheResizeAndKeepsTheWidthInTwips)
{
    ShownGrid shown;
    CVSFlexGrid &grid = shown.grid;
    QSignalSpy resizes(&grid, &CVSFlexGrid::afterUserResize);
    QWidget *header = grid.horizontalHeader()->viewport();
    const QRect cell = grid.cellRect(0, 1).translated(-grid.horizontalHeader()->geometry().topLeft());
    const QPoint edge(cell.right(), cell.center().y());
    // The drag is sent as three separate events to the header's viewport. The move has no button
    // of its own but reports the left one as held, without which the header would not treat it as
    // a drag.
    QMouseEvent press(QEvent::MouseButtonPress, edge, header->mapToGlobal(edge), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(header, &press);
    const QPoint moved = edge + QPoint(30, 0);
    QMouseEvent move(QEvent::MouseMove, moved, header->mapToGlobal(moved), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(header, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, moved, header->mapToGlobal(moved), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(header, &release);
    ASSERT_EQ(resizes.count(), 1);
    EXPECT_EQ(resizes[0].at(1).toInt(), 1);
    // The column starts at 64 pixels and is pulled 30 wider: 94 * 15 = 1410 twips.
    EXPECT_EQ(grid.colWidth(1), (64 + 30) * 15);
}

TEST(FlexGrid, MergedHeaderCellsAreDrawnAsOne)
{
    ShownGrid shown(6, 4);
    CVSFlexGrid &grid = shown.grid;
    grid.setFixedRows(2);
    // In both header rows the three columns share one text, but just row 0 gets the merge flag, so
    // a difference between the rows comes from the flag and not from the texts.
    for (int col = 1; col < 4; ++col) {
        grid.setTextMatrix(0, col, QStringLiteral("String Field"));
        grid.setTextMatrix(1, col, QStringLiteral("Same"));
    }
    grid.setMergeCells(true);
    grid.setMergeRow(0, true);
    QCoreApplication::processEvents();
    const QImage shot = grid.grab().toImage();
    // The edge between columns 1 and 2: a line in the unmerged row 1, none in row 0.
    const int edgeX = grid.cellRect(0, 1).right();
    const QColor back = FlexGrid::toQColor(FlexGrid::kFixedBackColor);
    const QRect row0 = grid.cellRect(0, 1);
    const QRect row1 = grid.cellRect(1, 1);
    // The sample lies two pixels below the row's top, clear of the horizontal line. Background
    // colour there means that no column line was drawn.
    EXPECT_EQ(shot.pixelColor(edgeX, row0.top() + 2), back) << "merged row 0 must not be cut at the column edge";
    EXPECT_NE(shot.pixelColor(edgeX, row1.top() + 2), back) << "row 1 is not merged and keeps its edge";
    grid.setMergeRow(0, false);
    const QImage unmerged = grid.grab().toImage();
    EXPECT_NE(unmerged.pixelColor(edgeX, row0.top() + 2), back);
}

TEST(FlexGrid, NewGridHasTheControlsShapeAndFixedPartShrinksWithIt)
{
    CVSFlexGrid grid;
    EXPECT_EQ(grid.rows(), CVSFlexGrid::kDefaultRows);
    EXPECT_EQ(grid.cols(), CVSFlexGrid::kDefaultCols);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.fixedCols(), 1);
    // A form sets its two header rows before its row count.
    EXPECT_TRUE(grid.setFixedRows(2));
    // The two calls differ: setFixedRows refuses a count above the row count, while shrinking the
    // grid succeeds and pulls the fixed count down, here from 2 to 1.
    grid.setRows(1);
    EXPECT_EQ(grid.fixedRows(), 1) << "no more fixed rows than rows";
    grid.setCols(0);
    EXPECT_EQ(grid.fixedCols(), 0);
}

TEST(FlexGrid, ClickOnTheCurrentCellStartsEditingOnlyWhenMouseEditingIsOn)
{
    for (const int editable : {int(FlexGrid::EditKeyboardMouse), int(FlexGrid::EditKeyboard)}) {
        SCOPED_TRACE(editable);
        ShownGrid shown;
        CVSFlexGrid &grid = shown.grid;
        grid.setEditable(editable);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.bodyPoint(3, 2));
        EXPECT_FALSE(grid.isEditing()) << "the first click only makes the cell current";
        // The wait is longer than a double-click, so the second click counts as a new single
        // click. The wait after it gives the edit time to open, because the view starts it after
        // that same interval.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.bodyPoint(3, 2));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        EXPECT_EQ(grid.isEditing(), editable == FlexGrid::EditKeyboardMouse);
    }
}

// A click on the current cell sets the view's deferred edit going. Its double-click time
// is a minute long here, and it comes due when the test hands the grid the timer event the
// event loop would: whatever ran in between, no sleep decides it.
TEST(FlexGrid, AClicksDeferredEditOpensOnlyOnTheCellStillCurrentAndSelected)
{
    constexpr int kLongDoubleClick = 60000;
    // The interval belongs to the whole application. The destructor puts the old value back even
    // when an ASSERT leaves the test early; usual is read before the constructor body changes it.
    struct LongDoubleClick
    {
        const int usual = QApplication::doubleClickInterval();
        LongDoubleClick() { QApplication::setDoubleClickInterval(kLongDoubleClick); }
        ~LongDoubleClick() { QApplication::setDoubleClickInterval(usual); }
    } longDoubleClick;
    // Every timer of the click that runs that long comes due (the view's auto-scroll of
    // the press runs as long as its edit).
    const auto comesDue = [](CVSFlexGrid &grid) {
        bool due = false;
        // registeredTimers returns a copy of the list, so an event that stops or starts timers
        // does not disturb the loop. Sending the timer event by hand works without the minute
        // having passed.
        for (const QAbstractEventDispatcher::TimerInfo &timer :
             QAbstractEventDispatcher::instance()->registeredTimers(&grid)) {
            if (timer.interval == kLongDoubleClick) {
                QTimerEvent event(timer.timerId);
                QCoreApplication::sendEvent(&grid, &event);
                due = true;
            }
        }
        // False means that no such timer was running, in which case the test would prove nothing
        // about the edit.
        return due;
    };
    struct Case
    {
        const char *between;
        std::function<void(CVSFlexGrid &)> step;
        bool opens;
    };
    const Case cases[] = {
        {"nothing", [](CVSFlexGrid &) {}, true},
        // A print run drops the record choice this way.
        {"the selection dropped", [](CVSFlexGrid &grid) { grid.dropSelection(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.between);
        ShownGrid shown;
        CVSFlexGrid &grid = shown.grid;
        grid.setSelectionMode(FlexGrid::SelectionListBox);
        // The first click makes the cell current, and the second one, on a cell already current,
        // starts the deferred edit.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.bodyPoint(3, 2));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, shown.bodyPoint(3, 2));
        c.step(grid);
        ASSERT_TRUE(comesDue(grid)) << "the click on the current cell set no edit going";
        EXPECT_EQ(grid.isEditing(), c.opens);
        if (c.opens)
            continue;
        // The operator's next click on the cell lands on whatever shows there, and chooses
        // its row.
        const QPoint at = shown.bodyPoint(3, 2);
        // If an editor had opened, childAt would find it, and the click would go to it as the
        // user's would. mapFrom turns the viewport point into the target's coordinates and leaves
        // it unchanged for the viewport itself.
        QWidget *under = grid.viewport()->childAt(at);
        QWidget *target = under ? under : grid.viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(grid.viewport(), at));
        EXPECT_EQ(grid.selectedRowList(), QList<int>{3});
        EXPECT_EQ(grid.row(), 3);
    }
}

TEST(FlexGrid, RightToLeftGridFindsItsFixedCellsOnTheRight)
{
    CVSFlexGrid grid;
    grid.setLayoutDirection(Qt::RightToLeft);
    grid.setRows(5);
    grid.setCols(4);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.resize(480, 240);
    grid.show();
    QCoreApplication::processEvents();
    const QRect number = grid.cellRect(2, 0);
    const QRect value = grid.cellRect(2, 1);
    EXPECT_GT(number.left(), value.left()) << "the number column is at the right";
    // The fixed column is shown by the vertical header, so the click goes to that header's
    // viewport with coordinates from its corner. Mirroring must not change the logical column: it
    // is still 0.
    QTest::mouseClick(grid.verticalHeader()->viewport(), Qt::LeftButton, {},
                      number.center() - grid.verticalHeader()->geometry().topLeft());
    EXPECT_EQ(grid.mouseRow(), 2);
    EXPECT_EQ(grid.mouseCol(), 0);
}

// A grid over a text model reads the source in place: a table taken from the model (an
// import's snapshot) must keep what it saw while the operator edits on, and a shrink or
// a new source must not bring back texts that were cut off or edited before.
TEST(FlexGrid, TextModelShowsItsSourceAndKeepsTakenTablesApartFromLaterEdits)
{
    ShownGrid shown;
    CVSFlexGrid &grid = shown.grid;
    FlexTextModel model;
    grid.setGridModel(&model);
    model.setSource(std::make_shared<NamedCells>(), 5, 3);
    // From row 1 on, column 0 shows row numbers instead of the source's text: (4, 0) reads "4",
    // not "r4c0".
    model.setFirstNumberedRow(1);
    ASSERT_TRUE(grid.setFixedRows(1));
    ASSERT_TRUE(grid.setFixedCols(1));
    EXPECT_EQ(grid.rows(), 5);
    EXPECT_EQ(grid.textMatrix(2, 2), QStringLiteral("r2c2"));
    EXPECT_EQ(grid.textMatrix(0, 0), QString()) << "the header row has no number";
    EXPECT_EQ(grid.textMatrix(4, 0), QStringLiteral("4"));
    EXPECT_EQ(grid.textMatrix(4, 3), QString()) << "outside the grid";
    EXPECT_FALSE(grid.setCellPicture(2, 2, QImage(4, 4, QImage::Format_RGB32))) << "texts only";

    // Taken before the edit. The edit replaces one text in the model, and this table must not
    // share that change.
    const FlexTextTable before = model.table();
    grid.setFocus();
    grid.setCurrentCell(2, 2);
    QTest::keyClick(&grid, Qt::Key_F2);
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("typed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.textMatrix(2, 2), QStringLiteral("typed"));
    EXPECT_EQ(model.table().text(2, 2), QStringLiteral("typed"));
    EXPECT_EQ(before.text(2, 2), QStringLiteral("r2c2")) << "a table taken earlier keeps its texts";

    // A 2 x 2 grid keeps rows and columns 0 and 1. After growing back, (1, 1) still reads from the
    // source, but (2, 2) and (3, 1) were cut off and stay empty, the edit as well as the source
    // text.
    ASSERT_TRUE(grid.setRows(2));
    ASSERT_TRUE(grid.setCols(2));
    ASSERT_TRUE(grid.setRows(5));
    ASSERT_TRUE(grid.setCols(3));
    EXPECT_EQ(grid.textMatrix(2, 2), QString()) << "the edit was cut off";
    EXPECT_EQ(grid.textMatrix(3, 1), QString()) << "the source's rows were cut off";
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("r1c1"));
    EXPECT_EQ(grid.textMatrix(3, 0), QStringLiteral("3")) << "numbers are the model's, not the source's";

    // An edit lies over the source's text and hides it; setSource drops it, so the same cell reads
    // "r1c1" again.
    grid.setTextMatrix(1, 1, QStringLiteral("old edit"));
    model.setSource(std::make_shared<NamedCells>(), 5, 3);
    EXPECT_EQ(grid.textMatrix(1, 1), QStringLiteral("r1c1")) << "a new source forgets the edits";
    EXPECT_EQ(grid.textMatrix(4, 2), QStringLiteral("r4c2"));
}
