// The program's writes to the card database take turns: a commit of printed marks that a
// slow disk keeps (its sync held by the test's SQLite layer) makes the operator's record
// commands wait, with the window served, and never fail with "another program"; a close
// of the project waits for it and leaves the mark in the card database; a record clicked
// meanwhile shows at once what the grid holds of it and fills the pane once the commit
// ends. The window thread syncs no file on the
// paths the operator clicks. A call the window serves while the sync is held lets the
// sync go: a window that did not serve would never end the commit (a watchdog lets it go
// after a while, and the check fails); a command whose write is the first to meet a
// commit held in the journal's sync lets it go only once it waits for the writer's turn.

#include "AssembledProgram.h"
#include "HeldSyncVfs.h"
#include "JourneySteps.h"
#include "OperatorHands.h"
#include "RecordingPrompt.h"
#include "TestCardDesign.h"

#include "database/CVantaDB.h"
#include "database/RecordWindowLoader.h"
#include "database/ui/CAddCardDlg.h"
#include "database/ui/CModifyCardDlg.h"
#include "database/ui/CardForm.h"
#include "database/ui/CVantaDBPaneDlg.h"
#include "document/designfile/DocTempFiles.h"
#include "foundation/OffGuiThread.h"
#include "foundation/PromptService.h"
#include "foundation/controls/ui/ControlIds.h"
#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/DbLock.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"
#include "platform/ui/RibbonBar.h"
#include "platform/win/NoLinkFile.h"
#include "printer/SdkTables.h"
#include "printqueue/PrintedMarkWriter.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ui/CMainFrame.h"
#include "shell/ui/ProgramRecordPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace Qt::StringLiterals;

constexpr int kExit = 57665, kDatabaseTab = 2356, kCloseDatabase = 1072;
constexpr int kMarkPrinted = 1173, kClearPrintedMark = 1174, kAddCard = 1166, kDeleteCard = 1167, kSave = 1179;
constexpr int kNameColumn = 3;

// Lets the held sync go from a call the window serves once `ready` holds; notes whether
// the sync was still held then (the window served while the commit waited).
class LetGoWhenServed
{
public:
    explicit LetGoWhenServed(std::function<bool()> ready, std::function<void()> meanwhile = {})
        : m_state(std::make_shared<State>())
    {
        m_state->ready = std::move(ready);
        m_state->meanwhile = std::move(meanwhile);
        post(m_state);
        m_watchdog = std::thread([state = m_state] {
            std::unique_lock lock(state->mutex);
            if (!state->ended.wait_for(lock, std::chrono::seconds(20), [&] { return state->over; }))
                HeldSyncVfs::letGo();
        });
    }
    ~LetGoWhenServed()
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->over = true;
        }
        m_state->ended.notify_all();
        m_watchdog.join();
        HeldSyncVfs::letGo();
    }
    bool servedWhileHeld() const { return m_state->servedWhileHeld; }

private:
    struct State
    {
        std::function<bool()> ready;
        std::function<void()> meanwhile;
        bool servedWhileHeld = false;
        bool over = false; // under mutex
        std::mutex mutex;
        std::condition_variable ended;
    };
    static void post(const std::shared_ptr<State> &state)
    {
        QTimer::singleShot(1, QCoreApplication::instance(), [state] {
            {
                std::lock_guard lock(state->mutex);
                if (state->over)
                    return;
            }
            if (!state->ready()) {
                post(state);
                return;
            }
            state->servedWhileHeld = HeldSyncVfs::holding();
            if (state->meanwhile)
                state->meanwhile();
            HeldSyncVfs::letGo();
        });
    }
    std::shared_ptr<State> m_state;
    std::thread m_watchdog;
};

// A commit of a printed mark by the program's mark writer, held in a sync: of its journal
// (the write lock held, readers still read) or of the database file (readers wait too).
bool markCommitHeld(PrintedMarkWriter &writer, qint64 key, bool inTheJournalsSync = false)
{
    if (inTheJournalsSync)
        HeldSyncVfs::holdNextJournalSync();
    else
        HeldSyncVfs::holdNextDatabaseSync();
    PrintedMarkWriter::Entry entry;
    entry.recordIndex = key;
    entry.mark = u"*"_s;
    writer.add(entry);
    if (HeldSyncVfs::waitUntilHeld(std::chrono::seconds(20)))
        return true;
    HeldSyncVfs::letGo(); // no later test meets a sync held for this one
    return false;
}

// Notes, for each box, whether the statement lock was free when it opened: no other
// thread may wait for the operator's answer.
class LockSeeingPrompt : public RecordingPrompt
{
public:
    PromptButton prompt(const PromptRequest &request) override
    {
        bool othersMayTakeIt = false;
        std::thread other([&] {
            othersMayTakeIt = DbLock::mutex().try_lock();
            if (othersMayTakeIt)
                DbLock::mutex().unlock();
        });
        other.join();
        lockFreeAtBox.append(othersMayTakeIt && DbLock::depth() == 0);
        return RecordingPrompt::prompt(request);
    }
    QList<bool> lockFreeAtBox;
};

bool someoneWaitsForTheTurn()
{
    return theVantaDB.cardDatabase().writerTurn().waiting() > 0;
}

// The rows of the two people chosen in the record grid, as the operator scrolls to them:
// a click on the first, Shift and a click on the last.
void chooseNamed(SpreadList &grid, const QString &first, const QString &last)
{
    const int from = Steps::rowNamed(grid, first), to = Steps::rowNamed(grid, last);
    grid.scrollTo(grid.model()->index(from, kNameColumn));
    Steps::clickCell(grid, from, kNameColumn);
    if (to != from) {
        grid.scrollTo(grid.model()->index(to, kNameColumn));
        QApplication::processEvents();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          grid.cellRect(to, kNameColumn).center() - grid.viewport()->geometry().topLeft());
        QApplication::processEvents();
    }
}

struct OperatorWrite
{
    const char *name;
    std::function<void(SpreadList &)> choose; // the records the command takes
    std::function<void(AssembledProgram &, SpreadList &)> act;
    std::function<bool()> done;
    QStringList boxes; // the keys of the boxes the command asks, answered OK
    // Its write is the first to meet a commit held in the journal's sync (no read of it
    // waits for the commit before), so it waits for the writer's turn.
    bool meetsTheCommitInTheTurn = false;
};

} // namespace

TEST(WritesTakeTurnsJourney, OperatorRecordCommandsWaitForAHeldMarkCommitAndSucceed)
{
    HeldSyncVfs::install();
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"Turns"_s, Steps::peopleCsv(20));
    ASSERT_NE(grid, nullptr);
    PrintedMarkWriter writer(theVantaDB.cardDatabase());

    // Two rounds: the commit held in the journal's sync (the write lock held, readers still
    // read), then in the database file's (readers wait too). Each round's commands take
    // persons first to first + 3 and a newcomer; the run's cards are first + 4 on, one a
    // command (a mark written again unchanged would not reach the disk).
    for (const auto &[inTheJournalsSync, first] : {std::pair{true, 1}, std::pair{false, 11}}) {
        SCOPED_TRACE(inTheJournalsSync ? "held in the journal's sync" : "held in the database file's sync");
        const auto person = [start = first](int n) { return Steps::personName(start + n); };
        const QString edited = u"Edited %1"_s.arg(first), newcomer = u"Newcomer %1"_s.arg(first);
        const auto marks = [] { return Steps::printedMarksByName(); };
        const QList<OperatorWrite> writes{
            {"Mark as Printed", [&](SpreadList &g) { chooseNamed(g, person(0), person(1)); },
             [](AssembledProgram &r, SpreadList &) { Hands::click(r.ribbon(), kMarkPrinted); },
             [&] { return marks().value(person(0)) == u"*"_s && marks().value(person(1)) == u"*"_s; },
             {u"M0049"_s}, true},
            {"Delete Card", [&](SpreadList &g) { chooseNamed(g, person(3), person(3)); },
             [](AssembledProgram &r, SpreadList &) { Hands::click(r.ribbon(), kDeleteCard); },
             [&] { return !marks().contains(person(3)); },
             {QString()}, true},
            {"Cell edited in place", [](SpreadList &) {},
             [&](AssembledProgram &, SpreadList &g) {
                 const int row = Steps::rowNamed(g, person(2));
                 g.scrollTo(g.model()->index(row, kNameColumn));
                 Steps::editCellInPlace(g, row, kNameColumn, edited);
             },
             [&] { return marks().contains(edited) && !marks().contains(person(2)); },
             {}},
            {"Add Card", [](SpreadList &) {},
             [&](AssembledProgram &r, SpreadList &g) {
                 bool typed = false;
                 Hands::whenModal<CAddCardDlg>([&](CAddCardDlg &dialog) {
                     SpreadList *form = dialog.stringGrid();
                     Steps::editCellInPlace(*form, CardForm::kFirstRow, CardForm::ValueCol, newcomer);
                     typed = form->textMatrix(CardForm::kFirstRow, CardForm::ValueCol) == newcomer;
                     QPushButton *addAndClose = ControlIds::find<QPushButton>(&dialog, CAddCardDlg::AddCloseId);
                     if (typed && addAndClose && addAndClose->isVisible())
                         QTest::mouseClick(addAndClose, Qt::LeftButton);
                     else
                         dialog.reject();
                 });
                 EXPECT_TRUE(Hands::click(r.ribbon(), kAddCard));
                 EXPECT_TRUE(typed) << "the form took no name";
                 EXPECT_TRUE(Hands::waitFor([&] { return Steps::rowNamed(g, newcomer) >= 2; })) << "not in the grid";
             },
             [&] { return marks().contains(newcomer); },
             {}},
            {"Clear Printed Mark", [&](SpreadList &g) { chooseNamed(g, person(0), person(0)); },
             [](AssembledProgram &r, SpreadList &) { Hands::click(r.ribbon(), kClearPrintedMark); },
             [&] { return marks().value(person(0)).isEmpty() && marks().value(person(1)) == u"*"_s; },
             {u"M0048"_s}, true},
        };
        int printedPerson = first + 4;
        for (const OperatorWrite &write : writes) {
            SCOPED_TRACE(write.name);
            run.prompt.clear();
            run.prompt.setAnswer(PromptButton::Ok);
            // The grid shows the last command's records first: a page read in flight would
            // move the operator's choice.
            ASSERT_TRUE(Hands::waitFor([] { return !theVantaDB.loader().isLoading(); })) << "a page read never ended";
            write.choose(*grid);
            // The operator sees the chosen record in the pane before the command: a show
            // still reading is settled by the command before its write.
            ASSERT_TRUE(Hands::waitFor([] { return theVantaDB.showsIdle(); })) << "the pane never showed the choice";
            const QString printedName = Steps::personName(printedPerson++);
            const qint64 printedKey = theVantaDB.GetRecordIndex(Steps::rowNamed(*grid, printedName));
            ASSERT_TRUE(markCommitHeld(writer, printedKey, inTheJournalsSync));
            {
                // The command waits for the turn, or (a read meeting the commit first) for
                // the commit itself: either way the window serves the call. A write that
                // meets a commit held in the journal's sync first is let go only once it
                // waits for the turn: one that went into SQLite beside the commit would
                // wait out SQLite's busy retry instead, and the call would never come.
                const bool turnOnly = inTheJournalsSync && write.meetsTheCommitInTheTurn;
                const LetGoWhenServed letGo(
                    [turnOnly] { return someoneWaitsForTheTurn() || (!turnOnly && OffGuiThread::waiting()); });
                write.act(run, *grid);
                EXPECT_TRUE(letGo.servedWhileHeld())
                    << (turnOnly ? "the command's write did not wait for the writer's turn"
                                 : "the window was not served while the command waited");
            }
            writer.waitUntilWritten();
            EXPECT_TRUE(write.done()) << "the command's write is not in the card database";
            EXPECT_EQ(run.prompt.keys(), write.boxes);
            EXPECT_EQ(marks().value(printedName), u"*"_s) << "the run's mark was not written";
            const QList<PrintedMarkWriter::Outcome> outcomes = writer.takeOutcomes();
            ASSERT_EQ(outcomes.size(), 1);
            EXPECT_TRUE(outcomes.first().marked);
        }
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// A project of three records made, a mark of its first handed over with its commit held,
// then the close clicked: the close waits for the commit with the window served, and
// the closed card database holds the mark; no box blames it.
void markHeldThroughTheClose(AssembledProgram &run, const QString &project, const std::function<bool()> &close,
                             QString *projectFile = nullptr)
{
    SpreadList *grid = Steps::projectWithRecords(run, project, Steps::peopleCsv(3));
    ASSERT_NE(grid, nullptr);
    if (projectFile)
        *projectFile = theVantaDB.m_projectFilePath;
    const QString database = theVantaDB.m_databasePath, table = theVantaDB.m_tableName;
    const QString name = grid->textMatrix(2, kNameColumn);
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    {
        PrintedMarkWriter writer(theVantaDB.cardDatabase());
        ASSERT_TRUE(markCommitHeld(writer, theVantaDB.GetRecordIndex(2)));
        {
            const LetGoWhenServed letGo([] { return someoneWaitsForTheTurn() || OffGuiThread::waiting(); });
            EXPECT_TRUE(close());
            EXPECT_TRUE(letGo.servedWhileHeld()) << "the window was not served while the close waited";
        }
        writer.waitUntilWritten();
        const QList<PrintedMarkWriter::Outcome> outcomes = writer.takeOutcomes();
        ASSERT_EQ(outcomes.size(), 1);
        EXPECT_TRUE(outcomes.first().marked) << "the mark was refused at the close";
    }
    SQLiteWrapper closed;
    ASSERT_TRUE(closed.OpenReadOnly(database, table));
    QString mark;
    closed.PrepareQueryGeString(u"SELECT PRTMARK FROM %1 WHERE NAME = ?;"_s.arg(SqlText::quoteIdentifier(table)), mark,
                                {name});
    closed.Close();
    EXPECT_EQ(mark, u"*"_s) << "the closed card database lacks the mark";
    for (const PromptRequest &request : run.prompt.requests())
        EXPECT_NE(request.kind, PromptKind::Error) << request.messageKey.toStdString();
}

TEST(WritesTakeTurnsJourney, AMarkWhoseCommitIsHeldIsInTheCardDatabaseAfterTheProjectCloses)
{
    HeldSyncVfs::install();
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    QString first;
    {
        SCOPED_TRACE("File → New");
        markHeldThroughTheClose(run, u"First"_s, [&] { return Steps::newProject(run, u"Next"_s); }, &first);
    }
    {
        SCOPED_TRACE("File → Open of another");
        markHeldThroughTheClose(run, u"Second"_s, [&] { return Steps::openFile(run, first); });
        EXPECT_EQ(QFileInfo(theVantaDB.m_projectFilePath).canonicalFilePath(), QFileInfo(first).canonicalFilePath());
    }
    {
        SCOPED_TRACE("File → Exit");
        markHeldThroughTheClose(run, u"Third"_s, [&] { return Hands::clickBackstage(run.ribbon(), kExit); });
    }
    EXPECT_FALSE(run.frame().isVisible());
}

TEST(WritesTakeTurnsJourney, AMarkWhoseCommitIsHeldIsInTheCardDatabaseAfterCloseDatabase)
{
    HeldSyncVfs::install();
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    markHeldThroughTheClose(run, u"Closed"_s, [&] {
        return Hands::showTab(run.ribbon(), kDatabaseTab) && Hands::click(run.ribbon(), kCloseDatabase);
    });
    EXPECT_FALSE(theVantaDB.cardDatabase().isOpen());
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

TEST(WritesTakeTurnsJourney, AMarkHandedOverDuringSavesBackupCopyIsWrittenAfterItAndInTheNextCopy)
{
    HeldSyncVfs::install();
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"Copied"_s, Steps::peopleCsv(4));
    ASSERT_NE(grid, nullptr);
    const qint64 key = theVantaDB.GetRecordIndex(2);
    const QString name = grid->textMatrix(2, kNameColumn);
    const QString backup = theVantaDB.backupPath(CVantaDB::ProjectFileKind::Database);
    PrintedMarkWriter writer(theVantaDB.cardDatabase());

    // The run's last result comes while Save's copy of the card database waits for the
    // disk (the copy's own worker, held in its sync): the mark waits for the reopen.
    std::atomic<bool> handedOver = false, waitedForTheReopen = false;
    NoLinkFile::setSyncObserver([&](const QString &path) {
        if (path != backup || handedOver.exchange(true))
            return;
        PrintedMarkWriter::Entry entry;
        entry.recordIndex = key;
        entry.mark = u"*"_s;
        writer.add(entry);
        QElapsedTimer waited;
        waited.start();
        while (!someoneWaitsForTheTurn() && !writer.written() && waited.elapsed() < 30000)
            std::this_thread::yield();
        waitedForTheReopen = someoneWaitsForTheTurn();
    });
    struct Unhook
    {
        ~Unhook() { NoLinkFile::setSyncObserver({}); }
    } unhook;
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    ASSERT_TRUE(handedOver) << "Save made no copy of the card database";
    writer.waitUntilWritten();
    EXPECT_TRUE(waitedForTheReopen) << "the mark did not wait for the card database to open again";
    const QList<PrintedMarkWriter::Outcome> outcomes = writer.takeOutcomes();
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_TRUE(outcomes.first().marked) << "the mark was refused while the database was closed";
    EXPECT_EQ(Steps::printedMarksByName().value(name), u"*"_s);

    // The next Save's copy holds it.
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    SQLiteWrapper copy;
    ASSERT_TRUE(copy.OpenReadOnly(backup, theVantaDB.m_tableName));
    QString copiedMark;
    copy.PrepareQueryGeString(u"SELECT PRTMARK FROM %1 WHERE INDEX_ = ?;"_s.arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)),
                              copiedMark, {key});
    copy.Close();
    EXPECT_EQ(copiedMark, u"*"_s) << "the Backup copy lacks the mark";
    for (const PromptRequest &request : run.prompt.requests())
        EXPECT_NE(request.kind, PromptKind::Error) << request.messageKey.toStdString();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

TEST(WritesTakeTurnsJourney, ARecordClickedDuringAHeldCommitFillsThePaneOnceItEnds)
{
    HeldSyncVfs::install();
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"Pane"_s, Steps::peopleCsv(5));
    ASSERT_NE(grid, nullptr);
    PrintedMarkWriter writer(theVantaDB.cardDatabase());
    const QString clicked = Steps::personName(3);
    const auto paneName = [&] { return run.program().records().fieldPane()->fieldGrid().textMatrix(1, 0); };
    ASSERT_NE(paneName(), clicked);

    ASSERT_TRUE(markCommitHeld(writer, theVantaDB.GetRecordIndex(grid->rows() - 1)));
    // A read off the window thread (as a grid thumbnail's) meets the commit first.
    std::atomic<bool> started = false;
    bool read = false;
    std::thread reader([&] {
        started = true;
        read = theVantaDB.cardDatabase().SelectRows(
            u"SELECT NAME FROM %1;"_s.arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)), {},
            [](const QVariantList &) {});
    });
    while (!started)
        std::this_thread::yield();
    // Time for the reader to reach its wait: a reader that waited under the statement lock
    // holds it from then on.
    QElapsedTimer beat;
    beat.start();
    while (beat.elapsed() < 200) {
        if (!DbLock::mutex().try_lock())
            break;
        DbLock::mutex().unlock();
        std::this_thread::yield();
    }
    LockSeeingPrompt boxes;
    bool clickedWhileHeld = false;
    QString shownWhileHeld;
    {
        const Prompts::ScopedService seeing(&boxes);
        // The click takes the record from the grid at once; a box raised while the commit
        // is held (as a printer's error box comes) opens with the statement lock free.
        const LetGoWhenServed letGo([&] { return clickedWhileHeld; },
                                    [] { Prompts::show(PromptKind::Error, u"M0123"_s); });
        Steps::clickCell(*grid, Steps::rowNamed(*grid, clicked), kNameColumn);
        clickedWhileHeld = HeldSyncVfs::holding();
        shownWhileHeld = paneName();
        EXPECT_TRUE(Hands::waitFor([] { return !HeldSyncVfs::holding(); }));
        EXPECT_TRUE(letGo.servedWhileHeld()) << "the window was not served while the commit was held";
    }
    EXPECT_TRUE(clickedWhileHeld) << "the click waited for the held commit";
    EXPECT_EQ(shownWhileHeld, clicked) << "the pane did not show the grid's values at once";
    EXPECT_EQ(boxes.lockFreeAtBox, QList<bool>{true});
    reader.join();
    EXPECT_TRUE(read);
    EXPECT_TRUE(Hands::waitFor([&] { return theVantaDB.showsIdle() && paneName() == clicked; }))
        << "the pane does not show the clicked record";
    writer.waitUntilWritten();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

TEST(WritesTakeTurnsJourney, TheWindowThreadSyncsNoFileOnTheClickedPaths)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    std::mutex mutex;
    QStringList syncedOnTheWindow;
    NoLinkFile::setSyncObserver([&](const QString &path) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        std::lock_guard lock(mutex);
        syncedOnTheWindow.append(path);
    });
    struct Unhook
    {
        ~Unhook() { NoLinkFile::setSyncObserver({}); }
    } unhook;
    // File → New (the design file, the project file, the card database's) and a text import.
    SpreadList *grid = Steps::projectWithRecords(run, u"Quiet"_s, Steps::peopleCsv(40));
    ASSERT_NE(grid, nullptr);
    // A column of the grid made wider by its edge.
    QWidget *header = grid->horizontalHeader()->viewport();
    const QRect cell = grid->cellRect(0, kNameColumn).translated(-grid->horizontalHeader()->geometry().topLeft());
    const QPoint edge(cell.right(), cell.center().y()), moved = edge + QPoint(30, 0);
    QTest::mousePress(header, Qt::LeftButton, {}, edge);
    QTest::mouseMove(header, moved);
    QTest::mouseRelease(header, Qt::LeftButton, {}, moved);
    // Save.
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    EXPECT_TRUE(syncedOnTheWindow.isEmpty()) << "synced on the window thread: " << syncedOnTheWindow.join(u", ").toStdString();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

namespace {

using Steps::kColouredPeople;
using Steps::nearColour;

SpreadList *photoProject(AssembledProgram &run, const QString &name)
{
    return Steps::photoProject(run, name, QSize(400, 300));
}

} // namespace

// The window answers the operator while a commit of printed marks is held at the card
// database's sync, where every reader waits: a record clicked shows at once what the grid
// holds of it, its photo cell empty; a second record clicked and a key pressed in the
// grid take effect while the commit is still held; once it ends the pane shows the second
// record with its photo (a read on the window would keep every click until the end).
TEST(WritesTakeTurnsJourney, RowsClickedAndKeysPressedDuringAHeldCommitReachTheGridWhileItIsHeld)
{
    HeldSyncVfs::install();
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = photoProject(run, u"Served"_s);
    ASSERT_NE(grid, nullptr);
    SpreadList &fields = run.program().records().fieldPane()->fieldGrid();
    const auto paneName = [&] { return fields.textMatrix(1, 0); };
    int photoRow = -1;
    for (int row = 0; row + 1 < fields.rows() && photoRow < 0; ++row)
        if (fields.textMatrix(row, 0) == u"PHOTO")
            photoRow = row + 1;
    ASSERT_GT(photoRow, 0);
    const auto panePhoto = [&] { return fields.cellPicture(photoRow, 0); };
    const auto paneShowsPhoto = [&](const Steps::ColouredPerson &person) {
        const QImage photo = panePhoto();
        return !photo.isNull() && nearColour(photo.pixel(photo.width() / 2, photo.height() / 2), person.colour);
    };
    const Steps::ColouredPerson &before = kColouredPeople[0], &first = kColouredPeople[1], &second = kColouredPeople[3];
    // The operator's window is the active one: a key goes to the grid clicked.
    run.frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.frame()));
    Steps::clickCell(*grid, Steps::rowNamed(*grid, before.name), kNameColumn);
    ASSERT_TRUE(Hands::waitFor([&] { return paneName() == before.name && paneShowsPhoto(before); }));
    PrintedMarkWriter writer(theVantaDB.cardDatabase());

    ASSERT_TRUE(markCommitHeld(writer, theVantaDB.GetRecordIndex(Steps::rowNamed(*grid, kColouredPeople[5].name))));
    struct Reached
    {
        QString firstName, secondName;
        bool firstPhotoEmpty = false, secondPhotoEmpty = false;
        int row = -1, col = -1, colBefore = -1;
        bool firstWhileHeld = false, secondWhileHeld = false, keyWhileHeld = false;
    } reached;
    bool done = false;
    {
        // Lets the sync go from a call the window serves, once every step was taken.
        const LetGoWhenServed letGo([&] { return done; });
        Steps::clickCell(*grid, Steps::rowNamed(*grid, first.name), kNameColumn);
        reached.firstWhileHeld = HeldSyncVfs::holding();
        reached.firstName = paneName();
        reached.firstPhotoEmpty = panePhoto().isNull();
        Steps::clickCell(*grid, Steps::rowNamed(*grid, second.name), kNameColumn);
        reached.row = grid->row();
        reached.secondWhileHeld = HeldSyncVfs::holding();
        reached.secondName = paneName();
        reached.colBefore = grid->col();
        Hands::press(Qt::Key_Right);
        reached.col = grid->col();
        reached.keyWhileHeld = HeldSyncVfs::holding();
        reached.secondPhotoEmpty = panePhoto().isNull();
        done = true;
        EXPECT_TRUE(Hands::waitFor([] { return !HeldSyncVfs::holding(); }));
        EXPECT_TRUE(letGo.servedWhileHeld()) << "the window was not served while the commit was held";
    }
    EXPECT_TRUE(reached.firstWhileHeld) << "the first click waited for the commit";
    EXPECT_EQ(reached.firstName, first.name) << "the first record was not shown at once";
    EXPECT_TRUE(reached.firstPhotoEmpty) << "the pane kept the photo of the record shown before";
    EXPECT_EQ(reached.row, Steps::rowNamed(*grid, second.name)) << "the second click did not reach the grid";
    EXPECT_TRUE(reached.secondWhileHeld) << "the second click came after the commit";
    EXPECT_EQ(reached.secondName, second.name) << "the second record was not shown at once";
    EXPECT_EQ(reached.col, reached.colBefore + 1) << "the key did not reach the grid";
    EXPECT_TRUE(reached.keyWhileHeld) << "the key came after the commit";
    EXPECT_TRUE(reached.secondPhotoEmpty) << "a photo was shown before the commit ended";
    EXPECT_TRUE(Hands::waitFor([&] { return theVantaDB.showsIdle() && paneShowsPhoto(second); }))
        << "the pane does not show the second record's photo";
    EXPECT_EQ(paneName(), second.name);
    writer.waitUntilWritten();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Mark as Printed waiting for its turn behind a held commit: rows clicked meanwhile are
// followed, Mark as Printed and Delete Card clicked again do nothing (no box, no write),
// and when the commit ends the chosen record is marked once, shown printed, and the pane
// shows the last record clicked.
TEST(WritesTakeTurnsJourney, WhileMarkAsPrintedWaitsRowsAreFollowedAndNoOtherCommandStarts)
{
    HeldSyncVfs::install();
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"OneAtATime"_s, Steps::peopleCsv(8));
    ASSERT_NE(grid, nullptr);
    const QString marked = Steps::personName(2), looked = Steps::personName(5);
    const auto paneName = [&] { return run.program().records().fieldPane()->fieldGrid().textMatrix(1, 0); };
    constexpr uint32_t kPrintedColour = 0xC0F4FA;
    PrintedMarkWriter writer(theVantaDB.cardDatabase());
    ASSERT_TRUE(Hands::waitFor([] { return !theVantaDB.loader().isLoading(); }));
    chooseNamed(*grid, marked, marked);
    ASSERT_TRUE(Hands::waitFor([&] { return paneName() == marked; }));

    ASSERT_TRUE(markCommitHeld(writer, theVantaDB.GetRecordIndex(Steps::rowNamed(*grid, Steps::personName(8))), true));
    run.prompt.clear();
    run.prompt.setAnswer(PromptButton::Ok);
    int rowReached = -1;
    bool clickWhileHeld = false, commandsClicked = false;
    {
        const LetGoWhenServed letGo([] { return someoneWaitsForTheTurn() || OffGuiThread::waiting(); }, [&] {
            Steps::clickCell(*grid, Steps::rowNamed(*grid, looked), kNameColumn);
            rowReached = grid->row();
            clickWhileHeld = HeldSyncVfs::holding();
            commandsClicked = Hands::click(run.ribbon(), kMarkPrinted) && Hands::click(run.ribbon(), kDeleteCard);
        });
        ASSERT_TRUE(Hands::click(run.ribbon(), kMarkPrinted));
        EXPECT_TRUE(letGo.servedWhileHeld()) << "Mark as Printed did not wait for the held commit";
    }
    writer.waitUntilWritten();
    EXPECT_EQ(rowReached, Steps::rowNamed(*grid, looked)) << "the click during the wait did not reach the grid";
    EXPECT_TRUE(clickWhileHeld);
    EXPECT_TRUE(commandsClicked) << "Mark as Printed or Delete Card was not there to click";
    EXPECT_EQ(run.prompt.keys(), QStringList{u"M0049"_s}) << "a command clicked during the wait started";
    const QMap<QString, QString> marks = Steps::printedMarksByName();
    EXPECT_EQ(marks.size(), 8) << "a record was deleted";
    EXPECT_EQ(marks.value(marked), u"*"_s) << "the chosen record is not marked";
    EXPECT_EQ(marks.value(looked), QString()) << "the record clicked during the wait was marked";
    EXPECT_TRUE(Hands::waitFor([&] { return grid->GetRowBackColor(Steps::rowNamed(*grid, marked)) == kPrintedColour; }))
        << "the marked row does not show printed";
    EXPECT_TRUE(Hands::waitFor([&] { return paneName() == looked; }))
        << "the pane shows " << paneName().toStdString() << ", not the record clicked during the wait";
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// Add Card, its series, Edit Card and Delete Card commit on a worker. With the command's
// own commit held at the card database's sync the window serves a call; a second press
// of the form's button, or Mark as Printed and Delete Card on the ribbon, start nothing;
// a row clicked while Delete Card's commit is held is followed by the grid (the forms of
// the others are modal: no row under them takes a click). When the sync goes on, the
// record is written once and the grid and the pane are placed as before: the record
// added or edited current and shown, the row above a deleted one current.
TEST(WritesTakeTurnsJourney, RecordCommandsCommitWithTheWindowServedAndStartNothingElse)
{
    HeldSyncVfs::install();
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    SpreadList *grid = Steps::projectWithRecords(run, u"OwnCommits"_s, Steps::peopleCsv(12));
    ASSERT_NE(grid, nullptr);
    const auto paneName = [&] { return run.program().records().fieldPane()->fieldGrid().textMatrix(1, 0); };
    const auto currentName = [&] { return grid->textMatrix(grid->row(), kNameColumn); };
    constexpr int kModifyCard = 1168;

    // The form's first row takes the name; the button is pressed once the name is in.
    const auto fillForm = [](QDialog &dialog, SpreadList *form, const QString &was, const QString &name, int button,
                             QPointer<QPushButton> &pressed) {
        int row = CardForm::kFirstRow;
        for (int r = CardForm::kFirstRow; !was.isEmpty() && r < form->rows(); ++r)
            if (form->textMatrix(r, CardForm::ValueCol) == was)
                row = r;
        Steps::editCellInPlace(*form, row, CardForm::ValueCol, name);
        pressed = ControlIds::find<QPushButton>(&dialog, button);
        if (form->textMatrix(row, CardForm::ValueCol) == name && pressed && pressed->isVisible())
            QTest::mouseClick(pressed, Qt::LeftButton);
        else
            dialog.reject();
    };
    struct Command
    {
        const char *name;
        QString chosen;       // the person chosen first, if any
        QStringList added;    // names the command adds
        QString gone;         // the name it deletes or edits away
        QString current;      // the name of the current row afterwards
        QStringList boxes;    // the boxes it asks, answered OK
        std::function<void(QPointer<QPushButton> &)> act;
    };
    const QList<Command> commands{
        {"Add Card", {}, {u"Newcomer"_s}, {}, u"Newcomer"_s, {},
         [&](QPointer<QPushButton> &pressed) {
             Hands::whenModal<CAddCardDlg>([&](CAddCardDlg &dialog) {
                 fillForm(dialog, dialog.stringGrid(), {}, u"Newcomer"_s, CAddCardDlg::AddCloseId, pressed);
             });
             EXPECT_TRUE(Hands::click(run.ribbon(), kAddCard));
         }},
        {"Add Card series", {}, {u"Series 1"_s, u"Series 2"_s, u"Series 3"_s}, {}, u"Series 3"_s, {},
         [&](QPointer<QPushButton> &pressed) {
             Hands::whenModal<CAddCardDlg>([&](CAddCardDlg &dialog) {
                 fillForm(dialog, dialog.stringGrid(), {}, u"=SEQ(\"Series %d\",1,3,1)"_s, CAddCardDlg::BatchAddId,
                          pressed);
             });
             EXPECT_TRUE(Hands::click(run.ribbon(), kAddCard));
         }},
        {"Edit Card", Steps::personName(5), {u"Edited"_s}, Steps::personName(5), u"Edited"_s, {},
         [&](QPointer<QPushButton> &pressed) {
             Hands::whenModal<CModifyCardDlg>([&](CModifyCardDlg &dialog) {
                 fillForm(dialog, dialog.stringGrid(), Steps::personName(5), u"Edited"_s, CModifyCardDlg::ModifyCloseId,
                          pressed);
             });
             EXPECT_TRUE(Hands::click(run.ribbon(), kModifyCard));
         }},
        {"Delete Card", Steps::personName(8), {}, Steps::personName(8), Steps::personName(7), {QString()},
         [&](QPointer<QPushButton> &) { EXPECT_TRUE(Hands::click(run.ribbon(), kDeleteCard)); }},
    };
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        ASSERT_TRUE(Hands::waitFor([] { return !theVantaDB.loader().isLoading(); })) << "a page read never ended";
        if (!command.chosen.isEmpty())
            chooseNamed(*grid, command.chosen, command.chosen);
        const QMap<QString, QString> before = Steps::printedMarksByName();
        const QString clicked = Steps::personName(2);
        run.prompt.clear();
        run.prompt.setAnswer(PromptButton::Ok);

        QPointer<QPushButton> pressed;
        int rowReached = -1;
        bool clickWhileHeld = false, secondWhileHeld = false, throughForm = false;
        HeldSyncVfs::holdNextDatabaseSync();
        const HeldSyncVfs::LetGoAtEnd letGoAtEnd;
        {
            const LetGoWhenServed letGo([] { return HeldSyncVfs::holding(); }, [&] {
                throughForm = pressed;
                if (throughForm) {
                    QTest::mouseClick(pressed, Qt::LeftButton);
                } else {
                    Steps::clickCell(*grid, Steps::rowNamed(*grid, clicked), kNameColumn);
                    rowReached = grid->row();
                    clickWhileHeld = HeldSyncVfs::holding();
                    Hands::click(run.ribbon(), kMarkPrinted);
                    Hands::click(run.ribbon(), kDeleteCard);
                }
                secondWhileHeld = HeldSyncVfs::holding();
            });
            command.act(pressed);
            EXPECT_TRUE(letGo.servedWhileHeld()) << "the window was not served while the command's commit was held";
        }
        EXPECT_TRUE(secondWhileHeld) << "the second command was tried after the commit";
        if (!throughForm) {
            EXPECT_EQ(rowReached, Steps::rowNamed(*grid, clicked)) << "the row clicked did not reach the grid";
            EXPECT_TRUE(clickWhileHeld) << "the click came after the commit";
        }
        EXPECT_EQ(run.prompt.keys(), command.boxes) << "a second command started";

        const QMap<QString, QString> after = Steps::printedMarksByName();
        EXPECT_EQ(after.size(), before.size() + command.added.size() - (command.gone.isEmpty() ? 0 : 1))
            << "not written once";
        for (const QString &name : command.added)
            EXPECT_TRUE(after.contains(name)) << name.toStdString() << " is not in the card database";
        if (!command.gone.isEmpty())
            EXPECT_FALSE(after.contains(command.gone)) << command.gone.toStdString() << " is still there";
        EXPECT_TRUE(Hands::waitFor([&] { return currentName() == command.current && paneName() == command.current; }))
            << "the current row shows " << currentName().toStdString() << ", the pane " << paneName().toStdString()
            << "; expected " << command.current.toStdString();
    }
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

// File → New commits the new card table on a worker: with that commit held at the card
// database's sync, the window serves a call (run on the window, the commit would keep the
// call until a watchdog let the sync go), and the project opens with its card table.
TEST(WritesTakeTurnsJourney, FileNewCommitsTheCardTableWithTheWindowServed)
{
    HeldSyncVfs::install();
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    HeldSyncVfs::holdNextDatabaseSync();
    const HeldSyncVfs::LetGoAtEnd letGoAtEnd;
    bool servedWhileHeld = false;
    {
        const LetGoWhenServed letGo([] { return HeldSyncVfs::holding(); });
        ASSERT_TRUE(Steps::newProject(run, u"Fresh"_s));
        servedWhileHeld = letGo.servedWhileHeld();
    }
    EXPECT_TRUE(servedWhileHeld) << "the new card table was committed with the window held";
    EXPECT_TRUE(theVantaDB.cardDatabase().isOpen());
    EXPECT_TRUE(theVantaDB.CheckTableName(theVantaDB.m_tableName)) << "the new project has no card table";
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}

namespace {

// The threads the printer libraries open designs on, the window's counted apart.
struct DesignOpens
{
    std::atomic<int> onTheWindow = 0, elsewhere = 0;
    decltype(g_vantaComm2.m_pfnOpenDocument) comm2 = nullptr;
    decltype(g_vantaComm60.m_pfnOpenDocument) comm60 = nullptr;
};
DesignOpens g_designOpens;

void countDesignOpen()
{
    const bool onTheWindow = QThread::currentThread() == QCoreApplication::instance()->thread();
    ++(onTheWindow ? g_designOpens.onTheWindow : g_designOpens.elsewhere);
}

SdkResult countedComm2Open(SdkHandle device, const char16_t *path)
{
    countDesignOpen();
    return g_designOpens.comm2(device, path);
}

SdkResult countedComm60Open(SdkHandle device, const char16_t *path)
{
    countDesignOpen();
    return g_designOpens.comm60(device, path);
}

} // namespace

// File → Save empties the private temporary folder of a design's leftovers and has both
// printer libraries read the saved design: each runs on a worker, never on the window
// thread, and does its work (the leftover gone, the design open in both libraries).
TEST(WritesTakeTurnsJourney, SaveCleansTheTemporaryFolderAndRefreshesTheLibrariesOffTheWindowThread)
{
    AssembledProgram run;
    ASSERT_TRUE(run.start());
    ASSERT_NE(Steps::projectWithRecords(run, u"Saved"_s, Steps::peopleCsv(3)), nullptr);
    const Result<QString> temporary = DocTempFiles::folder();
    ASSERT_TRUE(temporary);
    const QString leftover = QDir(*temporary).filePath(u"vdz_left.tmp"_s);
    {
        QFile file(leftover);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("left by an earlier save") > 0);
    }

    std::atomic<int> cleanedOnTheWindow = 0, cleanedElsewhere = 0;
    DocTempFiles::setCleaningHookForTests([&] {
        ++(QThread::currentThread() == QCoreApplication::instance()->thread() ? cleanedOnTheWindow : cleanedElsewhere);
    });
    g_designOpens.onTheWindow = g_designOpens.elsewhere = 0;
    g_designOpens.comm2 = std::exchange(g_vantaComm2.m_pfnOpenDocument, &countedComm2Open);
    g_designOpens.comm60 = std::exchange(g_vantaComm60.m_pfnOpenDocument, &countedComm60Open);
    struct Unhook
    {
        ~Unhook()
        {
            DocTempFiles::setCleaningHookForTests({});
            g_vantaComm2.m_pfnOpenDocument = g_designOpens.comm2;
            g_vantaComm60.m_pfnOpenDocument = g_designOpens.comm60;
        }
    } unhook;
    run.prompt.setAnswer(PromptButton::Ok);
    ASSERT_TRUE(Hands::click(run.ribbon(), kSave));
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "the temporary folder was not emptied";
    EXPECT_GE(cleanedElsewhere.load(), 1);
    EXPECT_EQ(cleanedOnTheWindow.load(), 0) << "the temporary folder was listed on the window thread";
    EXPECT_GE(g_designOpens.elsewhere.load(), 2) << "the libraries did not read the saved design";
    EXPECT_EQ(g_designOpens.onTheWindow.load(), 0) << "a printer library read the design on the window thread";
    for (const PromptRequest &request : run.prompt.requests())
        EXPECT_NE(request.kind, PromptKind::Error) << request.messageKey.toStdString();
    run.prompt.setAnswer(PromptButton::Cancel);
    run.frame().close();
}
