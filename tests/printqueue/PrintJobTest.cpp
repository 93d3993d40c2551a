/*
 * Drives print jobs through status changes and checks what reaches the queue dialog and the record
 * grid, both played by a fake target. SetStatus stores and logs the new state at once, while the
 * paint arrives as an event on the GUI thread, so a test must run the posted events before it
 * looks at the recorded paints. The target and the trace counter belong to one process-wide
 * PrintQueueState, which the fixture resets around each test. The last cases cover trace ids,
 * owner text, field items and the removal of temporary images.
 */
#include "printqueue/JobStatusTarget.h"
#include "printqueue/PrintQueueState.h"
#include "printqueue/VantaPrintJob.h"

#include "FakeProjectPaths.h"
#include "LogCapture.h"
#include "TempFolder.h"

#include "foundation/ProjectPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <future>
#include <thread>

namespace {

// Carried by each job from makeJob. The 64-bit type makes std::make_pair(RecordIndex, ...) the
// same pair type as the recorded paints.
constexpr int64_t RecordIndex = 4711;

// The print queue dialog and record grid as a status change sees them. Records what
// reaches the GUI thread; complains when anything arrives on another thread.
class FakeStatusTarget : public JobStatusTarget
{
public:
    // Does not note its thread, unlike the two recording methods, so offGuiThread tells nothing
    // about where the shown printer is asked for.
    QString shownQueuePrinter() const override { return shownPrinter; }
    void updateQueueRow(int32_t jobIndex, const QString &statusText) override
    {
        // The |= keeps the flag set after a single call from a wrong thread, however many correct
        // ones follow.
        offGuiThread |= QThread::currentThread() != qApp->thread();
        queueRows.append({jobIndex, statusText});
    }
    void paintRecordRow(int64_t recordIndex, COLORREF colour) override
    {
        offGuiThread |= QThread::currentThread() != qApp->thread();
        paints.append({recordIndex, colour});
    }

    QString shownPrinter;
    QList<std::pair<int32_t, QString>> queueRows;
    QList<std::pair<int64_t, COLORREF>> paints;
    bool offGuiThread = false;
};

class PrintJobTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so the fake starts empty, but the queue state
    // outlives the fixture and has to be reset before the target is registered.
    void SetUp() override
    {
        PrintQueueState::instance().resetForTests();
        PrintQueueState::instance().setStatusTarget(&m_context, &m_target);
    }
    // Runs while m_context and m_target still exist; the queue state was given their addresses and
    // lives longer than they do.
    void TearDown() override { PrintQueueState::instance().resetForTests(); }

    // Each call takes one trace id from the shared counter. The row is the job's place in the
    // record grid, and -1 means it has none, so nothing is painted; the index is its place in the
    // queue dialog.
    std::unique_ptr<VantaPrintJob> makeJob(int32_t row)
    {
        auto job = std::make_unique<VantaPrintJob>(QStringLiteral("Corvel VANTA-31 Card Printer"), RecordIndex,
                                                   PrintQueueState::instance().nextTraceId());
        job->setRow(row);
        job->setIndex(0);
        return job;
    }
    // Delivers the events waiting for objects of the calling thread, so it has to be called on the
    // GUI thread. No event loop runs in these tests, and without this call a posted paint would
    // stay undelivered.
    static void runGuiEvents() { QCoreApplication::sendPostedEvents(); }

    QObject m_context;
    FakeStatusTarget m_target;
};

} // namespace

TEST_F(PrintJobTest, StatusTableAppliesKnownStatesAndPaintsTheirColours)
{
    struct Case {
        int32_t requested;
        int32_t stored;
        const char *text;
        bool painted;
        // A COLORREF holds red in its low byte: 0x0000FF for ERROR is red, 0x0066FF for CANCEL is
        // orange.
        COLORREF colour;
    };
    const Case cases[] = {
        {0, 0, "NONE", true, 0xFFFFFF},
        {1, 1, "READY", true, 0xF0F0F0}, // grey, not the table's white
        {2, 2, "PRINTING", true, 0x00FF00},
        {3, 3, "SUCCESS", false, 0},     // the print manager paints successful cards
        {4, 4, "SPOOL", true, 0xF0F0F0},
        {5, 5, "PAUSE", true, 0x00F2FF},
        {6, 6, "CANCEL", true, 0x0066FF},
        {7, 7, "ERROR", true, 0x0000FF},
        {9, 2, "PRINTING", true, 0x00FF00},  // logged only; the old status is shown again
        {-1, 2, "PRINTING", true, 0x00FF00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.requested);
        auto job = makeJob(5);
        // Gives the job a known old status, which the unknown requests fall back on: 9 leaves 2
        // stored and paints PRINTING again. The paint of this step is cleared so that only the
        // requested change is counted.
        job->SetStatus(2);
        runGuiEvents();
        m_target.paints.clear();

        job->SetStatus(c.requested);
        runGuiEvents();
        EXPECT_EQ(job->status(), c.stored);
        EXPECT_EQ(job->GetStatusText(), QLatin1String(c.text));
        if (c.painted) {
            // Holds for the request 2 as well, where the status stays the same: setting it again
            // still paints.
            ASSERT_EQ(m_target.paints.size(), 1);
            EXPECT_EQ(m_target.paints.first(), std::make_pair(RecordIndex, c.colour));
        } else {
            EXPECT_TRUE(m_target.paints.isEmpty());
        }
    }
    EXPECT_FALSE(m_target.offGuiThread);
}

TEST_F(PrintJobTest, SuccessAfterAnotherStateAndRowMinusOneNeverPaint)
{
    auto job = makeJob(-1);
    // The table test expects a paint for each of these states, so only the row -1 can explain that
    // none arrives here.
    for (int32_t status : {1, 2, 7, 6})
        job->SetStatus(status);
    runGuiEvents();
    EXPECT_TRUE(m_target.paints.isEmpty());

    auto shown = makeJob(9);
    shown->SetStatus(7);
    shown->SetStatus(3); // stored SUCCESS: no paint, whatever was painted before
    runGuiEvents();
    // The one paint left is that of ERROR; the change to SUCCESS adds none and does not take the
    // earlier one back.
    ASSERT_EQ(m_target.paints.size(), 1);
    EXPECT_EQ(m_target.paints.first().second, 0x0000FFu);
}

TEST_F(PrintJobTest, QueueDialogRowIsWrittenOnlyWhenItShowsTheJobsPrinter)
{
    auto job = makeJob(2);
    // Differs from the row 2, so a mix-up of the two numbers would show in the recorded queue row.
    job->setIndex(3);
    m_target.shownPrinter = QStringLiteral("Corvel VANTA-60 Card Printer");
    job->SetStatus(2);
    m_target.shownPrinter = job->printer();
    job->SetStatus(6);
    // Both changes are made before any event runs, yet the first must leave no row. If the
    // printers were compared only at delivery, both changes would find the job's own printer
    // shown.
    runGuiEvents();
    ASSERT_EQ(m_target.queueRows.size(), 1);
    EXPECT_EQ(m_target.queueRows.first(), std::make_pair(int32_t(3), QStringLiteral("CANCEL")));
}

TEST_F(PrintJobTest, UnknownStatusIsLoggedWithTheOldStatusApplied)
{
    // Set up before the job, so it is in place for both status changes. No GUI events are run
    // here: the log line has to come from SetStatus itself.
    LogCapture logs;
    auto job = makeJob(4);
    job->setIndex(2);
    job->SetStatus(7);
    job->SetStatus(9);
    const QString log = logs.programLog();
    EXPECT_TRUE(log.contains(QStringLiteral("[VantaPrintJob::SetStatus] [PrintQueue][Trace=%1] STATUS :: job=")
                                 .arg(job->trace())))
        << log.toStdString();
    // The request 9 is logged as asked while before and applied both stay 7. The text stops at
    // TID= because the thread id differs from run to run.
    EXPECT_TRUE(log.contains(QStringLiteral(", row=4, index=2, before=7, requested=9, applied=7, TID="))) << log.toStdString();
}

TEST_F(PrintJobTest, TwoPressesGiveTraceIdsOneAndTwoUnderTheProcessId)
{
    // The low 32 bits count the presses and the high 32 bits hold the process id: under process
    // 500 the first id is 500 * 2^32 + 1. No job is made here, since makeJob would use up an id.
    const uint64_t first = PrintQueueState::instance().nextTraceId();
    const uint64_t second = PrintQueueState::instance().nextTraceId();
    EXPECT_EQ(first & 0xFFFFFFFFu, 1u);
    EXPECT_EQ(second & 0xFFFFFFFFu, 2u);
    EXPECT_EQ(first >> 32, uint64_t(QCoreApplication::applicationPid()));
    EXPECT_EQ(second >> 32, first >> 32);
}

// A worker's status change must not wait for a busy GUI thread: the obvious order
// (manager lock and repaint under the job lock) deadlocks with a GUI thread that
// waits for the worker.
TEST_F(PrintJobTest, WorkerReturnsWhileTheGuiThreadIsBlockedAndThePaintFollows)
{
    auto job = makeJob(6);
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        job->SetStatus(2);
        done.set_value();
    });
    // The GUI thread blocks here on the worker, handling no events.
    const bool returned = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Joined before the checks, because the worker uses job and done by reference and a
    // std::thread destroyed while joinable ends the program.
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(m_target.paints.isEmpty()) << "painted off the GUI thread";

    // The paint has been waiting in the GUI thread's queue; only this thread can deliver it, so
    // the empty list checked before does not depend on timing.
    runGuiEvents();
    ASSERT_EQ(m_target.paints.size(), 1);
    EXPECT_EQ(m_target.paints.first(), std::make_pair(RecordIndex, COLORREF(0x00FF00)));
    EXPECT_FALSE(m_target.offGuiThread);
}

TEST_F(PrintJobTest, OwnerTextAndFieldItems)
{
    auto job = makeJob(2);
    // A job without an owner set reads as the server's own; a set owner is shown as its number.
    EXPECT_EQ(job->GetOwnerText(), QStringLiteral("Server"));
    job->setOwner(12);
    EXPECT_EQ(job->GetOwnerText(), QStringLiteral("12"));
    // The item is moved into the job, which owns it from then on; the test reads it back through
    // GetFieldItems.
    job->addFieldItem(std::make_unique<JobFieldItem>(QStringLiteral("NAME"), QStringLiteral("Ada"), job->trace()));
    const auto items = job->GetFieldItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front()->value(), QStringLiteral("Ada"));
    EXPECT_EQ(items.front()->trace(), job->trace());
}

TEST_F(PrintJobTest, DeleteTempFilesRemovesOnlyTheQueuesImagesInImageTmp)
{
    TempFolder root;
    // Makes root/project/ the project folder, so its ImageTmp is the only folder the job may
    // delete from, and a file directly in root lies outside it.
    FakeProjectPaths project(root.path() + QStringLiteral("/project/"));
    const QString printImage = root.write(QStringLiteral("project/ImageTmp/PRT_img_temp_1.png"), "x");
    const QString otherTemp = root.write(QStringLiteral("project/ImageTmp/tempImg_1.png"), "x");
    const QString outside = root.write(QStringLiteral("PRT_img_temp_2.png"), "x");
    auto job = makeJob(2);
    // Each value misses at most one condition or is no path at all: tempImg_1.png has the folder
    // but not the name, PRT_img_temp_2.png the name but not the folder. The field names are all
    // alike, so the value alone decides.
    for (const QString &value : {printImage, otherTemp, outside, QStringLiteral("Ada")})
        job->addFieldItem(std::make_unique<JobFieldItem>(QStringLiteral("F"), value, job->trace()));
    job->DeleteTempFiles();
    EXPECT_FALSE(QFile::exists(printImage));
    EXPECT_TRUE(QFile::exists(otherTemp));
    EXPECT_TRUE(QFile::exists(outside));
}
