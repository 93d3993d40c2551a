// A 1,000-card print run through the print manager, the printer's print window and its
// worker on the simulated printer (a clock whose sleeps do not sleep; the fixed pauses
// the printer sequences ask for are summed apart), against rendering the same card sides
// and writing the same panel files alone. Both sides are warmed by a run of their own and
// then repeated; the medians are compared. Prints the ratio (goal: at most 1.2, so the
// program adds little to the drawing any print needs) and the overhead per card.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_printqueue_run

#include "printqueue/CPrintManager.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"

#include "foundation/ProjectPaths.h"
#include "foundation/PromptService.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "simulators/spooler/Spooler.h"
#include "printer/SdkTables.h"

#include "FakeProjectPaths.h"
#include "TestCardDesign.h"
#include "bench/common/BestTime.h"
#include "TestPaths.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>

#include <atomic>
#include <cstdio>

namespace {

// A private temporary folder, gone with the object.
class TempFolder
{
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

constexpr int kCards = 1000;
constexpr int kRuns = 5;
const QString kPrinter = QStringLiteral("Corvel VANTA-31 Card Printer");

// Sleeps only add to the clock; the pauses are counted for the report.
class BenchClock : public PrintClock
{
public:
    int64_t nowMs() override { return ++m_now; }
    void sleepMs(int milliseconds) override
    {
        m_now += milliseconds;
        m_slept += milliseconds;
    }
    int64_t slept() const { return m_slept; }

private:
    std::atomic<int64_t> m_now{0};
    std::atomic<int64_t> m_slept{0};
};

// Every question is answered OK and nothing is shown.
class QuietPrompt : public PromptService
{
public:
    PromptButton prompt(const PromptRequest &) override { return PromptButton::Ok; }
};

class Factory : public PrintWindowFactory
{
public:
    Factory(const QString &folder, PrintClock &clock) : m_folder(folder), m_clock(clock) {}
    std::unique_ptr<PrintWindow> create(const QString &printerName, PrintManagerPort *manager) override
    {
        return std::make_unique<CVantaPrintDlg>(printerName, m_folder, PrintProcess::Ports{manager}, m_clock);
    }

private:
    QString m_folder;
    PrintClock &m_clock;
};

// A program folder with the simulated libraries and one VANTA-31.
struct SimFolder
{
    SimFolder()
    {
        for (const QString &library : {SdkTables::vantaComm2FileName(), SdkTables::vantaComm60FileName()})
            QFile::copy(TestPaths::programDir() + QStringLiteral("/") + library, folder.file(library));
        QFile ini(folder.file(QStringLiteral("PrinterSim.ini")));
        if (ini.open(QIODevice::WriteOnly)) {
            ini.write("[Simulator]\nDevModeStore=" + QFile::encodeName(folder.file(QStringLiteral("store"))) +
                      "\n\n[A]\nPrinterName=Corvel VANTA-31 Card Printer\nModel=VANTA-31\nPrintReads=2\n");
        }
        ini.close();
        Spooler::instance().configure(
            {folder.file(QStringLiteral("PrinterSim.ini")), folder.file(QStringLiteral("store")), folder.path()});
    }
    ~SimFolder() { Spooler::instance().reset(); }
    TempFolder folder;
};

QString nameOf(int card)
{
    return QStringLiteral("Card holder %1").arg(card);
}

// The drawing any print needs: the design's fields set and each card's sides rendered
// and written as panel files by the simulated library, with no queue around it.
double renderAlone(const QString &design)
{
    SimFolder sim;
    BenchClock clock;
    PrintProcess engine(sim.folder.path(), PrintProcess::Ports{}, clock);
    if (!engine.SetDeviceType(kPrinter, 100) || !engine.SetDocInfo(design))
        return -1;
    const std::u16string field = u"NAME";
    return medianSeconds([&] {
        for (int card = 1; card <= kCards; ++card) {
            const std::u16string value = nameOf(card).toStdU16String();
            engine.comm2().callDevice(engine.comm2().m_pfnSetFieldValue, field.c_str(), value.c_str());
            engine.comm2().callDevice(engine.comm2().m_pfnDCLPrint, 0); // as the worker prints
        }
    }, kRuns);
}

// The whole run: the print manager sends the rows, Print queues them, the worker prints
// them and every result comes back as a mark and a log entry.
double runThroughManager(const QString &design, int64_t &pausesMs)
{
    SimFolder sim;
    TempFolder project;
    FakeProjectPaths paths(project.path());
    BenchClock clock;
    SQLiteWrapper database{SQLiteWrapper::Role::CardDatabase};
    if (!database.Open(project.file(QStringLiteral("card.db")), QStringLiteral("Card_tbl")))
        return -1;
    database.PrepareQuery(QStringLiteral("CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, NAME TEXT)"));
    database.PrepareQuery(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO Card_tbl SELECT i, '', 'Card holder ' || i FROM n")
                              .arg(kCards));
    Factory factory(sim.folder.path(), clock);
    double elapsed = -1;
    {
        CPrintManager manager(database);
        manager.setWindowFactory(&factory);
        bool completed = true;
        const auto runOnce = [&] {
            int slot = -1;
            if (manager.RunPrintApp(kPrinter, slot) != 0) {
                completed = false;
                return;
            }
            CPrintManager::RunData run;
            run.designPath = design;
            run.fields = ProtocolRecords::runFields({{QStringLiteral("NAME"), false}});
            for (int card = 1; card <= kCards; ++card)
                run.rows.append({card + 1, card, {nameOf(card)}});
            manager.sendRun(slot, run);
            auto *window = dynamic_cast<CVantaPrintDlg *>(manager.currentPrintWindow());
            if (!window) {
                completed = false;
                return;
            }
            QEventLoop loop;
            QObject::connect(window->engine(), &PrintProcess::workerFinished, &loop, &QEventLoop::quit);
            window->printButton()->click();
            loop.exec();
            QCoreApplication::sendPostedEvents(&manager);
        };
        // Every run starts with no card marked, so each one marks all of them again.
        const auto unmark = [&] { database.PrepareQuery(QStringLiteral("UPDATE Card_tbl SET PRTMARK = ''")); };
        elapsed = medianSeconds(runOnce, kRuns, 1, unmark);
        if (!completed)
            elapsed = -1;
    }
    int printed = 0;
    database.PrepareQueryGetInt(QStringLiteral("SELECT COUNT(*) FROM Card_tbl WHERE PRTMARK = '*'"), printed);
    database.Close();
    PrintProcess::resetForTests();
    if (printed != kCards) {
        std::printf("only %d of %d cards were marked printed\n", printed, kCards);
        return -1;
    }
    pausesMs = clock.slept() / (kRuns + 1);
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QuietPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    TempFolder designFolder;
    const QString design = designFolder.file(QStringLiteral("card.vdz"));
    if (!TestCardDesign::write(design)) {
        std::printf("the test design could not be written\n");
        return 1;
    }
    const double alone = renderAlone(design);
    int64_t pausesMs = 0;
    const double whole = runThroughManager(design, pausesMs);
    if (alone <= 0 || whole <= 0) {
        std::printf("the run did not complete (alone %.3f s, whole %.3f s)\n", alone, whole);
        return 1;
    }
    std::printf("%d-card run through the print manager / rendering and panel files alone = %.2f (goal: at most 1.2)\n",
                kCards, whole / alone);
    std::printf("overhead per card = %.2f ms (for information); fixed printer pauses not slept = %.1f s a run\n",
                (whole - alone) * 1000.0 / kCards, double(pausesMs) / 1000.0);
    return 0;
}
