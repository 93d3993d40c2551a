// The record grid's context menu takes one click at most: the click that closes it from
// outside does nothing else, and the click after it does its job however the menu
// closed (Escape, a command, a click on another row). A header click shows it: it sorts.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "RecordingPrompt.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"
#include "platform/ui/RibbonBar.h"
#include "shell/ui/CMainFrame.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Qt::StringLiterals;

constexpr int kDatabaseTab = 2356, kLanguage = 1315, kJapanese = 1234;
constexpr int kMarkPrinted = 1305;
constexpr int kNameColumn = 3, kHeaderRow = 1;

// A press and a release where the operator's pointer is, as the desktop delivers them:
// to the window, which hands them to an open menu first.
void clickThroughWindow(AssembledProgram &run, SpreadList &grid, int row, int col)
{
    const QPoint at = grid.mapTo(&run.frame(), grid.cellRect(row, col).center());
    QTest::mouseClick(run.frame().windowHandle(), Qt::LeftButton, {}, at);
}

// A click on the widget under the cell (the header's for a header row).
void clickOn(SpreadList &grid, int row, int col)
{
    const QPoint at = grid.cellRect(row, col).center();
    QWidget *target = grid.childAt(at);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&grid, at));
    QApplication::processEvents();
}

// A right-click on the row; the step runs while the menu is open. False when no menu showed.
bool withMenu(SpreadList &grid, int row, const std::function<void(QMenu &)> &inside)
{
    bool shown = false;
    std::function<void()> act;
    act = [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(10, act);
            return;
        }
        shown = true;
        inside(*menu);
    };
    QTimer::singleShot(0, act);
    Steps::clickCell(grid, row, kNameColumn, true);
    return Hands::waitFor([&] { return shown && !QApplication::activePopupWidget(); });
}

QStringList names(SpreadList &grid)
{
    QStringList shown;
    for (int row = 2; row < grid.rows(); ++row)
        shown << grid.textMatrix(row, kNameColumn);
    return shown;
}

} // namespace

TEST(RecordMenuJourney, TheClickAfterTheMenuDoesItsJobHoweverTheMenuClosed)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"Menu"_s, "NAME\nCid\nAnn\nBen\nDee\n");
    ASSERT_NE(grid, nullptr);
    const QStringList byKey{u"Cid"_s, u"Ann"_s, u"Ben"_s, u"Dee"_s};
    const QStringList ascending{u"Ann"_s, u"Ben"_s, u"Cid"_s, u"Dee"_s};
    run.prompt.setAnswer(PromptButton::Ok);

    const struct {
        const char *closedBy;
        std::function<void(AssembledProgram &, SpreadList &, QMenu &)> close;
    } closings[] = {
        {"Escape", [](AssembledProgram &, SpreadList &, QMenu &menu) { QTest::keyClick(&menu, Qt::Key_Escape); }},
        {"a command", [](AssembledProgram &, SpreadList &, QMenu &menu) { EXPECT_TRUE(Hands::clickInMenu(menu, kMarkPrinted)); }},
        {"a click on another row",
         [](AssembledProgram &run, SpreadList &grid, QMenu &menu) {
             const QPoint at = grid.mapToGlobal(grid.cellRect(5, kNameColumn).center());
             ASSERT_FALSE(menu.geometry().contains(at)) << "the menu covers the row";
             clickThroughWindow(run, grid, 5, kNameColumn);
         }},
    };
    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "jpn" : "eng");
        if (japanese) {
            ASSERT_TRUE(Hands::clickMenuItem(run.ribbon(), kLanguage, kJapanese));
            ASSERT_TRUE(Hands::showTab(run.ribbon(), kDatabaseTab));
            grid = Steps::recordGrid(run);
        }
        for (const auto &closing : closings) {
            SCOPED_TRACE(closing.closedBy);
            ASSERT_EQ(names(*grid), byKey);
            Steps::clickCell(*grid, 3, kNameColumn);
            const QList<int> chosen = grid->GetSelectedRows();
            ASSERT_TRUE(withMenu(*grid, 3, [&](QMenu &menu) { closing.close(run, *grid, menu); }));
            Steps::runEventsBriefly();
            // The click that closed the menu did nothing else: the row chosen stays chosen.
            EXPECT_EQ(grid->GetSelectedRows(), chosen);
            EXPECT_EQ(grid->row(), 3);
            EXPECT_EQ(names(*grid), byKey);

            // The next click on the header sorts; two more bring the order of the keys back.
            clickOn(*grid, kHeaderRow, kNameColumn);
            EXPECT_EQ(names(*grid), ascending) << "the header click after the menu did not sort";
            EXPECT_EQ(theVantaDB.m_bindings.value(0).sortState, 1);
            clickOn(*grid, kHeaderRow, kNameColumn);
            clickOn(*grid, kHeaderRow, kNameColumn);
            ASSERT_EQ(theVantaDB.m_bindings.value(0).sortState, 0);
        }
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
