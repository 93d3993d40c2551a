// A print run through the print manager and the print windows it makes: the window and
// engine of a printer found or made, the run's rows sent, Print pressed, and every
// result back on its own record; two printers at once; a design that no longer opens.

#include "DatedLogs.h"
#include "CardTable.h"
#include "DialogFactory.h"
#include "WorkerFixture.h"

#include "printqueue/CPrintManager.h"
#include "printqueue/PrintMessages.h"
#include "printqueue/VantaPrintJob.h"
#include "printqueue/ui/CVantaPrintDlg.h"

#include "foundation/controls/ui/SpreadList.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/texts/TextLookup.h"

#include "encoding/CPluginManager.h"

#include "FakeProjectPaths.h"
#include "LfReaderSettings.h"
#include "PluginManagerFakes.h"
#include "TestPaths.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <semaphore>
#include <thread>

namespace {

const QString kVanta31 = QStringLiteral("Corvel VANTA-31 Card Printer");
const QString kVanta71 = QStringLiteral("Corvel VANTA-71 Card Printer");

struct RunFixture
{
    // extraColumns: further text columns of the card table (see CardTable).
    explicit RunFixture(const QByteArray &extraColumns = {})
        : folder("[A]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nPrintReads=2\n"
                 "[B]\nPrinterName=Corvel VANTA-71 Card Printer\nModel=VANTA-71\nPrintReads=2\n"),
          scope(&prompt), paths(project.path()), cards(project.file(QStringLiteral("card.db")), 4, extraColumns),
          factory(folder.path(), clock)
    {
        design = folder.file(QStringLiteral("card.vdz"));
        EXPECT_TRUE(TestCardDesign::write(design));
        EXPECT_TRUE(database.Open(project.file(QStringLiteral("card.db")), QStringLiteral("Card_tbl")));
        manager = std::make_unique<CPrintManager>(database);
        manager->setWindowFactory(&factory);
    }
    ~RunFixture()
    {
        manager.reset();
        database.Close();
        PrintProcess::resetForTests();
    }
    // A run of the records (grid row, INDEX_, name).
    CPrintManager::RunData run(const QList<std::tuple<int32_t, int64_t, QString>> &rows) const
    {
        CPrintManager::RunData data;
        data.designPath = design;
        data.fields = ProtocolRecords::runFields({{QStringLiteral("NAME"), false}});
        for (const auto &[row, index, name] : rows)
            data.rows.append({row, index, {name}});
        return data;
    }
    // Presses Print in the printer's window and waits for its worker.
    void print(const QString &printer)
    {
        auto *window = dynamic_cast<CVantaPrintDlg *>(manager->printWindow(manager->FindPrintWindow(printer)));
        ASSERT_NE(window, nullptr);
        QSignalSpy ended(window->engine(), &PrintProcess::workerFinished);
        QTest::mouseClick(window->printButton(), Qt::LeftButton);
        ASSERT_TRUE(ended.wait(20000));
        QCoreApplication::sendPostedEvents(manager.get());
        manager->recorder().waitUntilWritten();
    }
    // The run of the rows sent to the printer's window and printed; its window.
    CVantaPrintDlg *printRun(const QString &printer, const QList<std::tuple<int32_t, int64_t, QString>> &rows)
    {
        int slot = -1;
        if (manager->RunPrintApp(printer, slot) != 0 || !manager->sendRun(slot, run(rows))) {
            ADD_FAILURE() << "the run was not sent";
            return nullptr;
        }
        print(printer);
        auto *window = dynamic_cast<CVantaPrintDlg *>(manager->printWindow(manager->FindPrintWindow(printer)));
        EXPECT_NE(window, nullptr);
        return window;
    }
    QStringList marks()
    {
        QStringList values;
        database.ExcuseQuery(QStringLiteral("SELECT PRTMARK FROM Card_tbl ORDER BY INDEX_"),
                             [&](const QStringList &, const QStringList &row) { values.append(row.value(0)); });
        return values;
    }
    QString printLog() const
    {
        return printLogText(project.path());
    }

    SimProgramFolder folder;
    RecordingPrompt prompt;
    Prompts::ScopedService scope;
    TempFolder project;
    FakeProjectPaths paths;
    CardTable cards;
    ThreadStepClock clock;
    DialogFactory factory;
    SQLiteWrapper database{SQLiteWrapper::Role::CardDatabase};
    std::unique_ptr<CPrintManager> manager;
    QString design;
};

TEST(PrintRun, ARunMarksAndLogsEveryRecord)
{
    RunFixture f;
    int slot = -2;
    ASSERT_EQ(f.manager->RunPrintApp(kVanta31, slot), 0);
    EXPECT_EQ(slot, 0);
    ASSERT_NE(f.manager->currentPrintWindow(), nullptr);
    EXPECT_EQ(f.manager->currentPrintWindow()->engine()->pid(), 100);
    // Grid rows 3, 1, 2 of a sorted record grid.
    CPrintManager::RunData data = f.run({{3, 1001, QStringLiteral("Ada")},
                                         {1, 1002, QStringLiteral("Bob")},
                                         {2, 1003, QStringLiteral("Cy")}});
    data.drawText = true;
    ASSERT_TRUE(f.manager->sendRun(slot, data));
    EXPECT_TRUE(f.manager->currentPrintWindow()->engine()->drawTextOption()) << "the run's design options reach the engine";
    EXPECT_FALSE(f.manager->currentPrintWindow()->engine()->flipOption());
    auto *window = dynamic_cast<CVantaPrintDlg *>(f.manager->currentPrintWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->grid()->rows(), 4);
    f.print(kVanta31);
    EXPECT_EQ(f.marks(), QStringList({QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QString()}));
    const QString log = f.printLog();
    EXPECT_EQ(log.count(QStringLiteral("RESULT >> SUCCECSS")), 3) << qPrintable(log);
    for (const char *name : {"Ada", "Bob", "Cy"})
        EXPECT_TRUE(log.contains(QStringLiteral("[Value] ") + QLatin1String(name)));
    EXPECT_TRUE(f.manager->printStates().empty());

    // A printed mark cleared by hand settles the job of its record; the close check
    // sees a printing job.
    EXPECT_FALSE(f.manager->hasPrintingJob());
    EXPECT_TRUE(f.manager->settleJobOfRecord(window->engine()->jobs()[1]->recordIndex(), int32_t(PrintJobStatus::NONE)));
    EXPECT_EQ(window->engine()->jobs()[1]->status(), int32_t(PrintJobStatus::NONE));
    EXPECT_FALSE(f.manager->settleJobOfRecord(999, int32_t(PrintJobStatus::SUCCESS)));
    window->engine()->jobs()[0]->SetStatus(int32_t(PrintJobStatus::PRINTING));
    EXPECT_TRUE(f.manager->hasPrintingJob());
    // A card the printer has goes on with its run: neither a mark nor a clear by hand
    // settles it.
    for (const PrintJobStatus status : {PrintJobStatus::SUCCESS, PrintJobStatus::NONE}) {
        EXPECT_TRUE(f.manager->settleJobOfRecord(window->engine()->jobs()[0]->recordIndex(), int32_t(status)));
        EXPECT_EQ(window->engine()->jobs()[0]->status(), int32_t(PrintJobStatus::PRINTING)) << int(status);
    }
    window->engine()->jobs()[0]->SetStatus(int32_t(PrintJobStatus::SUCCESS));

    // The next request for the printer finds its window and slot again.
    ASSERT_EQ(f.manager->RunPrintApp(kVanta31, slot), 0);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(f.factory.made, 1);
    EXPECT_EQ(window->grid()->rows(), 1) << "a new run starts with an empty grid";
}

// The open project closes: a result already in is marked and logged in it first; a
// result of one of its cards that comes after is dropped, never written into the next
// project's record of the same INDEX_; the rows it sent to the print window go. A card
// counts as in the run while it is at the printer, or queued while the worker runs.
TEST(PrintRun, AClosingProjectKeepsItsResultsToItself)
{
    RunFixture f;
    CVantaPrintDlg *window = f.printRun(kVanta31, {{1, 1001, QStringLiteral("Ada")}, {2, 1002, QStringLiteral("Bob")}});
    ASSERT_NE(window, nullptr);
    PrintProcess &engine = *window->engine();
    ASSERT_EQ(engine.jobs().size(), 2u);
    EXPECT_FALSE(f.manager->hasCardInRun());
    engine.jobs()[0]->SetStatus(int32_t(PrintJobStatus::READY));
    EXPECT_FALSE(f.manager->hasCardInRun()) << "a card left queued by a run that ended holds nothing";
    for (const PrintJobStatus status : {PrintJobStatus::SPOOL, PrintJobStatus::PRINTING}) {
        engine.jobs()[0]->SetStatus(int32_t(status));
        EXPECT_TRUE(f.manager->hasCardInRun()) << int(status);
    }
    engine.jobs()[0]->SetStatus(int32_t(PrintJobStatus::SUCCESS));
    EXPECT_EQ(engine.jobs()[0]->project(), f.manager->currentProject()) << "a queued card is bound to its project";

    const auto card = [&](int64_t index, const QString &name) {
        auto job = std::make_shared<VantaPrintJob>(kVanta31, index, 7);
        job->addFieldItem(std::make_unique<JobFieldItem>(QStringLiteral("NAME"), name, 7));
        job->setRow(int32_t(index - 1000));
        return job;
    };
    // Cy's result is in, not handled yet, when the project closes.
    f.manager->printResult({3, PrintMessage::RESULT_PRINTSUCCESS, engine.pid()}, card(1003, QStringLiteral("Cy")));
    const uint64_t closing = f.manager->currentProject();
    f.manager->projectClosing(QStringLiteral("Staff"));
    EXPECT_EQ(f.manager->pendingResults(), 0);
    EXPECT_EQ(f.marks(), QStringList({QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QString()}));
    EXPECT_EQ(f.printLog().count(QStringLiteral("[Value] Cy")), 1);
    EXPECT_EQ(window->grid()->rows(), 1) << "the closed project's rows are still printable";
    EXPECT_NE(f.manager->currentProject(), closing);

    // Dee's card was queued before the close; its results come after: written into no
    // project. Its start and a failure are only logged; once printed, the operator is
    // told whose card it is and in which project to mark it.
    const PrintJobRef dee = card(1004, QStringLiteral("Dee"));
    dee->addFieldItem(std::make_unique<JobFieldItem>(QStringLiteral("PHOTO"), f.project.file(QStringLiteral("ImageTmp/PRT_img_temp_1.png")), 7));
    dee->addFieldItem(std::make_unique<JobFieldItem>(QStringLiteral("PHOTO_CONFIG"), QStringLiteral("0,0,100"), 7));
    dee->setProject(closing);
    const struct
    {
        int32_t status;
        QList<PromptRequest> told;
    } results[] = {
        {PrintMessage::RESULT_PRINTING, {}},
        {PrintMessage::RESULT_ERROR, {}},
        {PrintMessage::RESULT_PRINTSUCCESS,
         {{PromptKind::Error, QStringLiteral("PRINTED_AFTER_PROJECT_CLOSED"),
           {QStringLiteral("1004"), QStringLiteral("Dee"), QStringLiteral("Staff")}}}},
    };
    for (const auto &result : results) {
        SCOPED_TRACE(result.status);
        f.prompt.clear();
        f.manager->printResult({4, result.status, engine.pid()}, dee);
        QCoreApplication::sendPostedEvents(f.manager.get());
        EXPECT_EQ(f.manager->pendingResults(), 0);
        EXPECT_EQ(f.prompt.requests(), result.told);
        EXPECT_EQ(f.marks().value(3), QString());
        EXPECT_EQ(f.printLog().count(QStringLiteral("[Value] Dee")), 0);
    }
}

// A discard: the card a stopped run left queued (as Retry on an error box that came after
// the worker ended leaves it) and the rows sent to the window but not printed go. The
// next run prints only its own cards; Bob's card is not printed a second time.
TEST(PrintRun, ADiscardTakesTheCardsLeftInThePrintWindows)
{
    RunFixture f;
    CVantaPrintDlg *window = f.printRun(kVanta31, {{1, 1001, QStringLiteral("Ada")}, {2, 1002, QStringLiteral("Bob")}});
    ASSERT_NE(window, nullptr);
    PrintProcess &engine = *window->engine();
    ASSERT_EQ(engine.jobs().size(), 2u);
    engine.jobs()[1]->SetStatus(int32_t(PrintJobStatus::READY));
    int slot = -1;
    ASSERT_EQ(f.manager->RunPrintApp(kVanta31, slot), 0);
    ASSERT_TRUE(f.manager->sendRun(slot, f.run({{3, 1003, QStringLiteral("Cy")}})));
    // Bob's card waiting in the queue is listed before Cy's: Print would send both.
    ASSERT_EQ(window->grid()->rows(), 3);
    EXPECT_EQ(window->grid()->textMatrix(1, CVantaPrintDlg::FirstFieldColumn), QStringLiteral("Bob"));
    EXPECT_EQ(window->grid()->textMatrix(2, CVantaPrintDlg::FirstFieldColumn), QStringLiteral("Cy"));

    // Bob's queued card and Cy's listed one are named, each with its record's key.
    const QList<std::pair<qint64, QString>> dropped = f.manager->dropLeftCards();
    EXPECT_EQ(dropped, (QList<std::pair<qint64, QString>>{{1002, QStringLiteral("Bob")}, {1003, QStringLiteral("Cy")}}));
    EXPECT_EQ(window->grid()->rows(), 1) << "Cy's row is still printable";
    EXPECT_EQ(engine.GetReadyJob(), nullptr) << "Bob's card is still queued";

    ASSERT_NE(f.printRun(kVanta31, {{4, 1004, QStringLiteral("Dee")}}), nullptr);
    const QString log = f.printLog();
    EXPECT_EQ(log.count(QStringLiteral("[Value] Bob")), 1) << qPrintable(log);
    EXPECT_EQ(log.count(QStringLiteral("[Value] Cy")), 0) << qPrintable(log);
    EXPECT_EQ(log.count(QStringLiteral("[Value] Dee")), 1) << qPrintable(log);
    EXPECT_EQ(f.folder.journal().count(QStringLiteral("| VantaDCL_Print |")), 3);
}

TEST(PrintRun, TwoPrintersKeepTheirResultsApart)
{
    RunFixture f;
    int slotA = -1;
    int slotB = -1;
    ASSERT_EQ(f.manager->RunPrintApp(kVanta31, slotA), 0);
    ASSERT_TRUE(f.manager->sendRun(slotA, f.run({{1, 1001, QStringLiteral("Ada")}, {2, 1002, QStringLiteral("Bob")}})));
    ASSERT_EQ(f.manager->RunPrintApp(kVanta71, slotB), 0);
    ASSERT_TRUE(f.manager->sendRun(slotB, f.run({{1, 1003, QStringLiteral("Cy")}})));
    EXPECT_EQ(slotB, 1);
    f.print(kVanta31);
    f.print(kVanta71);
    EXPECT_EQ(f.marks(), QStringList({QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QString()}));
    const QString log = f.printLog();
    EXPECT_EQ(log.count(QStringLiteral("PRINTER >> ") + kVanta31), 2) << qPrintable(log);
    EXPECT_EQ(log.count(QStringLiteral("PRINTER >> ") + kVanta71), 1);
    const int cy = int(log.indexOf(QStringLiteral("[Value] Cy")));
    EXPECT_EQ(log.lastIndexOf(QStringLiteral("PRINTER >> "), cy), log.lastIndexOf(QStringLiteral("PRINTER >> ") + kVanta71, cy))
        << "Cy's entry names the printer that printed it";
}

TEST(PrintRun, ADesignThatNoLongerOpensIsTold)
{
    RunFixture f;
    int slot = -1;
    ASSERT_EQ(f.manager->RunPrintApp(kVanta31, slot), 0);
    ASSERT_TRUE(f.manager->sendRun(slot, f.run({{1, 1001, QStringLiteral("Ada")}})));
    ASSERT_TRUE(QFile::remove(f.design));
    f.prompt.clear();
    EXPECT_EQ(f.manager->RunPrintApp(kVanta31, slot), -1);
    EXPECT_TRUE(f.prompt.keys().contains(QStringLiteral("M0082"))) << qPrintable(f.prompt.keys().join(u' '));
}

// A printer whose window is set up while another prints: its check's box stays up until
// the operator answers, and the printing printer's worker hands in its cards' results
// meanwhile (the manager's lock is not held across the set-up).
TEST(PrintRun, AResultIsHandedInWhileAnotherPrintersBoxIsUp)
{
    class ProbingPrompt : public RecordingPrompt
    {
    public:
        explicit ProbingPrompt(CPrintManager &manager) : m_manager(manager) {}
        PromptButton prompt(const PromptRequest &request) override
        {
            if (request.messageKey == QStringLiteral("M0073")) {
                worker = std::thread([this] {
                    m_manager.printResult({0, PrintMessage::RESULT_PRINTSUCCESS, 100}, nullptr);
                    handedIn.release();
                });
                // The hang guard: a worker that waits for the box goes on once it is closed.
                resultsWhileUp.append(handedIn.try_acquire_for(std::chrono::seconds(20)));
            }
            return RecordingPrompt::prompt(request);
        }
        QList<bool> resultsWhileUp;
        std::binary_semaphore handedIn{0};
        std::thread worker;

    private:
        CPrintManager &m_manager;
    };
    RunFixture f;
    ProbingPrompt prompt(*f.manager);
    Prompts::ScopedService scope(&prompt);
    int slot = -1;
    EXPECT_NE(f.manager->RunPrintApp(QStringLiteral("Corvel VANTA-31 Gone"), slot), 0);
    if (prompt.worker.joinable())
        prompt.worker.join();
    EXPECT_EQ(prompt.keys(), QStringList{QStringLiteral("M0073")});
    EXPECT_EQ(prompt.resultsWhileUp, QList<bool>{true}) << "the worker waited for the box";
    EXPECT_EQ(f.manager->pendingResults(), 1);
    QCoreApplication::sendPostedEvents(f.manager.get());
    EXPECT_EQ(f.manager->pendingResults(), 0) << "a result without its card is dropped";
}

TEST(PrintRun, WindowsAreRelabelledAndRemovedTogether)
{
    RunFixture f;
    int slot = -1;
    ASSERT_EQ(f.manager->RunPrintApp(kVanta31, slot), 0);
    ASSERT_EQ(f.manager->RunPrintApp(kVanta71, slot), 0);
    EXPECT_EQ(f.manager->UpdateLanguage(9), 1);
    EXPECT_EQ(f.manager->printWindow(1)->languageIndex(), 9);
    EXPECT_EQ(f.manager->RemoveAllPrintDlg(), 1);
    EXPECT_EQ(f.manager->printWindowCount(), 0);
    EXPECT_TRUE(f.manager->slot(0).printerName.isEmpty()) << "each window freed its slot";
    EXPECT_TRUE(f.manager->slot(1).printerName.isEmpty());
}

// The LF plug-in of the program folder as the run's contactless encoder: the card's
// number goes to the (simulated) reader, the tag's UID comes back into the record, and
// the card is printed and marked.
TEST(PrintRun, TheLfPluginEncodesEachCardOfARun)
{
    LfReaderSettings reader("Reader=LF Reader USB 0001\nTagType=3\nUid=E05A1C3B7F\n");
    ScopedPluginManager plugins;
    plugins->setProgramFolder(TestPaths::programDir());
    plugins->RefreshPluginMenus();
    // The project encodes by a contactless plug-in: each card is done before the next.
    FakeProject project({});
    project.m_switches.rfPlugin = 1;
    plugins->setProject(&project);
    RunFixture f("BIT,FACILITY,CARD,UID");
    ASSERT_TRUE(f.database.GetTableInfo()); // the columns a plug-in's value may go to

    EncInfo profile;
    profile.kind = EncInfo::KindContactless;
    profile.isUser = 1;
    profile.encoderName = QStringLiteral("TRV Encoding Sample");
    profile.inputCount = 3;
    const char *inputs[] = {"BIT", "FACILITY", "CARD"};
    for (int i = 0; i < 3; ++i) {
        profile.inputs[size_t(i)].name = QString::fromLatin1(inputs[i]);
        profile.inputUse[size_t(i)] = 1;
    }
    profile.outputCount = 1;
    profile.outputs[0].name = QStringLiteral("UID");
    profile.outputUse[0] = 1;

    CPrintManager::RunData run;
    run.contactless = profile;
    run.designPath = f.design;
    run.fields = ProtocolRecords::runFields({{QStringLiteral("NAME"), false},
                                             {QStringLiteral("BIT"), false},
                                             {QStringLiteral("FACILITY"), false},
                                             {QStringLiteral("CARD"), false},
                                             {QStringLiteral("UID"), false}});
    run.rows = {{3, 1002, {QStringLiteral("Bob"), QStringLiteral("3"), QStringLiteral("200"), QStringLiteral("123456"), {}}},
                {2, 1001, {QStringLiteral("Ada"), QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("42"), {}}}};
    int slot = -1;
    ASSERT_EQ(f.manager->RunPrintApp(kVanta31, slot), 0);
    ASSERT_TRUE(f.manager->sendRun(slot, run));
    f.print(kVanta31);

    EXPECT_EQ(reader.journal(), QStringLiteral("FSK37 type=3 facility=200 card=123456\n"
                                               "FSK34 type=3 facility=7 card=42\n"));
    EXPECT_EQ(f.marks(), QStringList({QStringLiteral("*"), QStringLiteral("*"), QString(), QString()}))
        << qPrintable(f.prompt.keys().join(u' '));
    EXPECT_EQ(f.cards.column("SELECT UID FROM Card_tbl ORDER BY INDEX_"),
              QStringList({QStringLiteral("E05A1C3B7F"), QStringLiteral("E05A1C3B7F"), QString(), QString()}));
}

} // namespace
