// The print window of a printer: its grid of the run's rows, Print queueing every row
// with its record's INDEX_, Close hiding the window without stopping the worker, a
// minimised window restored by a new row, and how it looks in English and Japanese.

#include "HeldTempFileDelete.h"
#include "ProgramTexts.h"
#include "WorkerFixture.h"

#include "foundation/texts/MessageBoxes.h"
#include "foundation/texts/TextLookup.h"
#include "printqueue/PrintWorker.h"
#include "printqueue/ui/CVantaPrintDlg.h"

#include "foundation/controls/ui/SpreadList.h"

#include "WidgetShot.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Must stay the same as PrinterName in the section WindowFixture writes: the engine is given this
// name in SetDeviceType, and the window shows it as its title.
const QString kPrinter = QStringLiteral("Corvel VANTA-31 Card Printer");

// A print window without a print manager behind it: RecordingManager takes the engine's calls and
// keeps them for the tests, and RecordingPrompt answers the boxes. The members are built from top
// to bottom, so the texts are loaded and the prompt is in place before the constructor body makes
// the window.
struct WindowFixture
{
    explicit WindowFixture(int languageIndex = 0)
        : language(languageIndex),
          folder("[P]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nPrintReads=2\n"), scope(&prompt)
    {
        EXPECT_TRUE(language.loaded());
        window = std::make_unique<CVantaPrintDlg>(kPrinter, folder.path(), PrintProcess::Ports{&manager}, clock);
        design = folder.file(QStringLiteral("card.vdz"));
        EXPECT_TRUE(TestCardDesign::write(design));
        // The engine needs its printer and an existing design before rows are sent. The 100 given
        // here is the number that comes back in the manager's terminations when the window is
        // destroyed.
        PrintProcess &engine = *window->engine();
        EXPECT_TRUE(engine.SetDeviceType(kPrinter, 100));
        EXPECT_TRUE(engine.SetDocInfo(design));
    }
    ~WindowFixture()
    {
        // The window goes first because destroying it ends its worker and still calls the manager;
        // PrintProcess's shared state is reset only when that worker is gone.
        window.reset();
        PrintProcess::resetForTests();
    }
    // The run's fields (NAME and the picture PHOTO with its settings), then the rows.
    void sendRows(int count)
    {
        PrintProcess &engine = *window->engine();
        engine.SetFieldInfo(ProtocolRecords::runFields({{QStringLiteral("NAME"), false}, {QStringLiteral("PHOTO"), true}}));
        for (int i = 1; i <= count; ++i) {
            // The key is handed over before its row, so that it is known when the row arrives.
            // Rows go up in tens to keep the run's row, the record's key and the job's index
            // apart: the second card has row 20, key 1002 and index 1, so a mix-up of them shows.
            window->rememberRecord(i * 10, 1000 + i);
            // Three values for two fields: a picture field brings a second column for its
            // settings, so NAME, PHOTO and PHOTO_CONFIG each need one, here empty for the picture.
            engine.SetFieldData({i * 10, {QStringLiteral("Card %1").arg(i), QString(), QString()}});
        }
    }

    ProgramTexts language;
    SimProgramFolder folder;
    // Declared before the scope, which is given its address and so must be destroyed before it.
    RecordingPrompt prompt;
    Prompts::ScopedService scope;
    RecordingManager manager;
    ThreadStepClock clock;
    std::unique_ptr<CVantaPrintDlg> window;
    QString design;
};

TEST(PrintWindow, OnScreenInEnglishAndJapanese)
{
    struct Language
    {
        const char *shot;
        int index;
        const char16_t *print;
        const char16_t *close;
    };
    for (const Language &language : {Language{"print_window_eng", 0, u"Print", u"Close"},
                                     Language{"print_window_jpn", 9, u"印刷", u"閉じる"}}) {
        SCOPED_TRACE(language.shot);
        WindowFixture f(language.index);
        f.sendRows(3);
        f.window->show();
        EXPECT_EQ(f.window->windowTitle(), kPrinter);
        EXPECT_EQ(f.window->printButton()->text(), QString::fromUtf16(language.print));
        EXPECT_EQ(f.window->closeButton()->text(), QString::fromUtf16(language.close));
        SpreadList *grid = f.window->grid();
        // The heading row counts: three cards make four rows, and card 2 stands in grid row 2.
        EXPECT_EQ(grid->rows(), 4);
        EXPECT_EQ(grid->textMatrix(0, 1), QStringLiteral("RId"));
        EXPECT_EQ(grid->textMatrix(2, 1), QStringLiteral("1002")) << "RId shows the record's key";
        EXPECT_EQ(grid->textMatrix(2, 2), QStringLiteral("R"));
        EXPECT_EQ(grid->textMatrix(2, 3), QStringLiteral("Card 2"));
        EXPECT_EQ(grid->textMatrix(0, 5), QStringLiteral("PHOTO_CONFIG"));
        EXPECT_TRUE(grid->colHidden(5)) << "settings columns are hidden";
        EXPECT_FALSE(grid->colHidden(4));
        // Only a null shot fails here; the look itself is not compared in this test.
        EXPECT_FALSE(WidgetShot::save(f.window.get(), QString::fromLatin1(language.shot)).isNull());
    }
}

TEST(PrintWindow, PrintQueuesEveryRowWithItsRecordAndHides)
{
    WindowFixture f;
    f.sendRows(3);
    f.window->show();
    // The spy is connected before the click, since one made afterwards could miss the end of a
    // short run.
    QSignalSpy ended(f.window->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(f.window->printButton(), Qt::LeftButton);
    EXPECT_FALSE(f.window->isVisible());
    // The worker has been started by now, so only what was fixed at queueing is compared below,
    // not the status, which the worker changes as it goes.
    const std::vector<VantaPrintJob *> jobs = f.window->engine()->jobs();
    ASSERT_EQ(jobs.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs[size_t(i)]->row(), (i + 1) * 10);
        EXPECT_EQ(jobs[size_t(i)]->recordIndex(), 1001 + i);
        EXPECT_EQ(jobs[size_t(i)]->index(), i);
        EXPECT_EQ(jobs[size_t(i)]->GetFieldItems().size(), 3u);
        EXPECT_EQ(jobs[size_t(i)]->GetFieldItems().front()->value(), QStringLiteral("Card %1").arg(i + 1));
    }
    ASSERT_TRUE(ended.wait(20000));
    // Two results for each of three cards make six.
    EXPECT_EQ(f.manager.results.size(), 6) << "each card printing, then done";

    // A second run goes on numbering the jobs.
    f.window->ResetGrid();
    f.sendRows(1);
    f.window->PushPrintData(2);
    // The first run used the indexes 0 to 2, so the next job gets 3 even though the grid was
    // emptied; back() picks the newest job whatever else is in the queue.
    EXPECT_EQ(f.window->engine()->jobs().back()->index(), 3);
}

TEST(PrintWindow, PrintWithoutRowsIsToldAndQueuesNothing)
{
    WindowFixture f;
    f.window->show();
    QTest::mouseClick(f.window->printButton(), Qt::LeftButton);
    EXPECT_EQ(f.prompt.keys(), QStringList{QStringLiteral("M0078")});
    EXPECT_TRUE(f.window->engine()->jobs().empty());
    // Unlike a click with rows, a refused one must leave the window open, and there is no worker
    // to wait for.
    EXPECT_TRUE(f.window->isVisible());
}

TEST(PrintWindow, AMinimisedWindowIsRestoredByANewRow)
{
    WindowFixture f;
    f.window->show();
    f.window->showMinimized();
    f.sendRows(1);
    // Nothing calls show again after showMinimized: the restore has to come from sendRows alone.
    EXPECT_FALSE(f.window->isMinimized());
    EXPECT_TRUE(f.window->isVisible());
}

// Counts how often the chooser was asked for a procedure. It outlives a single test, so each user
// sets it to 0 before installing its chooser.
std::atomic<int> g_workerStarts{0};

// Ends the run without taking a card from the queue, which leaves every queued card READY.
int endsAtItsFirstStart(PrintProcess *engine)
{
    engine->StopPrinting();
    return 0;
}

// A worker that ends with the cards still READY: the window comes back listing each as
// not sent, saying to press Print, in the operator's language; Print sends them as they
// are queued, none twice.
TEST(PrintWindow, CardsLeftReadyAreListedAndPrintSendsThemOnce)
{
    for (const auto &[language, says] : {std::pair{0, u"Not sent to the printer: press Print"},
                                         std::pair{9, u"プリンターに送られていません。[印刷] を押してください"}}) {
        SCOPED_TRACE(language);
        g_workerStarts = 0;
        PrintProcess::setProcedureChooser([](bool window, int type, bool spool) {
            // The increment yields the old value: the first start reads 0 and gets the procedure
            // that ends at once, the second reads 1 and gets the real one. It is installed again
            // for each language because the fixture calls resetForTests when it goes.
            return g_workerStarts++ == 0 ? &endsAtItsFirstStart : PrintWorker::choose(window, type, spool);
        });
        WindowFixture f(language);
        f.sendRows(2);
        f.window->show();
        QSignalSpy ended(f.window->engine(), &PrintProcess::workerFinished);
        QTest::mouseClick(f.window->printButton(), Qt::LeftButton);
        ASSERT_TRUE(ended.wait(20000));
        EXPECT_EQ(f.prompt.keys(), QStringList{QStringLiteral("PRINT_CARDS_LEFT_READY")});
        // Each card as every box names one, and why the printer stopped: its run ended
        // by itself, no stop was asked.
        const QString told = Utils::PromptText(f.prompt.requests().value(0));
        const QString why = Utils::GetMsgString(u"PRINT_STOP_RUN_ENDED");
        // A missing text would make the next check worthless, since contains() is true for an
        // empty string.
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(told.contains(why)) << told.toStdString();
        EXPECT_FALSE(told.contains(Utils::GetMsgString(u"PRINT_STOP_ASKED"))) << told.toStdString();
        for (int row = 1; row <= 2; ++row) {
            // In English the second card gives "Record 1002: Card 2": the record's key, then its
            // name.
            const QString line = (language == 0 ? QStringLiteral("Record %1: Card %2") : QStringLiteral("レコード %1: Card %2")).arg(1000 + row).arg(row);
            EXPECT_TRUE(told.contains(line)) << told.toStdString();
        }
        EXPECT_TRUE(f.window->isVisible()) << "the window did not come back";
        SpreadList &grid = *f.window->grid();
        ASSERT_EQ(grid.rows(), 3);
        for (int row = 1; row <= 2; ++row) {
            EXPECT_EQ(grid.textMatrix(row, 1), QString::number(1000 + row));
            EXPECT_EQ(grid.textMatrix(row, 2), QString::fromUtf16(says));
            EXPECT_EQ(grid.textMatrix(row, CVantaPrintDlg::FirstFieldColumn), QStringLiteral("Card %1").arg(row));
        }
        WidgetShot::save(f.window.get(), QStringLiteral("print_window_not_sent_%1").arg(language));

        // The second start, so the real procedure runs this time, on the cards already in the
        // queue.
        QTest::mouseClick(f.window->printButton(), Qt::LeftButton);
        EXPECT_FALSE(f.window->isVisible());
        EXPECT_EQ(f.window->engine()->jobs().size(), 2u) << "the cards were queued again";
        ASSERT_TRUE(ended.wait(20000));
        // The first worker reported nothing, so all four results come from the second: two cards
        // with two each.
        EXPECT_EQ(f.manager.results.size(), 4) << "each card printing, then done";
        for (const VantaPrintJob *job : f.window->engine()->jobs())
            EXPECT_EQ(job->status(), int32_t(PrintJobStatus::SUCCESS));
    }
}

// A run that stops clears the queue from the worker, and a job taken out deletes its
// pictures as it is freed, which can wait long on a busy disk: the window's lock, which
// the window takes to show a card's state, is let go first.
TEST(PrintWindow, AQueueClearedByTheWorkerFreesItsJobsWithTheWindowsLockLetGo)
{
    g_workerStarts = 0;
    PrintProcess::setProcedureChooser([](bool window, int type, bool spool) {
        return g_workerStarts++ == 0 ? &endsAtItsFirstStart : PrintWorker::choose(window, type, spool);
    });
    WindowFixture f;
    f.sendRows(1);
    f.window->show();
    QSignalSpy ended(f.window->engine(), &PrintProcess::workerFinished);
    QTest::mouseClick(f.window->printButton(), Qt::LeftButton);
    ASSERT_TRUE(ended.wait(20000));
    ASSERT_EQ(f.window->engine()->jobs().size(), 1u) << "the card is left READY";

    HeldTempFileDelete held(QStringLiteral("Card 1"));
    // ClearQueue runs on its own thread because it stays blocked in the held delete while this
    // thread looks at the lock.
    std::thread worker([&] { f.window->ClearQueue(); });
    const bool deleted = held.deleting.try_acquire_for(std::chrono::seconds(20));
    // Tried between the two semaphores, while the delete is under way: that is the only moment at
    // which a lock kept too long would show. A lock gained is given back at once, as the worker
    // may still need it.
    const bool lockFree = f.window->jobLock().try_lock();
    if (lockFree)
        f.window->jobLock().unlock();
    // Has to come before the join, which would otherwise wait for a worker that is itself waiting
    // to be let go. The asserts follow the join because leaving the test with a joinable
    // std::thread would terminate the program.
    held.letGo.release();
    worker.join();
    ASSERT_TRUE(deleted) << "the job was never freed";
    EXPECT_TRUE(lockFree) << "the window's lock was held while the job's pictures were deleted";
    EXPECT_FALSE(held.guardFired);
    EXPECT_TRUE(f.window->engine()->jobs().empty());
}

// Set by the worker and read by the test's thread, hence atomic; it stands at file scope because
// the worker procedure is a lambda without captures.
std::atomic<bool> g_stopAsked{false};

TEST(PrintWindow, CloseAsksAndHidesWithoutStoppingTheWorker)
{
    g_stopAsked = false;
    PrintProcess::setProcedureChooser([](bool, int, bool) {
        return PrintProcess::WorkerProcedure([](PrintProcess *engine) {
            // Keeps the worker alive until a stop is requested, so that a window which stopped it
            // on closing would be noticed.
            while (!engine->device().stopRequested())
                std::this_thread::yield();
            g_stopAsked = true;
            engine->StopPrinting();
            return 0;
        });
    });
    WindowFixture f;
    f.sendRows(2);
    f.window->show();
    // The worker is started directly, as a click on Print would hide the window that the next
    // steps try to close.
    f.window->engine()->PrintQueueWork(2, 1);
    ASSERT_TRUE(f.window->engine()->workerRunning());

    // Return and Escape close nothing.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape})
        QTest::keyClick(f.window.get(), key);
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_TRUE(f.prompt.keys().isEmpty());

    f.prompt.setAnswer(PromptButton::Cancel);
    QTest::mouseClick(f.window->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(f.window->isVisible());
    f.prompt.setAnswer(PromptButton::Ok);
    // Closing by close() asks the same question as the button, which is why M0072 is expected
    // twice: once cancelled, once accepted.
    f.window->close();
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_EQ(f.prompt.keys(), QStringList({QStringLiteral("M0072"), QStringLiteral("M0072")}));
    EXPECT_EQ(f.manager.endWaits.load(), 3) << "at creation and before each question";
    EXPECT_TRUE(f.window->engine()->workerRunning());
    EXPECT_FALSE(g_stopAsked.load());

    // Destroying the window ends the worker, then frees the printer's slot.
    f.window.reset();
    EXPECT_TRUE(g_stopAsked.load());
    EXPECT_EQ(f.manager.terminations, (QList<std::pair<int32_t, int32_t>>{{100, 3}}));
}

} // namespace
