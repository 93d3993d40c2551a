// Work on many records at once in the record grid: Mark as Printed and Clear Printed Mark
// on a thousand chosen records. The reload after the marks put the selection back row by
// row, each row merged into the selection on its own, and held the window for a tenth
// of a second; it now puts the chosen rows back in one change. A click in several chosen
// rows chooses that row alone, as a list box does.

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
