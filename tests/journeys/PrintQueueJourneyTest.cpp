// The print queue window during a run, as the operator uses it to stop cards: a row's
// menu cancels one card and removes another, Ctrl-clicked rows are cancelled from the
// Document menu, while the printer goes on printing the others and every status change
// repaints the queue. The window is in Japanese, chosen before the run.

#include "AssembledProgram.h"
#include "JourneySteps.h"
#include "OperatorHands.h"

#include "DatedLogs.h"
#include "WidgetShot.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "foundation/texts/TextLookup.h"
#include "platform/ui/RibbonBar.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/PrintClock.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "printqueue/ui/CVantaPrintQueueDlg.h"
#include "shell/program/ProgramAssembly.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramPrintManager.h"
#include "shell/ui/ProgramRecordPane.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>


#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

constexpr int kPrintQueue = 1176, kLanguage = 1315, kJapanese = 1234, kDatabaseTab = 2356;
constexpr int kNameColumn = 4, kStatusColumn = 2;
constexpr int kCards = 20;

QString person(int n)
{
    return u"Staff-%1"_s.arg(n, 2, 10, QChar(u'0'));
}

int rowOf(const SpreadList &grid, const QString &name)
{
    for (int row = 1; row < grid.rows(); ++row)
        if (grid.textMatrix(row, kNameColumn) == name)
            return row;
    return -1;
}

QStringList statusColumn(const SpreadList &grid)
{
    QStringList texts;
    for (int row = 1; row < grid.rows(); ++row)
        texts << grid.textMatrix(row, kStatusColumn);
    return texts;
}

QPoint centreOf(const SpreadList &grid, int row)
{
    return grid.cellRect(row, kNameColumn).center() - grid.viewport()->geometry().topLeft();
}

// The operator reads the open menu for a moment: long enough for the run to report a
// card's status to the queue (the printer goes on printing meanwhile).
bool statusChangedWhileReading(const SpreadList &grid)
{
    const QStringList before = statusColumn(grid);
    return Hands::waitFor([&] { return statusColumn(grid) != before; });
}

// Right-click on the person's row, then the command in the row's menu once a status
// change has reached the queue.
void chooseInRowMenu(CVantaPrintQueueDlg &queue, const QString &name, int command)
{
    SpreadList &grid = *queue.grid();
    const int row = rowOf(grid, name);
    ASSERT_GT(row, 0) << name.toStdString() << " is not in the queue";
    ASSERT_EQ(grid.textMatrix(row, kStatusColumn), u"READY"_s) << name.toStdString() << " was printed before the step";
    bool chosen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || chosen)
            return;
        chosen = true;
        watch.stop();
        EXPECT_TRUE(statusChangedWhileReading(grid)) << "no card changed its status while the menu was open";
        if (!Hands::clickInMenu(*menu, command))
            menu->close();
    });
    watch.start(10);
    const QPoint at = centreOf(grid, row);
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, at);
    if (!chosen) {
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &rightClick);
    }
    EXPECT_TRUE(chosen) << "the row's menu of " << name.toStdString() << " did not open";
}

} // namespace

// A run of twenty cards on the simulated VANTA-31. Through the queue window: one READY
// card cancelled and one removed from its row's menu, two Ctrl-clicked and cancelled
// from the Document menu. Each choice is made while status changes reach the queue.
// Those four people get no card, no printed mark and no print log entry; every other
// person gets each exactly once.
TEST(PrintQueueJourney, CardsStoppedFromTheQueueWindowNeverPrint)
{
    // A card takes a fifth of a second on the printer: the run lasts long enough to act.
    Steps::QuickPrintClock clock;
    AssembledProgram run("PrintMs=200\n", clock);
    ASSERT_TRUE(run.start());
    RibbonBar &ribbon = run.ribbon();
    QByteArray csv = "NAME\n";
    for (int n = 1; n <= kCards; ++n)
        csv += person(n).toUtf8() + '\n';
    SpreadList *records = Steps::projectWithRecords(run, u"Staff"_s, csv);
    ASSERT_NE(records, nullptr);
    // The operator works in Japanese: the queue window was made before the choice.
    ASSERT_TRUE(Hands::clickMenuItem(ribbon, kLanguage, kJapanese));
    ASSERT_TRUE(Hands::showTab(ribbon, kDatabaseTab));
    records = &run.program().records().view()->page().grid();
    ASSERT_EQ(records->rows(), kCards + 2);
    run.prompt.clear();

    Steps::chooseRows(*records, 2, kCards + 1);
    ASSERT_EQ(records->GetSelectedRows().size(), kCards);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, u"Corvel VANTA-31 Card Printer"_s);
    ASSERT_NE(window, nullptr);
    // Print once the window lists every card.
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == kCards + 1; })) << window->grid()->rows();
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    ASSERT_TRUE(Hands::click(ribbon, kPrintQueue));
    CVantaPrintQueueDlg *queue = run.program().printManager().queueDialog();
    ASSERT_TRUE(queue && queue->isVisible()) << "the print queue did not show";
    SpreadList &grid = *queue->grid();
    ASSERT_EQ(grid.rows(), kCards + 1) << window->engine()->jobs().size() << " jobs; " << run.prompt.keys().join(u',').toStdString();

    // The window whole on the screen, at its first opening.
    const QRect screen = queue->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(queue->frameGeometry()))
        << "the window stands at " << queue->frameGeometry().x() << "," << queue->frameGeometry().y() << " "
        << queue->frameGeometry().width() << "x" << queue->frameGeometry().height() << " on a screen of " << screen.x()
        << "," << screen.y() << " " << screen.width() << "x" << screen.height();

    const QString cancelled = person(12), removed = person(14), chosenA = person(16), chosenB = person(18);
    chooseInRowMenu(*queue, cancelled, CVantaPrintQueueDlg::CancelJobCommand);
    chooseInRowMenu(*queue, removed, CVantaPrintQueueDlg::RemoveJobCommand);
    EXPECT_EQ(rowOf(grid, removed), -1) << "the removed card is still listed";

    // A click on one row, a Ctrl-click on another, then the Document menu.
    const int rowA = rowOf(grid, chosenA), rowB = rowOf(grid, chosenB);
    ASSERT_GT(rowA, 0);
    ASSERT_GT(rowB, 0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centreOf(grid, rowA));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(grid, rowB));
    ASSERT_EQ(grid.GetSelectedRows(), (QList<int>{rowA, rowB}));
    auto *bar = queue->findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    QMenu &document = *queue->documentMenu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(document.menuAction()).center());
    ASSERT_TRUE(Hands::waitFor([&] { return document.isVisible(); })) << "the Document menu did not open";
    EXPECT_TRUE(statusChangedWhileReading(grid)) << "no card changed its status while the menu was open";

    // Mid-run in Japanese: the commands and the menu translated, the fixed headers as
    // they are.
    EXPECT_EQ(document.title(), u"ドキュメント"_s);
    ASSERT_EQ(document.actions().size(), 4);
    for (const QAction *action : document.actions()) {
        const QString text = Utils::GetResString(action->data().toInt());
        EXPECT_EQ(action->text(), text.contains(u',') ? text.section(u',', 1, 1).trimmed() : text);
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; }))
            << "not Japanese: " << action->text().toStdString();
    }
    EXPECT_EQ(grid.textMatrix(0, 1), u"OWNER"_s);
    EXPECT_EQ(grid.textMatrix(0, 2), u"PRINT STATUS"_s);
    EXPECT_EQ(grid.textMatrix(0, 3), u"ROWID"_s);
    EXPECT_EQ(grid.textMatrix(0, kNameColumn), u"NAME"_s);
    WidgetShot::save(queue, u"journey_print_queue_running_jpn"_s);
    WidgetShot::save(&document, u"journey_print_queue_menu_jpn"_s);
    ASSERT_TRUE(Hands::clickInMenu(document, CVantaPrintQueueDlg::CancelSelectedCommand));
    for (const QString &name : {cancelled, chosenA, chosenB})
        EXPECT_EQ(grid.textMatrix(rowOf(grid, name), kStatusColumn), u"CANCEL"_s) << name.toStdString();

    ASSERT_TRUE(ended.wait(60000)) << "the run did not end";
    ASSERT_TRUE(Steps::resultsRecorded(*run.program().printManager().manager()));

    // Sixteen cards, each a different person's; the four stopped ones neither marked
    // nor logged, every other person marked and logged once.
    const QStringList panels = QDir(run.programFolder() + u"/printed"_s)
                                   .entryList({u"card*_side0_colour.png"_s}, QDir::Files, QDir::Name);
    EXPECT_EQ(panels.size(), kCards - 4) << panels.join(u' ').toStdString();
    QSet<QByteArray> sides;
    for (const QString &panel : panels) {
        QFile file(run.programFolder() + u"/printed/"_s + panel);
        if (file.open(QIODevice::ReadOnly))
            sides.insert(file.readAll());
    }
    EXPECT_EQ(sides.size(), panels.size()) << "a person's card printed twice";
    EXPECT_EQ(run.printers().journal().count(u"| VantaDCL_Print |"_s), kCards - 4);
    QMap<QString, QString> marks;
    const bool read = theVantaDB.cardDatabase().ExcuseQuery(
        u"SELECT NAME, PRTMARK FROM %1"_s.arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)),
        [&](const QStringList &, const QStringList &row) { marks[row.value(0)] = row.value(1); });
    ASSERT_EQ(marks.size(), kCards) << "read: " << read;
    const QString printLog = printLogText(theVantaDB.projectFolder());
    for (int n = 1; n <= kCards; ++n) {
        const QString name = person(n);
        const bool stopped = name == cancelled || name == removed || name == chosenA || name == chosenB;
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(marks.value(name), stopped ? QString() : u"*"_s);
        EXPECT_EQ(Steps::timesPrintLogged(printLog, name), stopped ? 0 : 1);
    }
    EXPECT_EQ(run.prompt.keys(), QStringList());
    queue->close();
    window->close();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Ten records chosen in the grid and printed on a simulated VANTA-20 on the real clock,
// spooled as the program prints without encoding. The printer feeds and prints each card
// in its own time, and the program's pauses are real: a card whose start came and went
// between two status reads must not hold the run for the start wait's two minutes and
// fail. Every card is reported printed once, with no printer error.
TEST(PrintQueueJourney, ASpooledRunOnTheRealClockPrintsEveryCard)
{
    constexpr int kRun = 10;
    AssembledProgram run("PrintMs=300\n", true);
    ASSERT_TRUE(run.start());
    QByteArray csv = "NAME\n";
    for (int n = 1; n <= kRun; ++n)
        csv += person(n).toUtf8() + '\n';
    SpreadList *records = Steps::projectWithRecords(run, u"Spooled"_s, csv);
    ASSERT_NE(records, nullptr);
    const QString table = theVantaDB.m_tableName;
    const QString folder = theVantaDB.projectFolder();
    run.prompt.clear();
    // The design is set up for another printer: printing on this one anyway.
    run.prompt.setAnswer(PromptButton::Ok);
    Steps::chooseRows(*records, 2, kRun + 1);
    CVantaPrintDlg *window = Steps::printChosenRecords(run, u"Corvel VANTA-20 Card Printer"_s);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Hands::waitFor([&] { return window->grid()->rows() == kRun + 1; }));
    ASSERT_TRUE(window->engine()->spool()) << "a run without encoding is spooled";
    QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(window->printButton(), Qt::LeftButton);
    // Only a bound for a run that hangs: a stalled card fails after its wait runs out.
    ASSERT_TRUE(ended.wait(15 * 60 * 1000)) << "the run did not end";
    CPrintManager *manager = run.program().printManager().manager();
    ASSERT_TRUE(Steps::resultsRecorded(*manager));
    QApplication::processEvents();

    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0129"_s});
    for (const PrinterErrorRequest &error : run.prompt.printerErrors())
        ADD_FAILURE() << "printer error " << std::hex << uint32_t(error.resultCode);
    const QMap<QString, QString> marks = Steps::printedMarksByName(table);
    const QString printLog = printLogText(folder);
    for (int n = 1; n <= kRun; ++n) {
        SCOPED_TRACE(person(n).toStdString());
        EXPECT_EQ(marks.value(person(n)), u"*"_s);
        EXPECT_EQ(Steps::timesPrintLogged(printLog, person(n)), 1);
    }
    EXPECT_EQ(printLog.count(u"RESULT >> FAIL"_s), 0);
    EXPECT_EQ(run.printers().journal().count(u"| VantaDCL_Print |"_s), kRun);
    run.prompt.setAnswer(PromptButton::Ok);
    window->close();
    run.frame().close();
}
