// Work on many records at once in the record grid: Mark as Printed and Clear Printed Mark
// on a thousand chosen records. The reload after the marks put the selection back row by
// row, each row merged into the selection on its own, and held the window for a tenth
// of a second; it now puts the chosen rows back in one change. A click in several chosen
// rows chooses that row alone, as a list box does. The marks leave the grid where it
// was, so the operator's next click lands on the row aimed at.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "foundation/controls/ui/SpreadList.h"
#include "platform/ui/RibbonBar.h"
#include "shell/ui/CMainFrame.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMap>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace Qt::StringLiterals;

constexpr int kSetPrintedMark = 1173, kClearPrintedMark = 1174;

// The grid's selection model, counting the changes asked of it.
class CountingSelection : public QItemSelectionModel
{
public:
    using QItemSelectionModel::QItemSelectionModel;
    void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        ++changes;
        QItemSelectionModel::select(index, command);
    }
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        ++changes;
        if (!selection.isEmpty())
            ++selections;
        QItemSelectionModel::select(selection, command);
    }
    // Every change, clearing included; and those that select something.
    int changes = 0;
    int selections = 0;
};

} // namespace

TEST(RecordGridJourney, MarksOnAThousandRecordsPutTheSelectionBackInOneChange)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"Thousand"_s, Steps::peopleCsv(1000));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rows(), 1002);
    auto *counting = new CountingSelection(grid->model(), grid);
    grid->setSelectionModel(counting);
    Steps::chooseRows(*grid, 2, 1001);
    QList<int> chosen(1000);
    std::iota(chosen.begin(), chosen.end(), 2);
    ASSERT_EQ(grid->GetSelectedRows(), chosen);

    const struct
    {
        const char *what;
        int command;
        const char *question;
        QString mark;
    } steps[] = {
        {"Mark as Printed", kSetPrintedMark, "M0049", u"*"_s},
        {"Clear Printed Mark", kClearPrintedMark, "M0048", QString()},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        counting->changes = 0;
        counting->selections = 0;
        ASSERT_TRUE(Hands::click(run.ribbon(), step.command));
        EXPECT_EQ(run.prompt.keys(), QStringList{QString::fromLatin1(step.question)});
        EXPECT_EQ(counting->selections, 1) << "the chosen rows are put back in one change";
        EXPECT_LE(counting->changes, 2) << "at most a clearing besides";
        EXPECT_EQ(grid->GetSelectedRows(), chosen);
        const QMap<QString, QString> marks = Steps::printedMarksByName();
        ASSERT_EQ(marks.size(), 1000);
        EXPECT_EQ(marks.value(Steps::personName(1)), step.mark);
        EXPECT_EQ(marks.value(Steps::personName(1000)), step.mark);
        EXPECT_EQ(QStringList(marks.values()).count(step.mark), 1000);
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// A click on a cell of two chosen rows chooses that row alone, as in a list box, and
// opens no editor (the editor opened and both rows stayed chosen, so the next command
// took both); a further click on that cell edits it as before.
TEST(RecordGridJourney, AClickInTwoChosenRowsChoosesThatRowAlone)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *found = Steps::projectWithRecords(run, u"Rows"_s, "NAME\nAnn\nBen\nCid\n");
    ASSERT_NE(found, nullptr);
    SpreadList &grid = *found;
    const auto shownEditor = [&]() -> QLineEdit * {
        for (QLineEdit *edit : grid.findChildren<QLineEdit *>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    };
    const auto editorShown = [&] { return shownEditor() != nullptr || grid.isEditing(); };
    // The view's deferred edit of a click waits out the double-click time.
    const auto clickAndWait = [&](int row) {
        Steps::clickCell(grid, row, 3);
        QTest::qWait(QApplication::doubleClickInterval() + 200);
    };
    for (const int clicked : {3, 2}) {
        SCOPED_TRACE(clicked == 3 ? "the current row" : "the other row");
        Steps::chooseRows(grid, 2, 3);
        ASSERT_EQ(grid.GetSelectedRows(), (QList<int>{2, 3}));
        clickAndWait(clicked);
        EXPECT_EQ(grid.GetSelectedRows(), QList<int>{clicked});
        EXPECT_FALSE(editorShown()) << "the click opened an editor in a selection of two rows";
        clickAndWait(clicked);
        EXPECT_TRUE(editorShown()) << "a click on the one chosen cell no longer edits it";
        if (QLineEdit *editor = shownEditor())
            QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// A person scrolled into the middle of two hundred, chosen, marked as printed and then
// cleared: each time the grid showed that row at its top afterwards, and the operator's
// next click, aimed where a row was, chose another person. Now the same rows stay shown
// where they were, the person stays chosen, and a click where the row two below was
// shown chooses that row's person.
TEST(RecordGridJourney, MarksLeaveTheRowsWhereTheOperatorSawThem)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *found = Steps::projectWithRecords(run, u"Middle"_s, Steps::peopleCsv(200));
    ASSERT_NE(found, nullptr);
    SpreadList &grid = *found;
    // The records in the order they were read: person n on row n + 1.
    const int row = 101;
    grid.scrollTo(grid.model()->index(row, 3), QAbstractItemView::PositionAtCenter);
    ASSERT_TRUE(Hands::waitFor([&] { return grid.textMatrix(row + 2, 3) == Steps::personName(102); }))
        << "the rows scrolled to did not show";
    const int top = grid.topRow();
    ASSERT_GT(row, top + 2) << "the person is not in the middle of the rows shown";
    const QPoint below = grid.cellRect(row + 2, 3).center() - grid.viewport()->geometry().topLeft();
    const auto namesShown = [&] {
        QStringList names;
        for (int r = grid.topRow(); r < grid.topRow() + 8 && r < grid.rows(); ++r)
            names << grid.textMatrix(r, 3);
        return names;
    };

    const struct
    {
        const char *what;
        int command;
        QString mark;
    } steps[] = {
        {"Mark as Printed", kSetPrintedMark, u"*"_s},
        {"Clear Printed Mark", kClearPrintedMark, QString()},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        Steps::clickCell(grid, row, 3);
        ASSERT_EQ(grid.GetSelectedRows(), QList<int>{row});
        const QStringList shown = namesShown();
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);
        ASSERT_TRUE(Hands::click(run.ribbon(), step.command));
        ASSERT_EQ(Steps::printedMarksByName().value(Steps::personName(100)), step.mark);
        QApplication::processEvents();
        EXPECT_EQ(grid.topRow(), top) << "the grid was placed again";
        EXPECT_EQ(namesShown(), shown);
        EXPECT_EQ(grid.GetSelectedRows(), QList<int>{row});
        EXPECT_EQ(grid.row(), row);

        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, below);
        QApplication::processEvents();
        EXPECT_EQ(grid.GetSelectedRows(), QList<int>{row + 2});
        EXPECT_EQ(grid.textMatrix(grid.row(), 3), Steps::personName(102)) << "the click chose another person";
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
