// The print queue window: a printer's jobs with their statuses and colours, cancel and
// remove by their rules, the row menu, status changes shown as they happen, and how it
// looks in English and Japanese.

#include "DialogFactory.h"
#include "ProgramTexts.h"
#include "LogCapture.h"
#include "WorkerFixture.h"

#include "printqueue/CPrintManager.h"
#include "printqueue/ui/CVantaPrintQueueDlg.h"

#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/LanguagePack.h"

#include "WidgetShot.h"
#include "TestPaths.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

constexpr int32_t kReady = int32_t(PrintJobStatus::READY);
constexpr int32_t kPrinting = int32_t(PrintJobStatus::PRINTING);
constexpr int32_t kSuccess = int32_t(PrintJobStatus::SUCCESS);
constexpr int32_t kSpool = int32_t(PrintJobStatus::SPOOL);
constexpr int32_t kCancel = int32_t(PrintJobStatus::CANCEL);
constexpr int32_t kError = int32_t(PrintJobStatus::ERROR);

const QString kPrinter = QStringLiteral("Corvel VANTA-31 Card Printer");

// Five jobs of one printer, queued and not printed, in the queue window.
struct QueueFixture
{
    explicit QueueFixture(int languageIndex = 0)
        : language(languageIndex),
          folder("[A]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\n"
                 "[B]\nPrinterName=Corvel VANTA-71 Card Printer\nModel=VANTA-71\n"),
          scope(&prompt), factory(folder.path(), clock)
    {
        EXPECT_TRUE(language.loaded());
        design = folder.file(QStringLiteral("card.vdz"));
        EXPECT_TRUE(TestCardDesign::write(design));
        manager = std::make_unique<CPrintManager>(database);
        manager->setWindowFactory(&factory);
        int slot = -1;
        EXPECT_EQ(manager->RunPrintApp(kPrinter, slot), 0);
        CPrintManager::RunData run;
        run.designPath = design;
        run.fields = ProtocolRecords::runFields({{QStringLiteral("PHOTO"), true}, {QStringLiteral("NAME"), false}});
        // Values in the run's field order: PHOTO, NAME, then PHOTO's settings.
        for (int i = 1; i <= 5; ++i)
            run.rows.append({i + 1, 1000 + i, {QStringLiteral("p%1.png").arg(i), QStringLiteral("Card %1").arg(i), QStringLiteral("70")}});
        EXPECT_TRUE(manager->sendRun(slot, run));
        window()->PushPrintData(1);
        dialog = std::make_unique<CVantaPrintQueueDlg>(*manager);
        dialog->setFieldNames({QStringLiteral("PHOTO"), QStringLiteral("NAME")});
        dialog->setProjectName(QStringLiteral("Staff"));
    }
    ~QueueFixture()
    {
        dialog.reset();
        manager.reset();
        PrintProcess::resetForTests();
    }
    CVantaPrintDlg *window() const { return dynamic_cast<CVantaPrintDlg *>(manager->printWindow(0)); }
    void setStatuses(const QList<int32_t> &statuses)
    {
        const std::vector<VantaPrintJob *> jobs = window()->engine()->jobs();
        for (qsizetype i = 0; i < statuses.size(); ++i)
            jobs[size_t(i)]->SetStatus(statuses[i]);
        QCoreApplication::processEvents();
    }
    QList<int32_t> statuses() const
    {
        QList<int32_t> list;
        for (VantaPrintJob *job : window()->engine()->jobs())
            list.append(job->status());
        return list;
    }
    void selectRows(const QList<int> &rows)
    {
        dialog->grid()->dropSelection();
        dialog->grid()->RestoreSelectedRows(rows);
    }

    ProgramTexts language;
    SimProgramFolder folder;
    RecordingPrompt prompt;
    Prompts::ScopedService scope;
    ThreadStepClock clock;
    DialogFactory factory;
    SQLiteWrapper database{SQLiteWrapper::Role::CardDatabase};
    std::unique_ptr<CPrintManager> manager;
    std::unique_ptr<CVantaPrintQueueDlg> dialog;
    QString design;
};

TEST(PrintQueueDialog, OnScreenInEnglishAndJapanese)
{
    struct Language
    {
        const char *shot;
        int index;
        QString pack;
        const char16_t *menu;
        const char16_t *firstCommand;
    };
    const Language languages[] = {
        {"print_queue_eng", 0, QString(), u"Document", u"Cancel Selected Jobs"},
        {"print_queue_jpn", 9, TestPaths::japanesePack(), u"ドキュメント", u"選択したジョブのキャンセル"},
    };
    for (const Language &language : languages) {
        SCOPED_TRACE(language.shot);
        LanguagePack pack;
        if (!language.pack.isEmpty())
            ASSERT_TRUE(pack.load(language.pack).ok());
        QueueFixture f(language.index);
        f.setStatuses({kSuccess, kPrinting, kSpool, kError, kReady});
        f.dialog->InitControls();
        f.dialog->InitControls(); // the title names the printer chosen before
        f.dialog->show();
        EXPECT_EQ(f.dialog->windowTitle(), QStringLiteral("VANTA Lumidesk Card Printer(Staff.vdq)[READY]"));
        EXPECT_EQ(f.dialog->documentMenu()->title(), QString::fromUtf16(language.menu));
        ASSERT_EQ(f.dialog->documentMenu()->actions().size(), 4);
        EXPECT_EQ(f.dialog->documentMenu()->actions().front()->text(), QString::fromUtf16(language.firstCommand));
        EXPECT_EQ(f.dialog->printerList()->currentText(), kPrinter);
        SpreadList *grid = f.dialog->grid();
        ASSERT_EQ(grid->rows(), 6);
        EXPECT_EQ(grid->textMatrix(0, 2), QStringLiteral("PRINT STATUS"));
        EXPECT_EQ(grid->textMatrix(1, 1), QStringLiteral("Server"));
        EXPECT_EQ(grid->textMatrix(2, 2), QStringLiteral("PRINTING"));
        EXPECT_EQ(grid->textMatrix(1, 3), QStringLiteral("1")) << "the record grid's row less one";
        EXPECT_EQ(grid->textMatrix(0, 4), QStringLiteral("PHOTO"));
        EXPECT_EQ(grid->textMatrix(1, 4), QStringLiteral("p1.png"));
        EXPECT_EQ(grid->textMatrix(0, 5), QStringLiteral("NAME"));
        EXPECT_EQ(grid->textMatrix(1, 5), QStringLiteral("Card 1"));
        EXPECT_EQ(grid->cols(), 6) << "the picture's settings item has no column";
        EXPECT_EQ(grid->GetRowBackColor(2), PrintJobStatuses::infoOf(kPrinting).tableColour);
        EXPECT_EQ(grid->GetRowBackColor(4), PrintJobStatuses::infoOf(kError).tableColour);
        EXPECT_EQ(f.dialog->shownQueuePrinter(), kPrinter);
        EXPECT_FALSE(WidgetShot::save(f.dialog.get(), QString::fromLatin1(language.shot)).isNull());
    }
}

TEST(PrintQueueDialog, CancelAndRemoveLeaveJobsAtThePrinterAlone)
{
    struct Case
    {
        const char *name;
        int command;
        QList<int32_t> before;
        QList<int32_t> after;
    };
    const Case cases[] = {
        {"cancel the selected jobs", CVantaPrintQueueDlg::CancelSelectedCommand,
         {kReady, kPrinting, kSpool, kSuccess, kError}, {kCancel, kPrinting, kSpool, kSuccess, kCancel}},
        {"cancel all jobs", CVantaPrintQueueDlg::CancelAllCommand, {kReady, kPrinting, kReady, kSuccess, kSpool},
         {kCancel, kPrinting, kCancel, kSuccess, kSpool}},
        // A printed job leaves the queue with its status; so do rows left PRINTING or
        // SPOOL by a worker that has ended (none runs here): they are at no printer.
        {"remove all jobs", CVantaPrintQueueDlg::RemoveAllCommand, {kReady, kPrinting, kSuccess, kSpool, kError},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QueueFixture f;
        f.setStatuses(c.before);
        f.dialog->InitControls();
        f.selectRows({1, 2, 3, 4, 5});
        const std::vector<VantaPrintJob *> jobs = f.window()->engine()->jobs();
        f.dialog->runCommand(c.command);
        EXPECT_EQ(f.statuses(), c.after);
        EXPECT_EQ(f.dialog->grid()->rows(), int(c.after.size()) + 1) << "the rows are shown again";
    }
}

TEST(PrintQueueDialog, TheRowMenuOffersOnlyWhatTheRowsAllow)
{
    QueueFixture f;
    f.setStatuses({kReady, kPrinting, kReady, kSpool, kReady});
    f.dialog->InitControls();
    f.selectRows({});
    EXPECT_TRUE(f.dialog->contextCommands(0).isEmpty()) << "the header row";
    EXPECT_TRUE(f.dialog->contextCommands(2).isEmpty()) << "a printing job";
    EXPECT_TRUE(f.dialog->contextCommands(9).isEmpty()) << "a row without a job";
    EXPECT_EQ(f.dialog->contextCommands(3),
              QList<int>({CVantaPrintQueueDlg::CancelJobCommand, CVantaPrintQueueDlg::RemoveJobCommand}));
    // Five rows, two at the printer: those two are let go.
    f.selectRows({1, 2, 3, 4, 5});
    EXPECT_EQ(f.dialog->contextCommands(3),
              QList<int>({CVantaPrintQueueDlg::CancelSelectedCommand, CVantaPrintQueueDlg::RemoveSelectedCommand}));
    EXPECT_EQ(f.dialog->grid()->GetSelectedRows(), QList<int>({1, 3, 5}));
    f.selectRows({1, 2});
    EXPECT_EQ(f.dialog->contextCommands(1),
              QList<int>({CVantaPrintQueueDlg::CancelJobCommand, CVantaPrintQueueDlg::RemoveJobCommand}));
}

TEST(PrintQueueDialog, StatusChangesShowOnTheirRows)
{
    QueueFixture f;
    f.dialog->InitControls();
    f.dialog->show();
    const std::vector<VantaPrintJob *> jobs = f.window()->engine()->jobs();
    jobs[2]->SetStatus(int32_t(PrintJobStatus::PAUSE));
    jobs[3]->SetStatus(int32_t(PrintJobStatus::NONE));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.dialog->grid()->textMatrix(3, 2), QStringLiteral("PAUSE"));
    EXPECT_EQ(f.dialog->grid()->GetRowBackColor(3), COLORREF(0x00F2FF));
    EXPECT_EQ(f.dialog->grid()->textMatrix(4, 2), QStringLiteral("NONE"));
    EXPECT_EQ(f.dialog->grid()->GetRowBackColor(4), COLORREF(0xFFFFFF));

    // A printer without jobs shows only the header and does not become the shown one.
    int slot = -1;
    ASSERT_EQ(f.manager->RunPrintApp(QStringLiteral("Corvel VANTA-71 Card Printer"), slot), 0);
    f.dialog->InitControls();
    f.dialog->ShowPrinterJobs(1);
    EXPECT_EQ(f.dialog->shownQueuePrinter(), kPrinter);
    f.dialog->hide();
    EXPECT_TRUE(f.dialog->shownQueuePrinter().isEmpty()) << "a hidden queue window gets no rows written";
}

// The run's status changes repaint the queue while the operator chooses: the row the
// row menu chose and the rows chosen by hand stay chosen, and the command acts on them.
// Repainting once selected cells and let them go, so the command acted on no row or on
// the row last repainted.
TEST(PrintQueueDialog, StatusChangesLeaveTheOperatorsRowsChosen)
{
    QueueFixture f;
    f.dialog->InitControls();
    f.dialog->show();
    SpreadList &grid = *f.dialog->grid();
    // Row 4's menu, then two cards change while it is open and the jobs are listed again.
    ASSERT_EQ(f.dialog->contextCommands(4),
              QList<int>({CVantaPrintQueueDlg::CancelJobCommand, CVantaPrintQueueDlg::RemoveJobCommand}));
    f.setStatuses({kSuccess, kPrinting});
    f.dialog->showPrinterJobsAgain(kPrinter);
    EXPECT_EQ(grid.row(), 4);
    EXPECT_EQ(grid.textMatrix(1, 2), QStringLiteral("SUCCESS")) << "the change reached the queue";
    f.dialog->runCommand(CVantaPrintQueueDlg::CancelJobCommand);
    EXPECT_EQ(f.statuses(), (QList<int32_t>{kSuccess, kPrinting, kReady, kCancel, kReady}));

    // Rows 3 and 5 chosen by hand, a card printed meanwhile: both are cancelled.
    f.selectRows({3, 5});
    f.setStatuses({kSuccess, kSuccess});
    EXPECT_EQ(grid.GetSelectedRows(), (QList<int>{3, 5}));
    f.dialog->runCommand(CVantaPrintQueueDlg::CancelSelectedCommand);
    EXPECT_EQ(f.statuses(), (QList<int32_t>{kSuccess, kSuccess, kCancel, kCancel, kCancel}));

    // Row 3's menu, a change, Remove Job: that job leaves, the others stay.
    ASSERT_FALSE(f.dialog->contextCommands(3).isEmpty());
    f.setStatuses({kSuccess, kSuccess, kCancel, kCancel, kError});
    f.dialog->runCommand(CVantaPrintQueueDlg::RemoveJobCommand);
    EXPECT_EQ(f.statuses(), (QList<int32_t>{kSuccess, kSuccess, kCancel, kError}));
    EXPECT_EQ(grid.rows(), 5);
}

// Opening the window logs each step, and a printer list entry whose print window has
// gone says so and leaves the title as it was.
TEST(PrintQueueDialog, OpeningLogsEachStep)
{
    QueueFixture f;
    LogCapture logs;
    f.dialog->InitControls();
    f.dialog->InitControls();
    const QString title = f.dialog->windowTitle();
    f.manager->RemoveAllPrintDlg();
    f.dialog->InitControls();
    EXPECT_EQ(f.dialog->windowTitle(), title);
    const QString log = logs.programLog();
    for (const char16_t *line : {u"[CVantaPrintQueueDlg::InitTitle] idx = -1",
                                 u"[CVantaPrintQueueDlg::InitTitle] idx = 0",
                                 u"[CVantaPrintQueueDlg::InitTitle] pdlg == NULL > FALSE",
                                 u"[CVantaPrintQueueDlg::InitTitle] threadStatusStr = READY",
                                 u"[CVantaPrintQueueDlg::InitTitle] strTitle = VANTA Lumidesk Card Printer(Staff.vdq)[READY]",
                                 u"[CVantaPrintQueueDlg::InitTitle] pdlg == NULL > TRUE",
                                 u"[CVantaPrintQueueDlg::InitSpread] Start",
                                 u"[CVantaPrintQueueDlg::InitSpreadColumn] Start",
                                 u"[CVantaPrintQueueDlg::InitSpreadColumn] m_binding_len = 2",
                                 u"[CVantaPrintQueueDlg::InitComboBox] printingListCnt = 1",
                                 u"[CVantaPrintQueueDlg::InitComboBox] printingListCnt = 0"}) {
        EXPECT_TRUE(log.contains(QString::fromUtf16(line))) << QString::fromUtf16(line).toStdString();
    }
}

// The queue window lists a printer's jobs while the manager settles one of them: each
// takes the manager's lock before the print window's (a thread sanitizer build reports
// the two orders as a deadlock).
TEST(PrintQueueDialog, ShowingJobsAndSettlingOneTakeTheLocksInOneOrder)
{
    QueueFixture f;
    f.dialog->InitControls();
    f.dialog->show();
    f.dialog->ShowPrinterJobs(0);
    ASSERT_EQ(f.dialog->shownQueuePrinter(), kPrinter);
    ASSERT_TRUE(f.manager->settleJobOfRecord(1003, kError)); // grid row 4
    QCoreApplication::processEvents();
    EXPECT_EQ(f.dialog->grid()->textMatrix(3, 2), QStringLiteral("ERROR"));
    f.dialog->ShowPrinterJobs(0);
    EXPECT_EQ(f.dialog->grid()->textMatrix(3, 2), QStringLiteral("ERROR"));
}

// A worker that ends at once, as a worker does when the queue holds nothing to print.
int endAtOnce(PrintProcess *engine)
{
    engine->StopPrinting();
    return 0;
}

// The Print button's queue work: the queue window lists the new jobs when it shows that
// printer's queue, and only then.
TEST(PrintQueueDialog, QueueWorkListsTheNewJobsOfTheShownPrinter)
{
    struct Case
    {
        const char *name;
        bool visible;
        bool otherPrinterWorks; // the queue work is another printer's
        int rows;
    };
    const Case cases[] = {
        {"shown printer", true, false, 11},
        {"window hidden", false, false, 6},
        {"another printer", true, true, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QueueFixture f;
        PrintProcess::setProcedureChooser([](bool, int, bool) { return &endAtOnce; });
        int slot = -1;
        ASSERT_EQ(f.manager->RunPrintApp(QStringLiteral("Corvel VANTA-71 Card Printer"), slot), 0);
        f.dialog->InitControls();
        f.dialog->show();
        ASSERT_EQ(f.dialog->grid()->rows(), 6);
        if (!c.visible)
            f.dialog->hide();
        f.window()->PushPrintData(2); // the five records once more
        PrintWindow *working = f.manager->printWindow(c.otherPrinterWorks ? 1 : 0);
        working->engine()->PrintQueueWork(6, 2);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.dialog->grid()->rows(), c.rows);
    }
}

// A worker that ended with its cards still READY: in the queue window each says it was not
// sent and how it is sent, by the print window's button as it reads in the operator's
// language; a printer whose worker is on its way shows READY.
TEST(PrintQueueDialog, CardsLeftReadySayTheyWereNotSentAndHow)
{
    for (const auto &[language, says] :
         {std::pair{0, u"Not sent to the printer: press Print in this printer's print window"},
          std::pair{9, u"プリンターに送られていません。このプリンターの印刷ウィンドウで [印刷] を押してください"}}) {
        SCOPED_TRACE(language);
        QueueFixture f(language);
        f.dialog->InitControls();
        f.dialog->show();
        EXPECT_EQ(f.dialog->grid()->textMatrix(1, 2), QStringLiteral("READY")) << "before any worker";
        PrintProcess::setProcedureChooser([](bool, int, bool) { return &endAtOnce; });
        QSignalSpy ended(f.window()->engine(), &PrintProcess::workerFinished);
        f.window()->engine()->PrintQueueWork(6, 2);
        ASSERT_TRUE(ended.count() > 0 || ended.wait(20000));
        QCoreApplication::processEvents();
        ASSERT_EQ(f.dialog->grid()->rows(), 6);
        for (int row = 1; row <= 5; ++row)
            EXPECT_EQ(f.dialog->grid()->textMatrix(row, 2), QString::fromUtf16(says));
        EXPECT_TRUE(f.prompt.keys().contains(QStringLiteral("PRINT_CARDS_LEFT_READY")));
    }
}

} // namespace
