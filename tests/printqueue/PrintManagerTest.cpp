// The print manager's engine side: printer slots, results handled one at a time on the
// GUI thread (colours, error rows, marks, entries), plug-in values for a record, and a
// whole run whose cards are found by their record's INDEX_.

#include "CardTable.h"
#include "HeldDatabase.h"
#include "WorkerFixture.h"

#include "printqueue/CPrintManager.h"
#include "printqueue/JobStatusTarget.h"
#include "printqueue/PrintMessages.h"
#include "printqueue/PrintQueueState.h"
#include "printqueue/VantaPrintJob.h"

#include "foundation/sqlite/SQLiteWrapper.h"

#include "FakeProjectPaths.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

const QString kPrinter = QStringLiteral("Corvel VANTA-31 Card Printer");

// Records the colours painted on records.
class RecordingRows : public QObject, public JobStatusTarget
{
public:
    QString shownQueuePrinter() const override { return {}; }
    void updateQueueRow(int32_t, const QString &) override {}
    void paintRecordRow(int64_t recordIndex, COLORREF colour) override
    {
        painted.append(QStringLiteral("%1:%2").arg(recordIndex).arg(colour, 6, 16, QChar(u'0')));
    }
    QStringList painted;
};

struct ManagerFixture : WorkerFixture
{
    ManagerFixture()
        : WorkerFixture("[P]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nPrintReads=2\n"),
          paths(project.path()), cards(project.file(QStringLiteral("card.db")), 3, "TAG")
    {
        EXPECT_TRUE(database.Open(project.file(QStringLiteral("card.db")), QStringLiteral("Card_tbl")));
        database.DataSelect();
        PrintQueueState::instance().setStatusTarget(&rows, &rows);
        EXPECT_EQ(manager.bindSlot(kPrinter), 0);
        manager.hello(100, &engine);
    }
    ~ManagerFixture()
    {
        PrintQueueState::instance().resetForTests();
        database.Close();
    }
    // A result about the queued card of its row.
    void deliver(const ProtocolRecords::PrintResult &result)
    {
        manager.printResult(result, jobOf(result.row));
        QCoreApplication::sendPostedEvents(&manager);
    }
    // The column once the marks recorded so far are written.
    QStringList column(const char *name)
    {
        manager.recorder().waitUntilWritten();
        QStringList values;
        database.ExcuseQuery(QStringLiteral("SELECT %1 FROM Card_tbl ORDER BY INDEX_").arg(QLatin1String(name)),
                             [&](const QStringList &, const QStringList &row) { values.append(row.value(0)); });
        return values;
    }

    TempFolder project;
    FakeProjectPaths paths;
    CardTable cards;
    SQLiteWrapper database{SQLiteWrapper::Role::CardDatabase};
    RecordingRows rows;
    CPrintManager manager{database};
};

TEST(PrintManager, AResultPaintsMarksAndLogsItsOwnRecord)
{
    struct Case
    {
        int32_t code;
        QStringList painted;
        const char *mark;
        int errorRows;
    };
    const Case cases[] = {
        {PrintMessage::RESULT_PRINTING, {}, "*", 0},
        {PrintMessage::RESULT_PRINTSUCCESS, {}, "*", 0},
        {PrintMessage::RESULT_ERROR, {QStringLiteral("1002:0000ff")}, "", 1},
        {PrintMessage::RESULT_NOTPRINTED, {QStringLiteral("1002:ffffff")}, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ManagerFixture f;
        ASSERT_TRUE(f.open(kPrinter));
        f.queue(3);
        f.deliver({2, c.code, 100});
        EXPECT_EQ(f.rows.painted, c.painted);
        EXPECT_EQ(f.column("PRTMARK"), QStringList({QString(), QString::fromUtf8(c.mark), QString()}));
        EXPECT_EQ(int(f.manager.printStates().size()), c.errorRows);
        EXPECT_EQ(f.manager.pendingResults(), 0);
    }
    // A later success of a failed record takes it off the error rows, painted as done.
    ManagerFixture f;
    ASSERT_TRUE(f.open(kPrinter));
    f.queue(3);
    f.deliver({2, PrintMessage::RESULT_ERROR, 100});
    f.deliver({2, PrintMessage::RESULT_PRINTSUCCESS, 100});
    EXPECT_EQ(f.rows.painted, QStringList({QStringLiteral("1002:0000ff"), QStringLiteral("1002:c0f4fa")}));
    EXPECT_TRUE(f.manager.printStates().empty());
}

// A closing project's files may be copied or closed next: the marks of the results
// already in are on disk when the close goes on, however long the disk takes.
TEST(PrintManager, AClosingProjectHasEveryMarkInOnDisk)
{
    ManagerFixture f;
    ASSERT_TRUE(f.open(kPrinter));
    f.queue(3);
    // Another connection holds the database: the marks wait behind it.
    HeldDatabase held(f.project.file(QStringLiteral("card.db")));
    ASSERT_TRUE(held.holding());
    f.manager.printResult({1, PrintMessage::RESULT_PRINTSUCCESS, 100}, f.jobOf(1));
    f.manager.printResult({3, PrintMessage::RESULT_PRINTSUCCESS, 100}, f.jobOf(3));
    QCoreApplication::sendPostedEvents(&f.manager);
    held.letGo();
    f.manager.projectClosing(QStringLiteral("Office"));
    EXPECT_EQ(f.cards.marks(), QStringList({QStringLiteral("*"), QString(), QStringLiteral("*")}));
}

TEST(PrintManager, ARowZeroResultIsDroppedAndTheNextOneHandled)
{
    ManagerFixture f;
    ASSERT_TRUE(f.open(kPrinter));
    f.queue(3);
    f.manager.printResult({0, PrintMessage::RESULT_PRINTSUCCESS, 100}, f.jobOf(1));
    f.manager.printResult({3, PrintMessage::RESULT_PRINTSUCCESS, 100}, f.jobOf(3));
    QCoreApplication::sendPostedEvents(&f.manager);
    EXPECT_EQ(f.manager.pendingResults(), 0);
    EXPECT_EQ(f.column("PRTMARK"), QStringList({QString(), QString(), QStringLiteral("*")}));
}

TEST(PrintManager, SlotsAreReusedFreedAndNeverOverrun)
{
    ManagerFixture f;
    EXPECT_EQ(f.manager.bindSlot(kPrinter.toUpper()), 0) << "the printer keeps its slot";
    EXPECT_EQ(f.manager.engineOf(100), &f.engine);
    EXPECT_EQ(f.manager.engineOf(101), nullptr);

    // A name of 100 characters or more stays whole.
    const QString longName = QString(120, u'L');
    EXPECT_EQ(f.manager.bindSlot(longName), 1);
    EXPECT_EQ(f.manager.slot(1).printerName, longName);
    EXPECT_EQ(f.manager.slot(1).pid, 101);

    // Slots of printers whose engines are gone are reused; an ended engine's is freed.
    EXPECT_EQ(f.manager.bindSlot(longName), 1);
    f.manager.requestTerminate(101, 3);
    EXPECT_TRUE(f.manager.slot(1).printerName.isEmpty());

    // Slot 0 is live: 31 more live printers fill the table, the 33rd is refused.
    std::vector<std::unique_ptr<PrintProcess>> engines;
    for (int i = 1; i < CPrintManager::SlotCount; ++i) {
        const int slot = f.manager.bindSlot(QStringLiteral("Printer %1").arg(i));
        ASSERT_EQ(slot, i);
        engines.push_back(std::make_unique<PrintProcess>(QString(), PrintProcess::Ports{}, f.clock));
        f.manager.hello(f.manager.slot(slot).pid, engines.back().get());
    }
    f.prompt.clear();
    EXPECT_EQ(f.manager.bindSlot(QStringLiteral("Printer 33")), -1);
    EXPECT_EQ(f.prompt.keys(), QStringList{QStringLiteral("PRINT_NO_FREE_SLOT")});
    EXPECT_EQ(f.manager.slot(0).printerName, kPrinter) << "nothing is overwritten";

    // A printer whose engine ends gives its slot to the next one.
    f.manager.requestTerminate(105, 3);
    EXPECT_TRUE(f.manager.slot(5).printerName.isEmpty());
    EXPECT_EQ(f.manager.bindSlot(QStringLiteral("Printer 33")), 5);
}

TEST(PrintManager, PluginValuesGoOnlyIntoExistingColumnsOfTheirRecord)
{
    ManagerFixture f;
    struct Case
    {
        const char *column;
        bool written;
    };
    const Case cases[] = {
        {"TAG", true},
        {"TAG\" = 'x'; --", false},
        {"INDEX_", false},
        {"../TAG", false},
        {"NO SUCH COLUMN", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        f.manager.addItem(1002, 7, QString::fromUtf8(c.column), QStringLiteral("04A1B2"));
    }
    // From a worker thread the value is written on the GUI thread, the worker waiting.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        f.manager.addItem(1003, 8, QStringLiteral("TAG"), QStringLiteral("77"));
        done = true;
    });
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    // A tag whose UID could not be read hands back nothing: the record keeps its value.
    f.manager.addItem(1002, 7, QStringLiteral("TAG"), QString());
    EXPECT_EQ(f.column("TAG"), QStringList({QString(), QStringLiteral("04A1B2"), QStringLiteral("77")}));
    EXPECT_EQ(f.column("INDEX_"), QStringList({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}));
}

// An encoder's value handed back while an import's batch is open on the window's
// connection joined that batch, and the operator's Cancel of the import rolled it back
// while the grid showed it written. It waits for the batch to end and is committed on
// its own.
TEST(PrintManager, AValueHandedBackDuringAnImportsBatchOutlivesTheImportsCancel)
{
    ManagerFixture f;
    std::atomic<bool> batchOpen{false}, handedBack{false};
    std::thread import([&] {
        WriterTurn &turn = f.database.writerTurn();
        turn.take();
        EXPECT_TRUE(f.database.BeginTransaction());
        EXPECT_TRUE(f.database.PrepareQuery(
            QStringLiteral("INSERT INTO Card_tbl (INDEX_, PRTMARK, NAME, TAG) VALUES (1004, '', 'Imported', '')")));
        batchOpen = true;
        // The operator's Cancel comes once the value waits for the turn (or, written
        // into the batch, was handed back already).
        while (turn.waiting() == 0 && !handedBack.load())
            std::this_thread::yield();
        EXPECT_TRUE(f.database.RollBack());
        turn.release();
    });
    while (!batchOpen.load())
        std::this_thread::yield();
    f.manager.addItem(1002, 7, QStringLiteral("TAG"), QStringLiteral("04A1B2"));
    handedBack = true;
    import.join();
    EXPECT_EQ(f.column("TAG"), QStringList({QString(), QStringLiteral("04A1B2"), QString()}));
    EXPECT_EQ(f.column("INDEX_"), QStringList({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}))
        << "the import's row went with its Cancel";
}

// A record at 2^32 + 1002 beside record 1002 (the same low 32 bits): a plug-in's value
// and a printed card's mark go to the card's own record (cut to 32 bits they went to
// record 1002).
TEST(PrintManager, ValuesAndMarksReachAKeyAbove32Bits)
{
    ManagerFixture f;
    constexpr qint64 kFar = (qint64(1) << 32) + 1002;
    ASSERT_TRUE(f.database.PrepareQuery(QStringLiteral("INSERT INTO Card_tbl (INDEX_, PRTMARK, NAME, TAG) VALUES (?, '', 'Far', '')"),
                                        {kFar}));
    f.manager.addItem(kFar, 9, QStringLiteral("TAG"), QStringLiteral("FAR-UID"));
    const auto job = std::make_shared<VantaPrintJob>(kPrinter, kFar, 1);
    job->setRow(9);
    f.manager.recorder().record({9, PrintMessage::RESULT_PRINTSUCCESS, 100}, job);
    EXPECT_EQ(f.column("TAG"), QStringList({QString(), QString(), QString(), QStringLiteral("FAR-UID")}));
    EXPECT_EQ(f.column("PRTMARK"), QStringList({QString(), QString(), QString(), QStringLiteral("*")}));
}

TEST(PrintManager, ARunsResultsReachTheirOwnRecords)
{
    // Rows 3, 1, 2 of a sorted grid hold records 1001, 1002, 1003.
    ManagerFixture f;
    PrintProcess engine(f.folder.path(), PrintProcess::Ports{&f.manager, &f.window}, f.clock);
    f.window.engine = &engine;
    engine.setPrintWindowFlag(true);
    f.manager.hello(100, &engine);
    ASSERT_TRUE(engine.SetDeviceType(kPrinter, 100));
    ASSERT_TRUE(engine.SetDocInfo(f.design));
    const int rows[] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        auto job = std::make_unique<VantaPrintJob>(kPrinter, 1001 + i, 7);
        job->setRow(rows[i]);
        job->addFieldItem(std::make_unique<JobFieldItem>(QStringLiteral("NAME"), QStringLiteral("Card %1").arg(i + 1), 7));
        engine.appendJob(std::move(job));
    }
    QSignalSpy ended(&engine, &PrintProcess::workerFinished);
    engine.PrintQueueWork(3, 1);
    ASSERT_TRUE(ended.wait(20000));
    QCoreApplication::sendPostedEvents(&f.manager);
    EXPECT_EQ(f.column("PRTMARK"), QStringList({QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*")}));
    EXPECT_EQ(f.manager.pendingResults(), 0);
    f.window.engine = &f.engine;
}

} // namespace
