// Every control the operator can reach — each ribbon control and menu item, each File
// tab entry, each context-menu item — walked in the running program in four states:
// nothing open, a design open alone, a project with records in the database
// workspace, and a print running. A control that is enabled must do something when
// clicked; the commands of the ribbon's state table are enabled exactly where that
// table enables them; the commands that are always there (language, exit, status bar,
// about, the manual, new, open) are enabled in every state.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "TestCardDesign.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/controls/ui/SpreadList.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonControl.h"
#include "platform/ui/RibbonGallery.h"
#include "printer/ui/CSelPrinterDlg.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"
#include "shell/ui/ProgramRecordPane.h"
#include "printqueue/CPrintManager.h"
#include "view/ui/CDView.h"
#include "view/ui/DesignWorkspace.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace Qt::StringLiterals;

// The ribbon's state table: the commands each state sets, and whether it enables them.
// "Nothing open" is state 0; a project's card database open is state 3; a design or
// project opened without a card database shown leaves these commands as they were.
const std::set<int> kDatabaseCommands{1173, 1174, 1171, 1172, 1170, 1181, 1183, 1182, 1180, 1166, 1168, 1167,
                                      1072, 1415, 2379, 1176, 1248};
const std::set<int> kNeverInTable{1414, 2211, 2331, 1410, 1188, 2208, 2209};

struct Table
{
    std::set<int> on;
    std::set<int> off;
};

Table nothingOpen()
{
    Table table;
    table.off = kDatabaseCommands;
    table.off.insert(kNeverInTable.begin(), kNeverInTable.end());
    table.off.insert(1070);
    return table;
}

Table cardDatabaseOpen()
{
    Table table;
    table.on = kDatabaseCommands;
    table.on.insert(1179);
    table.off = kNeverInTable;
    table.off.insert(1070);
    return table;
}

// Language, Exit, Status Bar, About, Manual, New, Open.
const int kAlwaysThere[] = {1315, 57665, 59393, 57664, 1163, 1177, 1178};

struct Entry
{
    int id;
    QString caption;
    bool enabled;
};

// The actions of a menu and its sub-menus that carry a command id.
void collect(QMenu &menu, QList<Entry> &into)
{
    for (QAction *action : menu.actions()) {
        if (action->menu())
            collect(*action->menu(), into);
        else if (!action->isSeparator() && action->data().isValid())
            into.append({action->data().toInt(), action->text(), action->isEnabled()});
    }
}

class ControlWalk
{
public:
    explicit ControlWalk(AssembledProgram &run) : m_run(run) {}

    void walk(const char *state, const Table &table)
    {
        SCOPED_TRACE(state);
        Steps::runEventsBriefly();
        CMainFrame &frame = m_run.frame();
        const CommandRouter &router = frame.router();
        RibbonBar &bar = m_run.ribbon();
        std::map<int, bool> seen;
        bar.forEachControl([&](RibbonControl *control) {
            const int id = control->id();
            if (id == 0 || control == bar.systemButton())
                return;
            const bool enabled = control->isEnabled();
            seen[id] = seen[id] || enabled;
            bool answered = router.canRun(id) || bar.backstage()->page(id) != nullptr;
            // A popup answers by opening its menu; a gallery by its items.
            if (control->menu() && !control->menu()->isEmpty())
                answered = true;
            if (auto *gallery = qobject_cast<RibbonGallery *>(control->widget())) {
                answered = true;
                for (int i = 0; enabled && i < gallery->itemCount(); ++i)
                    EXPECT_TRUE(router.canRun(gallery->itemId(i)))
                        << "gallery item " << gallery->itemId(i) << " of " << id << " runs nothing";
            }
            EXPECT_FALSE(enabled && !answered)
                << "command " << id << " \"" << control->caption().toStdString() << "\" is enabled with no handler";
        });
        for (int id : table.on)
            EXPECT_TRUE(seen.count(id) && seen[id]) << "command " << id << " is disabled where the table enables it";
        for (int id : table.off)
            EXPECT_FALSE(seen[id]) << "command " << id << " is enabled where the table disables it";
        for (int id : kAlwaysThere)
            EXPECT_TRUE(seen[id]) << "command " << id << " is disabled";
        walkDesignMenu();
    }

    // The design view's context menu, on the card and on an empty spot.
    void walkDesignMenu()
    {
        CDView &view = m_run.program().design().view();
        if (!view.isVisible())
            return;
        QList<Entry> entries;
        view.setMenuRunner([&](QMenu &menu, const ContextMenuModel &) { collect(menu, entries); });
        const QPoint at = view.viewport()->rect().center();
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, at);
        Steps::runEventsBriefly();
        view.setMenuRunner({});
        EXPECT_FALSE(entries.isEmpty()) << "a right click on the card opened no menu";
        for (const Entry &entry : entries)
            EXPECT_FALSE(entry.enabled && entry.id < 40000 && !m_run.frame().router().canRun(entry.id))
                << "menu item " << entry.id << " \"" << entry.caption.toStdString() << "\" is enabled with no handler";
    }

    // The record grid's context menu on a record: every item offered.
    void walkRecordMenu(SpreadList &grid, CVantaDBMainView &page)
    {
        QList<Entry> entries;
        page.setMenuRunner([&](QMenu &menu, const QPoint &) {
            collect(menu, entries);
            return 0;
        });
        Steps::clickCell(grid, 2, 3);
        Steps::clickCell(grid, 2, 3, true);
        page.setMenuRunner({});
        QStringList offered;
        for (const Entry &entry : entries) {
            EXPECT_TRUE(entry.enabled) << "record menu item " << entry.id;
            offered << QString::number(entry.id);
        }
        EXPECT_EQ(offered, (QStringList{u"1301"_s, u"1303"_s, u"1302"_s, u"1305"_s, u"1308"_s, u"1306"_s}));
    }

private:
    AssembledProgram &m_run;
};

} // namespace

TEST(ControlWalk, EveryReachableControlIsAnsweredInEveryState)
{
    // Each card takes a second and a half on the printer: long enough to walk while one
    // prints.
    AssembledProgram run("PrintMs=1500\n", true);
    ASSERT_TRUE(run.start());
    ControlWalk walk(run);
    walk.walk("nothing open", nothingOpen());

    const QString lone = run.documents.file(u"Lone.vdz"_s);
    ASSERT_TRUE(TestCardDesign::write(lone));
    ASSERT_TRUE(Steps::openFile(run, lone));
    walk.walk("a design open alone", nothingOpen());

    SpreadList *records = Steps::projectWithRecords(run, u"Members"_s, "NAME\nAnn\nBen\nCy\n");
    ASSERT_NE(records, nullptr);
    SpreadList &grid = *records;
    CVantaDBView *view = run.program().records().view();
    ASSERT_EQ(grid.rows(), 5);
    walk.walk("a project with records", cardDatabaseOpen());
    walk.walkRecordMenu(grid, view->page());

    // Every record to the design's printer; the walk while the first card prints.
    Steps::chooseRows(grid, 2, 4);
    ASSERT_EQ(grid.GetSelectedRows(), (QList<int>{2, 3, 4}));
    CVantaPrintDlg *window = Steps::printChosenRecords(run, u"Corvel VANTA-31 Card Printer"_s);
    ASSERT_NE(window, nullptr);
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    ASSERT_TRUE(Hands::waitFor([&] { return grid.GetRowBackColor(2) == 0x00FF00; })) << "no card went to print";
    walk.walk("a print running", cardDatabaseOpen());
    WidgetShot::save(&run.frame(), u"walk_print_running"_s);
    ASSERT_TRUE(ended.wait(30000));
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
