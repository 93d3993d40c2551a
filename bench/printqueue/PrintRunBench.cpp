// A 10-card print run on each simulated printer family (VANTA-20, VANTA-31, VANTA-32,
// VANTA-71, VANTA-60), in spool mode and in direct mode, through the print manager, the
// printer's print window and its worker, on the program's real clock (every pause and
// poll of the printer sequences is waited out), against what any print needs: the
// same card sides rendered and written as panel files, plus the simulated printer's own
// time (1.5 s to print a card, as the shipped device file says, after 1.2 s to feed it
// where the print takes the card in itself or it waits behind another), counted from
// the printer's journal. Every bound field of the staff card goes with each card, as a
// print of the records sends them: the name, the photo (a picture file and its image
// settings), the title and the staff number.
//
// A direct run's reference adds the pauses the printer sequences are written with, none
// of which a faster program may leave out: 50 ms after each of the two SDK calls that
// set a field (one after reading a picture's unit for its settings), 100 ms before each
// pass of the worker, and the end of printing seen by a status read once a second on
// the VantaComm2 families (the card's printer time rounded up to a whole second). The
// direct VANTA-71 worker waits only for each card's print to start: its reference is the
// rendering, the written pauses and a status read of 50 ms a card, without the printer's
// own time, which it never waits for.
//
// The five printers print at once, each its own ten records; a run ends when its worker
// ends (every card reported). Direct mode is what a run with encoding gets; here it is
// set on the print window's engine before Print, with no encoding to do. The program's
// runs and the rendering alone take turns; medians of three rounds after a warm-up.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_printqueue_run [--print-ms=<ms>]
// (--print-ms sets another print time, to see which costs grow with it and which are
// fixed per card).

#include "bench/common/GoalLine.h"
#include "bench/printqueue/PrinterJournal.h"

#include "printqueue/CPrintManager.h"
#include "printqueue/ProtocolRecords.h"
#include "printqueue/PrintProcess.h"
#include "printqueue/ui/CVantaPrintDlg.h"

#include "foundation/ProjectPaths.h"
#include "foundation/PromptService.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "simulators/spooler/Spooler.h"
#include "printer/SdkTables.h"
#include "printer/VantaComm2Table.h"
#include "printer/VantaComm60Table.h"

#include "FakeProjectPaths.h"
#include "TestCardDesign.h"
#include "TestPaths.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kCards = 10;
constexpr int kRounds = 3;
int64_t g_printMs = 1500; // the shipped device file's print time, unless --print-ms says otherwise
constexpr int64_t kFeedMs = 1200; // the simulated printers feed each card before printing it

struct Family
{
    const char *printer;
    const char *lines; // the device file's lines beside the name
    int deviceType;
};

const Family kFamilies[] = {
    {"Corvel VANTA-20 Card Printer", "Model=VANTA-20\n", 2},
    {"Corvel VANTA-31 Card Printer", "Model=VANTA-31\n", 5},
    {"Corvel VANTA-32 Card Printer", "Model=VANTA-32\n", 10},
    {"Corvel VANTA-71 Card Printer", "Model=VANTA-71\n", 8},
    {"Corvel VANTA-60 Card Printer", "Model=VANTA-60\nModules=0x10,0x40,0x60\n", 6},
};
constexpr int kFamilyCount = int(std::size(kFamilies));
constexpr int kVanta71Type = 8;
// The direct VANTA-71 worker reads the status every 50 ms until a card's print starts.
constexpr double kVanta71StartPollSeconds = 0.050;

// A private temporary folder, gone with the object.
class TempFolder
{
public:
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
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
    explicit Factory(const QString &folder) : m_folder(folder) {}
    std::unique_ptr<PrintWindow> create(const QString &printerName, PrintManagerPort *manager) override
    {
        return std::make_unique<CVantaPrintDlg>(printerName, m_folder, PrintProcess::Ports{manager},
                                                PrintClock::real());
    }

private:
    QString m_folder;
};

// A program folder with the simulated libraries, the five printers and a journal.
struct SimFolder
{
    SimFolder()
    {
        for (const QString &library : {SdkTables::vantaComm2FileName(), SdkTables::vantaComm60FileName()})
            QFile::copy(TestPaths::programDir() + QStringLiteral("/") + library, folder.file(library));
        QByteArray text = "[Simulator]\nDevModeStore=" + QFile::encodeName(folder.file(QStringLiteral("store"))) +
                          "\nJournal=" + QFile::encodeName(journal()) + "\nPrintMs=" + QByteArray::number(g_printMs) +
                          "\n";
        for (int f = 0; f < kFamilyCount; ++f)
            text += "\n[P" + QByteArray::number(f) + "]\nPrinterName=" + kFamilies[f].printer + "\n" + kFamilies[f].lines;
        QFile ini(folder.file(QStringLiteral("PrinterSim.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(text);
        ini.close();
        Spooler::instance().configure(
            {folder.file(QStringLiteral("PrinterSim.ini")), folder.file(QStringLiteral("store")), folder.path()});
        // The program's own tables name each printer's model, as they do when it runs.
        g_vantaComm2.Load(folder.file(SdkTables::vantaComm2FileName()));
        g_vantaComm60.Load(folder.file(SdkTables::vantaComm60FileName()));
    }
    ~SimFolder()
    {
        g_vantaComm2.Unload();
        g_vantaComm60.Unload();
        Spooler::instance().reset();
    }
    QString journal() const { return folder.file(QStringLiteral("journal.log")); }
    TempFolder folder;
};

QString nameOf(int card)
{
    return QStringLiteral("Card holder %1").arg(card);
}

// The staff card's bound fields in the order a print sends them, the photo's image
// settings after them; a card's values in that order (the photo's settings empty).
const QList<ProtocolRecords::CardField> kCardFields = {{QStringLiteral("NAME"), false},
                                                       {QStringLiteral("PHOTO"), true},
                                                       {QStringLiteral("TITLE"), false},
                                                       {QStringLiteral("STAFFNO"), false}};

QStringList valuesOf(int card, const QString &picture)
{
    return {nameOf(card), picture, QStringLiteral("Records officer"), QStringLiteral("S%1").arg(card, 6, 10, QLatin1Char('0')),
            QString()};
}

// The pictures of one run, one file for each card (a print's pictures are its own).
QString pictureOf(const QString &folder, int card)
{
    const QString path = folder + QStringLiteral("/photo_%1.png").arg(card);
    if (!QFile::exists(path)) {
        QImage picture(300, 400, QImage::Format_RGB32);
        picture.fill(QColor(40 + card % 200, 90, 140));
        picture.save(path, "PNG");
    }
    return path;
}

// The direct run's written pauses for one card, in seconds: 50 ms after each SDK call
// that sets a field (two a field, one for a picture's settings) and 100 ms before the
// worker's pass.
double writtenPausesPerCard()
{
    int calls = 0;
    for (const ProtocolRecords::CardField &field : kCardFields)
        calls += field.isImage ? 3 : 2;
    return calls * 0.050 + 0.100;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The drawing any print needs: each family's design fields set and its cards' sides
// rendered and written as panel files by the simulated library, with no queue around it.
std::vector<double> renderAlone(const QString &design, const QString &pictures)
{
    SimFolder sim;
    std::vector<double> seconds;
    std::vector<std::u16string> fields;
    for (const ProtocolRecords::CardField &field : kCardFields)
        fields.push_back(field.name.toStdU16String());
    for (int f = 0; f < kFamilyCount; ++f) {
        PrintProcess engine(sim.folder.path(), PrintProcess::Ports{}, PrintClock::real());
        if (!engine.SetDeviceType(QString::fromUtf8(kFamilies[f].printer), 100 + f) || !engine.SetDocInfo(design)) {
            std::printf("%s did not open the design\n", kFamilies[f].printer);
            return {};
        }
        QElapsedTimer clock;
        clock.start();
        for (int card = f * kCards + 1; card <= (f + 1) * kCards; ++card) {
            const QStringList values = valuesOf(card, pictureOf(pictures, card));
            const bool comm60 = engine.device().family() == PrinterFamily::Vanta60;
            for (size_t i = 0; i < fields.size(); ++i) {
                const std::u16string value = values[qsizetype(i)].toStdU16String();
                if (comm60)
                    engine.comm60().callDevice(engine.comm60().m_pfnSetFieldValue, fields[i].c_str(), value.c_str());
                else
                    engine.comm2().callDevice(engine.comm2().m_pfnSetFieldValue, fields[i].c_str(), value.c_str());
            }
            if (comm60) {
                int32_t job = 0;
                engine.comm60().callDevice(engine.comm60().m_pfnDCLPrint2, -1, &job);
            } else {
                engine.comm2().callDevice(engine.comm2().m_pfnDCLPrint, 0);
            }
        }
        seconds.push_back(clock.nsecsElapsed() / 1e9);
    }
    return seconds;
}

// One run of every family at once through the print manager: the wall time of each
// family's run (Print clicked until its worker ended) and the printer's own time.
struct RunTimes
{
    std::vector<double> wall, printer, pollWait;
    bool complete = false;
};

RunTimes runThroughManager(const QString &design, bool spool)
{
    SimFolder sim;
    TempFolder project;
    FakeProjectPaths paths(project.path());
    RunTimes times;
    SQLiteWrapper database{SQLiteWrapper::Role::CardDatabase};
    if (!database.Open(project.file(QStringLiteral("card.db")), QStringLiteral("Card_tbl")))
        return times;
    const int records = kCards * kFamilyCount;
    database.PrepareQuery(QStringLiteral("CREATE TABLE Card_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, NAME TEXT)"));
    database.PrepareQuery(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "INSERT INTO Card_tbl SELECT i, '', 'Card holder ' || i FROM n")
                              .arg(records));
    // A print's pictures are copies of its own, removed when their card is done.
    const QString pictures = project.file(QStringLiteral("ImageTmp"));
    QDir().mkpath(pictures);
    Factory factory(sim.folder.path());
    {
        CPrintManager manager(database);
        manager.setWindowFactory(&factory);
        std::vector<CVantaPrintDlg *> windows;
        for (int f = 0; f < kFamilyCount; ++f) {
            int slot = -1;
            if (manager.RunPrintApp(QString::fromUtf8(kFamilies[f].printer), slot) != 0) {
                std::printf("no print window for %s\n", kFamilies[f].printer);
                return times;
            }
            CPrintManager::RunData run;
            run.designPath = design;
            run.fields = ProtocolRecords::runFields(kCardFields);
            for (int card = f * kCards + 1; card <= (f + 1) * kCards; ++card)
                run.rows.append({card + 1, card, valuesOf(card, pictureOf(pictures, card))});
            manager.sendRun(slot, run);
            auto *window = dynamic_cast<CVantaPrintDlg *>(manager.currentPrintWindow());
            if (!window)
                return times;
            if (window->engine()->device().family() != PrinterStatusRules::familyOf(kFamilies[f].deviceType)) {
                std::printf("%s was not taken for its model\n", kFamilies[f].printer);
                return times;
            }
            window->engine()->setSpool(spool);
            windows.push_back(window);
        }
        std::vector<std::atomic<qint64>> ended(kFamilyCount);
        std::vector<qint64> started(kFamilyCount);
        QEventLoop loop;
        std::atomic<int> running{kFamilyCount};
        for (int f = 0; f < kFamilyCount; ++f) {
            QObject::connect(windows[f]->engine(), &PrintProcess::workerFinished, &loop, [&, f] {
                ended[f] = QDateTime::currentMSecsSinceEpoch();
                if (--running == 0)
                    loop.quit();
            });
        }
        for (int f = 0; f < kFamilyCount; ++f) {
            started[f] = QDateTime::currentMSecsSinceEpoch();
            windows[f]->printButton()->click();
        }
        loop.exec();
        QCoreApplication::sendPostedEvents(&manager);
        for (int f = 0; f < kFamilyCount; ++f)
            times.wall.push_back(double(ended[f] - started[f]) / 1000.0);
    }
    int printed = 0;
    database.PrepareQueryGetInt(QStringLiteral("SELECT COUNT(*) FROM Card_tbl WHERE PRTMARK = '*'"), printed);
    database.Close();
    const PrinterTimes printer = printerSeconds(sim.journal(), spool, g_printMs, kFeedMs);
    for (int f = 0; f < kFamilyCount; ++f) {
        const QString name = QString::fromUtf8(kFamilies[f].printer);
        const auto it = printer.seconds.find(name);
        times.printer.push_back(it == printer.seconds.end() ? 0.0 : it->second);
        const auto poll = printer.pollWait.find(name);
        times.pollWait.push_back(poll == printer.pollWait.end() ? 0.0 : poll->second);
    }
    PrintProcess::resetForTests();
    times.complete = printed == records;
    if (!times.complete)
        std::printf("only %d of %d cards were marked printed\n", printed, records);
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    for (const QString &argument : app.arguments().mid(1)) {
        bool ok = false;
        if (argument.startsWith(u"--print-ms="))
            g_printMs = argument.mid(11).toLongLong(&ok);
        if (!ok || g_printMs < 100) {
            std::printf("usage: bench_printqueue_run [--print-ms=<at least 100>]\n");
            return 2;
        }
    }
    QuietPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    TempFolder designFolder;
    const QString design = designFolder.file(QStringLiteral("card.vdz"));
    DesignState staffCard;
    TestCardDesign::buildStaffCard(staffCard);
    const QString pictures = designFolder.file(QStringLiteral("pictures"));
    QDir().mkpath(pictures);
    if (!TestCardDesign::writeState(design, staffCard)) {
        std::printf("the test design could not be written\n");
        return 1;
    }
    // [mode][family] per round.
    std::vector<double> wall[2][kFamilyCount], printer[2][kFamilyCount], pollWait[2][kFamilyCount],
        rendering[kFamilyCount];
    for (int round = 0; round <= kRounds; ++round) {
        for (const bool spool : {true, false}) {
            const RunTimes times = runThroughManager(design, spool);
            const std::vector<double> alone = renderAlone(design, pictures);
            if (!times.complete || alone.size() != size_t(kFamilyCount)) {
                std::printf("a run did not complete\n");
                return 1;
            }
            if (round == 0)
                continue; // warm-up
            for (int f = 0; f < kFamilyCount; ++f) {
                wall[spool][f].push_back(times.wall[f]);
                printer[spool][f].push_back(times.printer[f]);
                pollWait[spool][f].push_back(times.pollWait[f]);
                rendering[f].push_back(alone[f]);
            }
        }
    }
    for (const bool spool : {true, false}) {
        for (int f = 0; f < kFamilyCount; ++f) {
            const double ours = median(wall[spool][f]);
            const double draw = median(rendering[f]);
            const double own = median(printer[spool][f]);
            if (spool) {
                GoalLine::report(GoalLine::format("%s, %d cards spooled, real clock / rendering and panel files plus "
                                                  "the printer's print time",
                                                  kFamilies[f].printer + 7, kCards),
                                 ours / (draw + own), 1.2, 2,
                                 GoalLine::format("[%.2f s against the reference's %.2f s: rendering %.2f s, printer "
                                                  "%.2f s at %.1f s a card]",
                                                  ours, draw + own, draw, own, double(g_printMs) / 1000.0));
                continue;
            }
            if (kFamilies[f].deviceType == kVanta71Type) {
                // The direct VANTA-71 worker waits for each card's print to start, seen by a
                // status read every 50 ms, never for its end: the printer's own time is no
                // part of what it waits for.
                const double pauses = kCards * (writtenPausesPerCard() + kVanta71StartPollSeconds);
                const double reference = draw + pauses;
                GoalLine::report(GoalLine::format("%s, %d cards direct, real clock / rendering and panel files plus the "
                                                  "written pauses plus a status read a card to see its print start",
                                                  kFamilies[f].printer + 7, kCards),
                                 ours / reference, 1.2, 2,
                                 GoalLine::format("[%.2f s against the reference's %.2f s: rendering %.2f s, pauses and "
                                                  "start reads %.2f s; the printer's own %.2f s not waited for]",
                                                  ours, reference, draw, pauses, own));
                continue;
            }
            const double pauses = kCards * writtenPausesPerCard() + median(pollWait[spool][f]);
            const double reference = draw + own + pauses;
            GoalLine::report(GoalLine::format("%s, %d cards direct, real clock / rendering and panel files plus the "
                                              "printer's print time plus the written pauses",
                                              kFamilies[f].printer + 7, kCards),
                             ours / reference, 1.2, 2,
                             GoalLine::format("[%.2f s against the reference's %.2f s: rendering %.2f s, printer %.2f s "
                                              "at %.1f s a card, pauses %.2f s]",
                                              ours, reference, draw, own, double(g_printMs) / 1000.0, pauses));
        }
    }
    return GoalLine::exitCode();
}
