// The print worker on the simulated printers: each family plain and spooled, the end of
// a run, the firmware check, failures on one card, Retry, and which procedure an engine
// gets.

#include "WorkerFixture.h"

#include "printqueue/PrintWorker.h"

#include "simulators/printersdk/SdkResultCodes.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "FakeProjectPaths.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>

namespace {

constexpr int32_t kReady = int32_t(PrintJobStatus::READY);
constexpr int32_t kSuccess = int32_t(PrintJobStatus::SUCCESS);
constexpr int32_t kError = int32_t(PrintJobStatus::ERROR);
constexpr int32_t kCancel = int32_t(PrintJobStatus::CANCEL);

struct Family
{
    const char *printer;
    QByteArray section;
};

const Family kFamilies[] = {
    {"Corvel VANTA-20 Card Printer", "Model=VANTA-20\n"},
    {"Corvel VANTA-31 Card Printer", "Model=VANTA-31\n"},
    {"Corvel VANTA-32 Card Printer", "Model=VANTA-32\n"},
    {"Corvel VANTA-71 Card Printer", "Model=VANTA-71\n"},
    {"Corvel VANTA-60 Card Printer", "Model=VANTA-60\nModules=0x10,0x40,0x60\n"},
};

// A card shows as printing for a few status reads, so that a spooled card is seen to
// start while the one before it is reported.
QByteArray printerFile(const Family &family, const QByteArray &more = {})
{
    return "[P]\nPrinterName=" + QByteArray(family.printer) + "\nPrintReads=4\n" + family.section + more;
}

QStringList panelFiles(const WorkerFixture &f)
{
    return QDir(f.folder.file(QStringLiteral("printed"))).entryList({QStringLiteral("card*_side0_colour.png")},
                                                                   QDir::Files, QDir::Name);
}

TEST(PrintWorker, EveryFamilyPrintsThreeCardsPlainAndSpooled)
{
    for (const Family &family : kFamilies) {
        for (bool spool : {false, true}) {
            SCOPED_TRACE(std::string(family.printer) + (spool ? " spooled" : " plain"));
            WorkerFixture f(printerFile(family));
            ASSERT_TRUE(f.open(QString::fromUtf8(family.printer)));
            f.queue(3);
            f.run(spool);
            EXPECT_EQ(f.statuses(), QList<int32_t>({kSuccess, kSuccess, kSuccess}));
            EXPECT_EQ(f.rowsWith(PrintMessage::RESULT_PRINTSUCCESS), QList<int32_t>({1, 2, 3}));
            EXPECT_EQ(f.rowsWith(PrintMessage::RESULT_PRINTING), QList<int32_t>({1, 2, 3}));
            EXPECT_EQ(panelFiles(f).size(), 3) << qPrintable(panelFiles(f).join(u' '));
            EXPECT_EQ(f.engine.threadStatus(), PrintThreadStatus::TERMINATED);
            EXPECT_TRUE(f.prompt.keys().isEmpty()) << qPrintable(f.prompt.keys().join(u' '));
            for (const PrinterErrorRequest &error : f.prompt.printerErrors())
                ADD_FAILURE() << "printer error " << std::hex << uint32_t(error.resultCode);
        }
    }
}

// A manager that notes how many cards the printer had been sent when card 1 succeeded.
class SendCountingManager : public RecordingManager
{
public:
    void printResult(const ProtocolRecords::PrintResult &result, PrintJobRef job) override
    {
        if (result.row == 1 && result.status == PrintMessage::RESULT_PRINTSUCCESS && fixture)
            sentWhenFirstDone = fixture->journalCount(QStringLiteral("VantaDCL_Print"));
        RecordingManager::printResult(result, std::move(job));
    }
    WorkerFixture *fixture = nullptr;
    int sentWhenFirstDone = -1;
};

TEST(PrintWorker, SpoolSendsTheNextCardWhileThePreviousOnePrints)
{
    for (bool spool : {false, true}) {
        SCOPED_TRACE(spool ? "spooled" : "plain");
        WorkerFixture f(printerFile(kFamilies[1]));
        SendCountingManager manager;
        manager.fixture = &f;
        PrintProcess engine(f.folder.path(), PrintProcess::Ports{&manager, &f.window}, f.clock);
        f.window.engine = &engine;
        engine.setPrintWindowFlag(true);
        ASSERT_TRUE(engine.SetDeviceType(QString::fromUtf8(kFamilies[1].printer), 100));
        ASSERT_TRUE(engine.SetDocInfo(f.design));
        for (int row = 1; row <= 3; ++row) {
            auto job = std::make_unique<VantaPrintJob>(engine.device().printerName, row, 7);
            job->setRow(row);
            engine.appendJob(std::move(job));
        }
        engine.setSpool(spool);
        QSignalSpy ended(&engine, &PrintProcess::workerFinished);
        engine.PrintQueueWork(3, 1);
        ASSERT_TRUE(ended.wait(20000));
        EXPECT_EQ(manager.sentWhenFirstDone, spool ? 2 : 1);
        f.window.engine = &f.engine;
    }
}

TEST(PrintWorker, AnEmptyQueueEndsTheRunAndReleasesThePrinter)
{
    WorkerFixture f(printerFile(kFamilies[1]));
    ASSERT_TRUE(f.open(QString::fromUtf8(kFamilies[1].printer)));
    f.run();
    EXPECT_EQ(f.engine.threadStatus(), PrintThreadStatus::TERMINATED);
    EXPECT_EQ(f.engine.comm2().m_hDevice, 0) << "the printer is released";
    EXPECT_TRUE(f.manager.results.isEmpty());
}

TEST(PrintWorker, OnlyReadyCardsAreTakenAndAStopEndsTheRun)
{
    WorkerFixture f(printerFile(kFamilies[1]));
    ASSERT_TRUE(f.open(QString::fromUtf8(kFamilies[1].printer)));
    f.queue(3);
    f.engine.jobs()[1]->SetStatus(kCancel);
    f.run();
    EXPECT_EQ(f.statuses(), QList<int32_t>({kSuccess, kCancel, kSuccess}));
    EXPECT_EQ(panelFiles(f).size(), 2);

    // A stop asked for before the first pass: nothing is printed, the queue stays.
    WorkerFixture g(printerFile(kFamilies[1]));
    ASSERT_TRUE(g.open(QString::fromUtf8(kFamilies[1].printer)));
    g.queue(2);
    PrintProcess::setProcedureChooser([](bool window, int type, bool spool) {
        PrintProcess::WorkerProcedure real = PrintWorker::choose(window, type, spool);
        static PrintProcess::WorkerProcedure s_real;
        s_real = real;
        return PrintProcess::WorkerProcedure([](PrintProcess *engine) {
            engine->device().stopRequest = 1;
            return s_real(engine);
        });
    });
    g.run();
    EXPECT_EQ(g.statuses(), QList<int32_t>({kReady, kReady}));
    // Left with no worker to take them, the two cards are named, not left without a word.
    ASSERT_EQ(g.prompt.keys(), QStringList{QStringLiteral("PRINT_CARDS_LEFT_READY")});
    // Each named once, as every box names a card (its record, values and printer).
    for (const QString &card : {QStringLiteral("Card 1"), QStringLiteral("Card 2")})
        EXPECT_EQ(g.prompt.requests()[0].arguments.value(1).count(card), 1)
            << g.prompt.requests()[0].arguments.join(u'|').toStdString();
    EXPECT_EQ(g.engine.device().stopRequest.load(), 0) << "the worker clears the request it ended on";
    EXPECT_TRUE(panelFiles(g).isEmpty());
}

// A declined error box resets the queue's READY cards from the GUI thread while the
// worker may be filling one in: the card leaves the queue but is not freed under the
// worker, which prints nothing of it and ends; its picture stays until it is let go.
TEST(PrintWorker, AResetWhileTheWorkerFillsInACardFreesNothingUnderIt)
{
    for (bool spool : {false, true}) {
        SCOPED_TRACE(spool ? "spooled" : "plain");
        WorkerFixture f(printerFile(kFamilies[1]));
        ASSERT_TRUE(f.open(QString::fromUtf8(kFamilies[1].printer)));
        TempFolder project;
        FakeProjectPaths paths(project.path());
        ASSERT_TRUE(QDir().mkpath(project.file(QStringLiteral("ImageTmp"))));
        f.queue(3);
        QStringList pictures;
        for (VantaPrintJob *job : f.engine.jobs()) {
            pictures.append(project.file(QStringLiteral("ImageTmp/PRT_img_temp_PHOTO_15 10_00_00_000_%1.png").arg(pictures.size())));
            ASSERT_TRUE(TestCardDesign::writePicture(pictures.last(), Qt::red));
            job->addFieldItem(std::make_unique<JobFieldItem>(QStringLiteral("PHOTO"), pictures.last(), 7));
        }
        f.engine.setSpool(spool);
        f.clock.arm();
        QSignalSpy ended(&f.engine, &PrintProcess::workerFinished);
        f.engine.PrintQueueWork(3, 1);
        struct Release
        {
            ThreadStepClock &clock;
            ~Release() { clock.release(); }
        } release{f.clock};
        QElapsedTimer waited;
        waited.start();
        while (!f.clock.holding() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_TRUE(f.clock.holding()) << "the worker took no card";

        f.engine.ResetDataStatus(1);
        EXPECT_TRUE(f.engine.jobs().empty()) << "every READY card left the queue";
        EXPECT_TRUE(QFile::exists(pictures[0])) << "the held card's picture stays while it is held";
        EXPECT_FALSE(QFile::exists(pictures[1])) << "a card no one holds goes with its picture";
        f.clock.release();
        ASSERT_TRUE(ended.wait(20000));
        EXPECT_TRUE(panelFiles(f).isEmpty()) << "nothing of a reset card is printed";
        EXPECT_TRUE(f.rowsWith(PrintMessage::RESULT_PRINTSUCCESS).isEmpty());
        EXPECT_FALSE(QFile::exists(pictures[0])) << "the picture goes with the last card that used it";
    }
}

TEST(PrintWorker, Vanta60SpoolNeedsFirmware125_1)
{
    struct Case
    {
        const char *firmware;
        bool prints;
    };
    for (const Case &c : {Case{"1.2.50", false}, Case{"1.2.51", true}}) {
        SCOPED_TRACE(c.firmware);
        WorkerFixture f(printerFile(kFamilies[4], "Firmware=" + QByteArray(c.firmware) + "\n"));
        ASSERT_TRUE(f.open(QString::fromUtf8(kFamilies[4].printer)));
        f.queue(2);
        f.run(true);
        EXPECT_EQ(f.prompt.keys().contains(QStringLiteral("M0087")), !c.prints);
        EXPECT_EQ(f.statuses(), c.prints ? QList<int32_t>({kSuccess, kSuccess}) : QList<int32_t>({kReady, kReady}));
    }
    EXPECT_EQ(PrintWorker::firmwareNumber(QStringLiteral("1.2.51")), 10251);
    EXPECT_EQ(PrintWorker::firmwareNumber(QStringLiteral("10.0.1")), 100001);
    EXPECT_EQ(PrintWorker::firmwareNumber(QStringLiteral("v1.2")), 0);
}

TEST(PrintWorker, AFaultOnCardTwoStopsTheRunWithItsMessage)
{
    struct Case
    {
        const char *fault;
        int32_t code;
    };
    const Case cases[] = {
        {"cardjam@2", 0},
        {"ribbonout@2", 0},
        {"coveropen@2", 0},
        {"VantaComm_CardIn=0x8000000D@1:print", int32_t(SdkCode::WaitTimeout)},
        {"VantaDCL_Print=0x8000001A@2:cardin", int32_t(SdkCode::Print)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        WorkerFixture f(printerFile(kFamilies[1], "CardFaults=" + QByteArray(c.fault) + "\n"));
        f.prompt.setAnswer(PromptButton::Cancel);
        ASSERT_TRUE(f.open(QString::fromUtf8(kFamilies[1].printer)));
        f.queue(3);
        f.run();
        // Card 1 printed, card 2 failed and was told, card 3 left the cleared queue.
        EXPECT_EQ(f.rowsWith(PrintMessage::RESULT_PRINTSUCCESS), QList<int32_t>{1});
        EXPECT_EQ(f.rowsWith(PrintMessage::RESULT_ERROR), QList<int32_t>{2});
        EXPECT_EQ(f.statuses(), QList<int32_t>({kSuccess, kError}));
        ASSERT_FALSE(f.prompt.printerErrors().isEmpty());
        if (c.code != 0)
            EXPECT_EQ(f.prompt.printerErrors().constLast().resultCode, c.code);
    }
}

// Retry is offered by the box of a spooled run, whose worker waits for the answer; the
// plain worker's box has OK alone (the case above).
TEST(PrintWorker, RetryOnTheErrorBoxPrintsTheCardAgain)
{
    WorkerFixture f(printerFile(kFamilies[1], "CardFaults=VantaDCL_Print=0x8000001A@2\n"));
    f.prompt.setAnswer(PromptButton::Ok); // Retry
    ASSERT_TRUE(f.open(QString::fromUtf8(kFamilies[1].printer)));
    f.queue(3);
    f.run(true);
    EXPECT_EQ(f.statuses(), QList<int32_t>({kSuccess, kSuccess, kSuccess}));
    EXPECT_EQ(f.rowsWith(PrintMessage::RESULT_ERROR).size(), 1);
    EXPECT_EQ(f.rowsWith(PrintMessage::RESULT_PRINTSUCCESS), QList<int32_t>({1, 2, 3}));
    ASSERT_EQ(f.prompt.printerErrors().size(), 1);
    EXPECT_TRUE(f.prompt.printerErrors()[0].retry);
}

TEST(PrintWorker, ARibbonOtherThanTheDesignsStopsTheRun)
{
    struct Case
    {
        const char *ribbons;
        bool prints;
    };
    const Case cases[] = {
        {"Ribbon=3\nDocumentRibbon=5\n", false},
        {"Ribbon=3\nDocumentRibbon=3\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ribbons);
        WorkerFixture f(printerFile(kFamilies[1], c.ribbons));
        ASSERT_TRUE(f.open(QString::fromUtf8(kFamilies[1].printer)));
        f.queue(2);
        f.run();
        EXPECT_EQ(f.prompt.keys().contains(QStringLiteral("2272")), !c.prints);
        EXPECT_EQ(f.statuses(), c.prints ? QList<int32_t>({kSuccess, kSuccess}) : QList<int32_t>());
    }
}

TEST(PrintWorker, AFlipWithoutAFlipUnitIsToldAndTheCardFails)
{
    WorkerFixture f(printerFile(kFamilies[1]));
    f.prompt.setAnswer(PromptButton::Cancel);
    ASSERT_TRUE(f.open(QString::fromUtf8(kFamilies[1].printer)));
    f.engine.setDesignOptions(true, false);
    f.queue(1);
    f.run();
    EXPECT_TRUE(f.prompt.keys().contains(QStringLiteral("M0137")));
    EXPECT_EQ(f.statuses(), QList<int32_t>{kError});
    EXPECT_TRUE(panelFiles(f).isEmpty());
    EXPECT_EQ(f.journalCount(QStringLiteral("VantaComm_CardOut")), 1);
}

TEST(PrintWorker, ALaserJobWithoutAPrintWindowPrintsOnceAndEnds)
{
    WorkerFixture f("[P]\nPrinterName=Corvel VANTA-60 Laser 95\nModel=VANTA-60\nModules=0x40,0x62\n");
    f.engine.setPrintWindowFlag(false);
    PrintProcess::printFinished() = false;
    ASSERT_TRUE(f.open(QStringLiteral("Corvel VANTA-60 Laser 95")));
    f.run();
    EXPECT_EQ(f.journalCount(QStringLiteral("Vanta60_PrintDocument |")), 1) << qPrintable(f.folder.journal());
    EXPECT_EQ(f.journalCount(QStringLiteral("Vanta60_SetJobCallback |")), 1);
    EXPECT_TRUE(PrintProcess::printFinished().load()) << "the job's end reached the engine";
    EXPECT_EQ(f.engine.threadStatus(), PrintThreadStatus::TERMINATED);
    EXPECT_TRUE(f.prompt.printerErrors().isEmpty());
}

TEST(PrintWorker, ProceduresByFamilyAndMode)
{
    struct Case
    {
        bool window;
        int deviceType;
        bool spool;
        const char *name;
    };
    const Case cases[] = {
        {true, 2, false, "VANTA_PrintThread_QueueType"},
        {true, 4, true, "VANTA_SPOOL_PrintThread_QueueType"},
        {true, 1, true, "VANTA31_PrintThread_QueueType"}, // type 1 never spools
        {true, 5, true, "VANTA31_SPOOL_PrintThread_QueueType"},
        {true, 11, false, "VANTA32_PrintThread_QueueType"},
        {true, 9, true, "VANTA32_SPOOL_PrintThread_QueueType"},
        {true, 8, true, "VANTA71_SPOOL_PrintThread_QueueType"},
        {true, 6, true, "VANTA60_SPOOL_PrintThread_QueueType"},
        {true, 7, true, "VANTA60_PrintThread_QueueType"}, // the laser module never spools
        {false, 7, false, "VANTA60X_PrintThread_QueueType"},
        {true, 12, false, ""},
        {true, 0, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintWorker::nameOf(PrintWorker::choose(c.window, c.deviceType, c.spool)), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(PrintWorker::choose(true, 12, false), nullptr);
}

// A spooled run of three cards on every family at once, on the real clock, with printers
// that feed each card for 1.2 s and print it for 600 ms: each run
// waits until its last card is printed and ends soon after, and none waits out the start
// wait's limit for a card that printed before the wait began.
TEST(PrintWorker, ASpooledRunOnTheRealClockEndsSoonAfterItsLastCardIsPrinted)
{
    constexpr int64_t kPrintMs = 600;
    constexpr int64_t kFeedMs = 1200; // the simulated printers feed each card before printing it
    constexpr int64_t kAfterLastCardMs = 5000;
    QByteArray printers;
    for (const Family &family : kFamilies)
        printers += "[" + QByteArray(family.printer).mid(7, 8) + "]\nPrinterName=" + family.printer + "\n" + family.section;
    WorkerFixture f(printers, "PrintMs=" + QByteArray::number(kPrintMs) + "\n");

    struct Run
    {
        RecordingManager manager;
        RecordingWindow window;
        std::unique_ptr<PrintProcess> engine;
        std::atomic<qint64> endedAt{0};
    };
    std::list<Run> runs;
    int pid = 100;
    for (const Family &family : kFamilies) {
        Run &run = runs.emplace_back();
        run.engine = std::make_unique<PrintProcess>(f.folder.path(), PrintProcess::Ports{&run.manager, &run.window},
                                                    PrintClock::real());
        run.window.engine = run.engine.get();
        run.engine->setPrintWindowFlag(true);
        ASSERT_TRUE(run.engine->SetDeviceType(QString::fromUtf8(family.printer), pid++));
        ASSERT_TRUE(run.engine->SetDocInfo(f.design));
        for (int row = 1; row <= 3; ++row) {
            auto job = std::make_unique<VantaPrintJob>(run.engine->device().printerName, 1000 + row, 7);
            job->setRow(row);
            job->addFieldItem(std::make_unique<JobFieldItem>(QStringLiteral("NAME"), QStringLiteral("Card %1").arg(row), 7));
            run.engine->appendJob(std::move(job));
        }
        run.engine->setSpool(true);
        QObject::connect(run.engine.get(), &PrintProcess::workerFinished, run.engine.get(),
                         [&run] { run.endedAt = QDateTime::currentMSecsSinceEpoch(); }, Qt::DirectConnection);
    }
    for (Run &run : runs)
        run.engine->PrintQueueWork(3, 1);
    QElapsedTimer waited;
    waited.start();
    const auto allEnded = [&] {
        return std::all_of(runs.begin(), runs.end(), [](const Run &run) { return run.endedAt != 0; });
    };
    while (!allEnded() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(allEnded()) << "a run did not end within a minute";

    const QStringList journal = f.folder.journal().split(u'\n');
    auto family = std::begin(kFamilies);
    for (Run &run : runs) {
        SCOPED_TRACE(family->printer);
        // When the printer finished the last card: each card is fed once it is handed over
        // or, handed over while the printer is busy, once the card before it is done.
        int64_t lastEnd = 0;
        int cards = 0;
        for (const QString &line : journal) {
            const QStringList parts = line.split(QStringLiteral(" | "));
            if (parts.size() < 5 || !parts[1].contains(u"Print") || parts[2] != QString::fromUtf8(family->printer))
                continue;
            const int64_t handedOver =
                QDateTime::fromString(parts[0], QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toMSecsSinceEpoch();
            const int64_t start = (cards > 0 && handedOver < lastEnd ? lastEnd : handedOver) + kFeedMs;
            lastEnd = start + kPrintMs;
            ++cards;
        }
        EXPECT_EQ(cards, 3);
        EXPECT_GE(run.endedAt - lastEnd, -100) << "the run ended before its last card was printed";
        EXPECT_LE(run.endedAt - lastEnd, kAfterLastCardMs);
        QList<int32_t> statuses;
        for (VantaPrintJob *job : run.engine->jobs())
            statuses.append(job->status());
        EXPECT_EQ(statuses, QList<int32_t>({kSuccess, kSuccess, kSuccess}));
        ++family;
    }
}

// A printer that shows each card printing for two status reads has printed the last card
// before the worker looks for its start again: that look ends at once instead of at the
// start wait's limit (two minutes on the real clock).
TEST(PrintWorker, TheLastCardsSecondStartWaitEndsOnceTheCardIsDone)
{
    for (const Family &family : {kFamilies[1], kFamilies[4]}) {
        SCOPED_TRACE(family.printer);
        WorkerFixture f("[P]\nPrinterName=" + QByteArray(family.printer) + "\nPrintReads=2\n" + family.section);
        ASSERT_TRUE(f.open(QString::fromUtf8(family.printer)));
        f.queue(3);
        f.run(true);
        EXPECT_EQ(f.statuses(), QList<int32_t>({kSuccess, kSuccess, kSuccess}));
        EXPECT_LT(f.clock.nowMs(), PrintEngineDevice::kStartWaitLimitMs / 4) << "the worker's time on its clock";
    }
}

// A printer that starts and ends each spooled card between two status reads never shows
// one printing: the worker finds every card done where it looks for its start. Each card
// is reported printed, once, and no wait runs to its limit.
TEST(PrintWorker, ASpooledCardStartedAndEndedBetweenTwoStatusReadsIsPrinted)
{
    for (const Family &family : kFamilies) {
        SCOPED_TRACE(family.printer);
        WorkerFixture f("[P]\nPrinterName=" + QByteArray(family.printer) + "\nPrintReads=0\n" + family.section);
        ASSERT_TRUE(f.open(QString::fromUtf8(family.printer)));
        f.queue(4);
        f.run(true);
        EXPECT_EQ(f.statuses(), QList<int32_t>({kSuccess, kSuccess, kSuccess, kSuccess}));
        EXPECT_EQ(f.rowsWith(PrintMessage::RESULT_PRINTSUCCESS), QList<int32_t>({1, 2, 3, 4}));
        EXPECT_EQ(f.rowsWith(PrintMessage::RESULT_ERROR), QList<int32_t>());
        EXPECT_EQ(panelFiles(f).size(), 4) << "each card printed once";
        EXPECT_TRUE(f.prompt.keys().isEmpty()) << qPrintable(f.prompt.keys().join(u' '));
        for (const PrinterErrorRequest &error : f.prompt.printerErrors())
            ADD_FAILURE() << "printer error " << std::hex << uint32_t(error.resultCode);
        EXPECT_LT(f.clock.nowMs(), PrintEngineDevice::kStartWaitLimitMs) << "a wait ran to its limit";
    }
}

} // namespace
