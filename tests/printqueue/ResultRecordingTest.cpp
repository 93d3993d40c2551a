// A card's result in the card database (PRTMARK, by the record's INDEX_) and in the
// project's print log: the four result codes, results that belong to no card, a card
// database that refuses the write, a whole run, and a program killed in the middle of
// a run.

#include "DatedLogs.h"
#include "CardTable.h"
#include "HeldTempFileDelete.h"
#include "WorkerFixture.h"

#include "printqueue/CPrintManager.h"
#include "printqueue/PrintResultRecorder.h"

#include "database/HandedCardsFile.h"
#include "encoding/EncodingRecords.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "platform/win/NoLinkFile.h"

#include "FakeProjectPaths.h"
#include "TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <semaphore>
#include <signal.h>
#include <unistd.h>

namespace {

const QByteArray kPrinter = "[P]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nPrintReads=2\n";

// The print log's entries: the card each one names and its result; torn entries count.
struct PrintLogEntries
{
    explicit PrintLogEntries(const QString &projectFolder)
    {
        const QString text = printLogText(projectFolder);
        QString card;
        bool open = false;
        for (const QString &line : text.split(QStringLiteral("\r\n"))) {
            if (line.contains(u"PRINT DATA")) {
                torn += open ? 1 : 0;
                open = true;
                card.clear();
            } else if (line.contains(u"[Value] Card ")) {
                card = line.mid(line.indexOf(u"Card "));
            } else if (line.contains(u"RESULT >> ")) {
                results.append(card + u'=' + line.mid(line.indexOf(u">> ") + 3));
            } else if (line.contains(u"=== END ===")) {
                open = false;
            }
        }
        torn += open ? 1 : 0;
    }
    QStringList results; // "Card 2=FAIL"
    int torn = 0;
};

struct RecordingFixture : WorkerFixture
{
    explicit RecordingFixture(const QByteArray &printer = kPrinter, int records = 3)
        : WorkerFixture(printer), paths(project.path()), cards(project.file(QStringLiteral("card.db")), records),
          recorder(database, [this](int32_t pid) { return pid == 100 ? &engine : nullptr; })
    {
        EXPECT_TRUE(database.Open(project.file(QStringLiteral("card.db")), QStringLiteral("Card_tbl")));
        manager.onResult = [this](const ProtocolRecords::PrintResult &result, const PrintJobRef &job) {
            ASSERT_TRUE(job);
            recorder.record(result, job);
        };
    }
    ~RecordingFixture() { database.Close(); }

    TempFolder project;
    FakeProjectPaths paths;
    CardTable cards;
    SQLiteWrapper database{SQLiteWrapper::Role::CardDatabase};
    PrintResultRecorder recorder;
};

TEST(ResultRecording, EachResultCodeMarksTheRecordAndFinishedCardsAreLogged)
{
    struct Case
    {
        int32_t code;
        const char *mark;
        const char *entry; // nullptr: none
    };
    const Case cases[] = {
        {PrintMessage::RESULT_PRINTING, "*", nullptr},
        {PrintMessage::RESULT_PRINTSUCCESS, "*", "Card 2=SUCCECSS"},
        {PrintMessage::RESULT_ERROR, "", "Card 2=FAIL"},
        {PrintMessage::RESULT_NOTPRINTED, "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        RecordingFixture f;
        ASSERT_TRUE(f.open(QStringLiteral("Corvel VANTA-31 Card Printer")));
        f.queue(3);
        f.database.EditDataForIdx(QStringLiteral("PRTMARK"), 10, 1002, QStringLiteral("old"));
        f.recorder.record({2, c.code, 100}, f.jobOf(2)->ref());
        f.recorder.waitUntilWritten();
        EXPECT_EQ(f.cards.marks(), QStringList({QString(), QString::fromUtf8(c.mark), QString()}));
        EXPECT_EQ(PrintLogEntries(f.project.path()).results,
                  c.entry ? QStringList{QString::fromUtf8(c.entry)} : QStringList());
    }
}

TEST(ResultRecording, ResultsWithoutARecordRowAreDropped)
{
    RecordingFixture f;
    ASSERT_TRUE(f.open(QStringLiteral("Corvel VANTA-31 Card Printer")));
    f.queue(3);
    for (const ProtocolRecords::PrintResult &result : {ProtocolRecords::PrintResult{0, PrintMessage::RESULT_PRINTSUCCESS, 100},
                                                       ProtocolRecords::PrintResult{-3, PrintMessage::RESULT_ERROR, 100}}) {
        f.recorder.record(result, f.jobOf(1)->ref());
    }
    f.recorder.waitUntilWritten();
    EXPECT_EQ(f.cards.marks(), QStringList({QString(), QString(), QString()}));
    EXPECT_TRUE(PrintLogEntries(f.project.path()).results.isEmpty());
}

// The Unprinted list puts the next person on the grid row of the one just printed, and
// printed cards stay in the queue: each result still marks and logs its own card's
// record, and a failed card wipes no one else's mark.
TEST(ResultRecording, ResultsOnARowUsedBeforeGoToTheirOwnRecord)
{
    RecordingFixture f;
    ASSERT_TRUE(f.open(QStringLiteral("Corvel VANTA-31 Card Printer")));
    CPrintManager manager(f.database);
    ASSERT_EQ(manager.bindSlot(f.engine.device().printerName), 0);
    manager.hello(100, &f.engine);
    const struct
    {
        int card;
        int32_t code;
        QStringList marks;
        QStringList entries;
    } steps[] = {
        {1, PrintMessage::RESULT_PRINTSUCCESS, {QStringLiteral("*"), QString(), QString()},
         {QStringLiteral("Card 1=SUCCECSS")}},
        {2, PrintMessage::RESULT_PRINTSUCCESS, {QStringLiteral("*"), QStringLiteral("*"), QString()},
         {QStringLiteral("Card 1=SUCCECSS"), QStringLiteral("Card 2=SUCCECSS")}},
        {3, PrintMessage::RESULT_ERROR, {QStringLiteral("*"), QStringLiteral("*"), QString()},
         {QStringLiteral("Card 1=SUCCECSS"), QStringLiteral("Card 2=SUCCECSS"), QStringLiteral("Card 3=FAIL")}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.card);
        auto job = std::make_unique<VantaPrintJob>(f.engine.device().printerName, 1000 + step.card, 7);
        job->setRow(2);
        job->addFieldItem(std::make_unique<JobFieldItem>(QStringLiteral("NAME"), QStringLiteral("Card %1").arg(step.card), 7));
        VantaPrintJob *card = job.get();
        f.engine.appendJob(std::move(job));
        card->SetStatus(step.code == PrintMessage::RESULT_ERROR ? int32_t(PrintJobStatus::ERROR)
                                                                : int32_t(PrintJobStatus::SUCCESS));
        manager.printResult({2, step.code, 100}, card->ref());
        QCoreApplication::sendPostedEvents(&manager);
        manager.recorder().waitUntilWritten();
        EXPECT_EQ(f.cards.marks(), step.marks);
        EXPECT_EQ(PrintLogEntries(f.project.path()).results, step.entries);
    }
    // Every card stays in the queue, each of its own record.
    EXPECT_EQ(f.engine.latestJobOf(1002)->status(), int32_t(PrintJobStatus::SUCCESS));
    EXPECT_EQ(f.engine.latestJobOf(1003)->status(), int32_t(PrintJobStatus::ERROR));
}

// The worker deletes a printed card's pictures right after it hands on the card's
// result, and an unlink waits long on a busy disk: the window records the result (it
// reads the card's values) meanwhile, not after the delete.
TEST(ResultRecording, TheWindowRecordsACardWhileItsPictureIsStillBeingDeleted)
{
    RecordingFixture f(kPrinter, 1);
    ASSERT_TRUE(f.open(QStringLiteral("Corvel VANTA-31 Card Printer")));
    ASSERT_TRUE(QDir().mkpath(f.project.file(QStringLiteral("ImageTmp"))));
    const QString picture = f.project.file(QStringLiteral("ImageTmp/PRT_img_temp_PHOTO_1.png"));
    ASSERT_TRUE(TestCardDesign::writePicture(picture, Qt::red));
    f.queue(1, {{QStringLiteral("PHOTO"), picture}});
    CPrintManager manager(f.database);
    ASSERT_EQ(manager.bindSlot(f.engine.device().printerName), 0);
    manager.hello(100, &f.engine);
    f.manager.onResult = [&](const ProtocolRecords::PrintResult &result, const PrintJobRef &job) {
        manager.printResult(result, job);
    };

    HeldTempFileDelete held(picture);
    QSignalSpy ended(&f.engine, &PrintProcess::workerFinished);
    f.engine.PrintQueueWork(1, 1);
    ASSERT_TRUE(held.deleting.try_acquire_for(std::chrono::seconds(20))) << "the printed card's picture was never deleted";

    // The results came before the delete; the window handles them now.
    QCoreApplication::sendPostedEvents(&manager);
    EXPECT_FALSE(held.guardFired) << "the window waited for the card's picture to be deleted";
    EXPECT_EQ(manager.pendingResults(), 0);
    EXPECT_TRUE(QFile::exists(picture)) << "the delete is held";
    manager.recorder().waitUntilWritten();
    EXPECT_EQ(f.cards.marks(), QStringList{QStringLiteral("*")});
    EXPECT_EQ(PrintLogEntries(f.project.path()).results, QStringList{QStringLiteral("Card 1=SUCCECSS")});

    held.letGo.release();
    ASSERT_TRUE(ended.wait(20000));
    EXPECT_FALSE(QFile::exists(picture));
}

TEST(ResultRecording, ARefusedMarkIsToldAndTheEntryIsStillWritten)
{
    RecordingFixture f;
    ASSERT_TRUE(f.open(QStringLiteral("Corvel VANTA-31 Card Printer")));
    f.queue(2);
    // The card database refuses every change of a mark, whichever connection writes it.
    ASSERT_TRUE(f.database.PrepareQuery(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE OF PRTMARK ON Card_tbl BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    f.recorder.record({1, PrintMessage::RESULT_PRINTSUCCESS, 100}, f.jobOf(1)->ref());
    f.recorder.record({2, PrintMessage::RESULT_PRINTSUCCESS, 100}, f.jobOf(2)->ref());
    f.recorder.record({2, PrintMessage::RESULT_PRINTSUCCESS, 100}, f.jobOf(2)->ref());
    f.recorder.waitUntilWritten();
    // Told as soon as the marks are refused, without waiting for a run's end: a box for
    // each write that found them refused, with the database's own reason.
    ASSERT_FALSE(f.prompt.keys().isEmpty());
    QString named;
    for (const PromptRequest &box : f.prompt.requests()) {
        EXPECT_EQ(box.messageKey, QStringLiteral("PRINT_MARK_NOT_SAVED"));
        EXPECT_EQ(box.arguments.value(0), QStringLiteral("refused"));
        named += box.arguments.value(1);
    }
    EXPECT_EQ(named.count(QStringLiteral("Card 1")), 1) << qPrintable(named);
    EXPECT_GE(named.count(QStringLiteral("Card 2")), 1) << qPrintable(named);
    EXPECT_EQ(f.cards.marks(), QStringList({QString(), QString(), QString()}));
    EXPECT_EQ(PrintLogEntries(f.project.path()).results,
              QStringList({QStringLiteral("Card 1=SUCCECSS"), QStringLiteral("Card 2=SUCCECSS"),
                           QStringLiteral("Card 2=SUCCECSS")}));
}

// A print log that cannot be written (here a link planted as the PrintLog folder, never
// followed) is told to the operator in the print log's own box; the card is still marked.
TEST(ResultRecording, AnUnwritablePrintLogIsTold)
{
    RecordingFixture f;
    ASSERT_TRUE(f.open(QStringLiteral("Corvel VANTA-31 Card Printer")));
    f.queue(1);
    TempFolder elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), f.project.file(QStringLiteral("PrintLog"))));
    f.recorder.record({1, PrintMessage::RESULT_PRINTSUCCESS, 100}, f.jobOf(1)->ref());
    f.recorder.waitUntilWritten();
    EXPECT_EQ(f.cards.marks(), QStringList({QStringLiteral("*"), QString(), QString()}));
    ASSERT_EQ(f.prompt.requests().size(), 1);
    const PromptRequest told = f.prompt.requests().front();
    EXPECT_EQ(told.kind, PromptKind::Error);
    ASSERT_EQ(told.arguments.size(), 1);
    EXPECT_TRUE(told.arguments.front().startsWith(QStringLiteral("LOG ERROR = "))) << qPrintable(told.arguments.front());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(ResultRecording, ARunMarksItsCardsAndLogsEachOnce)
{
    RecordingFixture f(kPrinter + "CardFaults=VantaDCL_Print=0x8000001A@2:cardin\n");
    f.prompt.setAnswer(PromptButton::Cancel);
    ASSERT_TRUE(f.open(QStringLiteral("Corvel VANTA-31 Card Printer")));
    f.queue(3);
    f.run();
    f.recorder.waitUntilWritten();
    // Card 2 failed and the run stopped: card 3 never started.
    EXPECT_EQ(f.cards.marks(), QStringList({QStringLiteral("*"), QString(), QString()}));
    EXPECT_EQ(PrintLogEntries(f.project.path()).results,
              QStringList({QStringLiteral("Card 1=SUCCECSS"), QStringLiteral("Card 2=FAIL")}));
}

// A run on the list of cards at a printer, spooled and not, the printer failing at a
// card of five: the list waited for the disk once for each card the printer got, and
// went with the run's last result.
TEST(ResultRecording, EachCardCostsTheListOfCardsAtAPrinterOneSync)
{
    for (bool spool : {false, true}) {
        SCOPED_TRACE(spool ? "spooled" : "plain");
        RecordingFixture f(kPrinter + "CardFaults=VantaDCL_Print=0x8000001A@3:cardin\n", 5);
        f.prompt.setAnswer(PromptButton::Cancel);
        ASSERT_TRUE(f.open(QStringLiteral("Corvel VANTA-31 Card Printer")));
        f.queue(5);
        const QString list = f.project.file(QStringLiteral(".card.cards"));
        for (VantaPrintJob *job : f.engine.jobs())
            job->setHandedCardsList(f.project.path(), list);
        std::atomic<int> syncs{0};
        NoLinkFile::setSyncObserver([&](const QString &path) { syncs += path == list ? 1 : 0; });
        f.run(spool);
        f.recorder.waitUntilWritten();
        NoLinkFile::setSyncObserver({});
        // Each card that went to the printer has its entry, the failed one too (a spooled
        // printer may report it before the card ahead of it).
        const PrintLogEntries log(f.project.path());
        ASSERT_GE(log.results.size(), 3);
        EXPECT_EQ(log.results.filter(QStringLiteral("=FAIL")).size(), 1) << log.results.join(u',').toStdString();
        EXPECT_EQ(syncs.load(), log.results.size());
        EXPECT_FALSE(QFileInfo::exists(list)) << "a settled card left listed";
    }
}

// --- a program killed during a run ---

const char *const kCrashEnv = "KALVIO_PRINT_CRASH_CHILD";

struct KillPoint
{
    const char *name;
    QByteArray faults; // the device file's card faults
    bool magnetic;
    bool betweenMarkAndEntry; // killed by the mark writer, card 5's mark committed
};

const KillPoint kKillPoints[] = {
    {"before card 5 comes in", "VantaComm_CardIn=sigkill@4:print", false, false},
    {"after card 5's print call", "VantaComm_GetStatus=sigkill@5:print", false, false},
    {"while card 5's stripe is written", "VantaComm_MagWriteAction2=sigkill@5:cardin", true, false},
    {"between card 5's mark and its log entry", "", false, true},
};

QString handedCardsList(const QString &project)
{
    return project + QStringLiteral("/.card.cards");
}

// Runs in the child process: ten cards of a real project until the kill point.
TEST(ResultRecordingCrashChild, RunsTenCardsUntilKilled)
{
    const QByteArray setup = qgetenv(kCrashEnv);
    if (setup.isEmpty())
        GTEST_SKIP() << "run by ResultRecording.AKilledRunLeavesEveryRecordAndEntryWhole";
    const QList<QByteArray> parts = setup.split('|');
    ASSERT_EQ(parts.size(), 3);
    const KillPoint &point = kKillPoints[parts[2].toInt()];
    const QString folder = QString::fromLocal8Bit(parts[0]);
    const QString project = QString::fromLocal8Bit(parts[1]);

    RecordingPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    FakeProjectPaths paths(project);
    SQLiteWrapper database(SQLiteWrapper::Role::CardDatabase);
    ASSERT_TRUE(database.Open(project + QStringLiteral("/card.db"), QStringLiteral("Card_tbl")));
    RecordingManager manager;
    RecordingWindow window;
    ThreadStepClock clock;
    PrintProcess engine(folder, PrintProcess::Ports{&manager, &window}, clock);
    window.engine = &engine;
    engine.setPrintWindowFlag(true);
    PrintResultRecorder recorder(database, [&](int32_t pid) { return pid == 100 ? &engine : nullptr; });
    if (QByteArray(point.faults).isEmpty()) {
        // Card 5's result with an entry to write is its SUCCESS.
        recorder.setAfterMarkHook([](const PrintedMarkWriter::Entry &entry) {
            if (entry.recordIndex == 1005 && !entry.logEntry.isEmpty())
                ::kill(::getpid(), SIGKILL);
        });
    }
    manager.onResult = [&](const ProtocolRecords::PrintResult &result, const PrintJobRef &job) {
        recorder.record(result, job);
    };
    ASSERT_TRUE(engine.SetDeviceType(QStringLiteral("Corvel VANTA-31 Card Printer"), 100));
    ASSERT_TRUE(engine.SetDocInfo(folder + QStringLiteral("/card.vdz")));
    engine.SetFieldInfo(ProtocolRecords::runFields({{QStringLiteral("NAME"), false}}));
    if (point.magnetic) {
        MsInfo info;
        info.tracks[0].enabled = 1;
        info.tracks[0].cells[0].character = u'%';
        info.tracks[0].cells[1].character = u'?';
        PrintMessage::sendRecord(&engine, PrintMessage::MID_SETENCINFO_MS, 0, EncodingRecords::packMsInfo(info));
    }
    for (int row = 1; row <= 10; ++row) {
        auto job = std::make_unique<VantaPrintJob>(engine.device().printerName, 1000 + row, 7);
        job->setRow(row);
        job->addFieldItem(std::make_unique<JobFieldItem>(QStringLiteral("NAME"), QStringLiteral("Card %1").arg(row), 7));
        VantaPrintJob *card = job.get();
        engine.appendJob(std::move(job));
        card->setHandedCardsList(project, handedCardsList(project));
    }
    QSignalSpy ended(&engine, &PrintProcess::workerFinished);
    engine.PrintQueueWork(10, 1);
    ended.wait(60000);
    ADD_FAILURE() << "the run was not killed";
}

TEST(ResultRecording, AKilledRunLeavesEveryRecordAndEntryWhole)
{
    for (int i = 0; i < int(std::size(kKillPoints)); ++i) {
        const KillPoint &point = kKillPoints[i];
        SCOPED_TRACE(point.name);
        TempFolder folder;
        TempFolder project;
        for (const QString &library : {SdkTables::vantaComm2FileName(), SdkTables::vantaComm60FileName()})
            ASSERT_TRUE(QFile::copy(TestPaths::programDir() + QStringLiteral("/") + library, folder.file(library)));
        folder.write(QStringLiteral("PrinterSim.ini"),
                     "[Simulator]\nJournal=" + QFile::encodeName(folder.file(QStringLiteral("journal.log"))) +
                         "\nDevModeStore=" + QFile::encodeName(folder.file(QStringLiteral("store"))) + "\n\n" + kPrinter +
                         (point.faults.isEmpty() ? QByteArray() : "CardFaults=" + point.faults + "\n"));
        ASSERT_TRUE(TestCardDesign::write(folder.file(QStringLiteral("card.vdz"))));
        CardTable cards(project.file(QStringLiteral("card.db")), 10);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kCrashEnv),
                           folder.path() + u'|' + project.path() + u'|' + QString::number(i));
        // A killed child cannot remove its private temporary folder: keep it in ours.
        environment.insert(QStringLiteral("TMPDIR"), folder.path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ResultRecordingCrashChild.RunsTenCardsUntilKilled")});
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

        EXPECT_EQ(cards.integrity(), QStringLiteral("ok"));
        const QStringList marks = cards.marks();
        const PrintLogEntries log(project.path());
        EXPECT_EQ(log.torn, 0) << "the print log ends:\n" << printLogText(project.path()).right(1200).toStdString();
        QFile journal(folder.file(QStringLiteral("journal.log")));
        ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
        const int printed = int(journal.readAll().count("VantaDCL_Print |"));
        EXPECT_GE(printed, 4);
        // The list goes when its last card does.
        QList<qint64> listed;
        if (QFileInfo::exists(handedCardsList(project.path()))) {
            QString unread;
            const auto left = HandedCardsFile::read(project.path(), handedCardsList(project.path()), &unread);
            ASSERT_TRUE(left) << qPrintable(unread);
            for (const HandedCardsFile::Card &card : *left)
                listed.append(card.recordIndex);
        }
        // The results are written behind the printer: a card it was sent is marked, or
        // still listed for the next open to name. A card is marked as it starts printing,
        // just before its print call, so one killed there is marked and listed; no other
        // card is marked.
        for (int card = 1; card <= 10; ++card) {
            SCOPED_TRACE(card);
            const bool marked = marks.value(card - 1) == QStringLiteral("*");
            if (card <= printed)
                EXPECT_TRUE(marked || listed.contains(1000 + card));
            else if (marked)
                EXPECT_TRUE(listed.contains(1000 + card));
        }
        // Every entry on a marked card, each once.
        for (const QString &entry : log.results) {
            const int card = entry.section(u' ', 1).section(u'=', 0, 0).toInt();
            EXPECT_EQ(marks.value(card - 1), QStringLiteral("*")) << qPrintable(entry);
            EXPECT_EQ(log.results.count(entry), 1) << qPrintable(entry);
        }
        if (point.betweenMarkAndEntry) {
            EXPECT_EQ(marks.value(4), QStringLiteral("*"));
            EXPECT_FALSE(log.results.contains(QStringLiteral("Card 5=SUCCECSS")));
            EXPECT_TRUE(listed.contains(1005));
        }
    }
}

} // namespace
