// Print Cards on 61 records that each hold a camera's photo of its own (3000 x 4000, about
// 4.4 MB), in the assembled program as the operator does it: the records chosen in the
// record grid, Database → Print clicked, until the printer choice shows. Counted from the
// click until the choice is on the screen; the choice's Cancel then ends it. Twice: on a
// quiet program, and while another printer prints six more of the project's records
// (its second card held at the printer until the rounds are done).
//
// Against a reference of its own doing what the choice cannot go without, on one thread:
// the chosen records' printed marks read on a connection of its own, both printer
// libraries asked for their devices, and a dialog listing them shown. Also printed: the
// longest time the GUI thread's event loop went unserved from the click until the choice
// showed, i.e. whether the window answers meanwhile.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_printer_choice

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/BestTime.h"
#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/common/PhotoProject.h"
#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"
#include "database/ui/CVantaDBMainView.h"
#include "database/ui/CVantaDBView.h"
#include "foundation/controls/ui/SpreadList.h"
#include "printqueue/CPrintManager.h"
#include "printqueue/ui/CVantaPrintDlg.h"
#include "printer/SdkDeviceText.h"
#include "printer/SdkTables.h"
#include "printer/ui/CSelPrinterDlg.h"
#include "shell/ribbon/RibbonIds.h"
#include "shell/ui/ProgramPrintManager.h"
#include "shell/ui/ProgramRecordPane.h"
#include "tests/printer/PrinterHold.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

constexpr int kChosen = 61;
constexpr int kOthers = 6; // printed on another printer meanwhile
constexpr int kRecords = kChosen + kOthers;
const QString kOtherPrinter = QStringLiteral("Corvel VANTA-31 Card Printer");
constexpr int kRounds = 9;
constexpr int kPrintRecords = 2379; // Database → Print
constexpr int kNameColumn = 3;
constexpr double kRatioGoal = 1.5;
constexpr double kBlockGoalMs = 100;

// The camera's bytes in every record, each of its own.
bool givePhotos(const QString &databasePath, const PhotoProject::Made &made, const QByteArray &photo)
{
    sqlite3 *raw = nullptr;
    const bool filled = sqlite3_open(QFile::encodeName(databasePath).constData(), &raw) == SQLITE_OK
                        && PhotoProject::copyFirstRecord(raw, made, kRecords)
                        && PhotoProject::giveEveryRecordThePhoto(raw, made, photo);
    sqlite3_close(raw);
    return filled;
}

// The reference: the chosen records' marks read on a connection of its own, both device
// lists asked for, and a dialog listing the devices shown; seconds until it shows.
double plainChoice(const QString &databasePath, const QString &table)
{
    const double start = GuiBlockMeter::now();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql =
        QStringLiteral("SELECT INDEX_, PRTMARK FROM \"%1\" WHERE INDEX_ BETWEEN 1 AND %2").arg(table).arg(kChosen).toUtf8();
    sqlite3_stmt *statement = nullptr;
    int marked = 0;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW)
            marked += sqlite3_column_bytes(statement, 1) > 0 ? 1 : 0;
    sqlite3_finalize(statement);
    sqlite3_close(db);

    auto comm2 = std::make_unique<SdkDeviceList>();
    auto comm60 = std::make_unique<SdkDeviceList>();
    GetVantaComm2DeviceList(comm2.get());
    g_vantaComm60.call(g_vantaComm60.m_pfnGetDeviceList, comm60.get());
    // The controls the operator needs: the printers, the number of cards, Confirm and Cancel.
    QDialog dialog;
    auto *printers = new QComboBox(&dialog);
    for (const SdkDeviceList *list : {comm2.get(), comm60.get()})
        for (int i = 0; i < SdkDeviceText::usableCount(*list); ++i)
            printers->addItem(SdkDeviceText::deviceName(list->entries[i]));
    auto *count = new QLineEdit(QString::number(kChosen - marked), &dialog);
    count->setReadOnly(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Printer Device : "), printers);
    form->addRow(QStringLiteral("Number Of Cards : "), count);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("Confirm"), &dialog));
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel"), &dialog));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addLayout(buttons);
    ProgramBench::ShowSeen seen({QByteArrayLiteral("QDialog")});
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.exec();
    return seen.at("QDialog") - start;
}


// The moment the first mouse button release reaches a widget: the click itself, not the
// hand's look for the button before it.
class ReleaseSeen : public QObject
{
public:
    ReleaseSeen() { QApplication::instance()->installEventFilter(this); }
    ~ReleaseSeen() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_at == 0 && event->type() == QEvent::MouseButtonRelease && watched->isWidgetType())
            m_at = GuiBlockMeter::now();
        return false;
    }
    double at() const { return m_at; }

private:
    double m_at = 0;
};

struct Rounds
{
    std::vector<double> choices, references;
    double longestBlock = 0;
};

// Rounds of Print Cards on the first kChosen records until the printer choice shows,
// each followed by the reference; false when the choice did not show.
bool timeChoices(AssembledProgram &program, SpreadList &grid, const PhotoProject::Made &made, const char *when,
                 Rounds &rounds)
{
    for (int round = 0; round < kRounds; ++round) {
        Steps::chooseRows(grid, 2, kChosen + 1);
        if (grid.GetSelectedRows().size() != kChosen) {
            std::printf("%d rows were chosen, not %d\n", int(grid.GetSelectedRows().size()), kChosen);
            return false;
        }
        GuiBlockMeter meter;
        // The pane's own reads of the row chosen last are done before the click.
        meter.settle(500);
        int offered = 0;
        Hands::whenModal<CSelPrinterDlg>([&](CSelPrinterDlg &dialog) {
            offered = dialog.printerList()->count();
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        });
        ProgramBench::ShowSeen seen({QByteArrayLiteral("CSelPrinterDlg")});
        ReleaseSeen release;
        const bool done = Hands::click(program.ribbon(), kPrintRecords);
        const double clicked = release.at();
        const double shown = seen.at("CSelPrinterDlg");
        if (!done || clicked == 0 || shown == 0 || offered == 0) {
            std::printf("the printer choice was not shown with printers to choose\n");
            return false;
        }
        meter.settle(100);
        const double block = meter.longestBlockMs(clicked, shown);
        rounds.longestBlock = std::max(rounds.longestBlock, block);
        rounds.choices.push_back(shown - clicked);
        rounds.references.push_back(plainChoice(made.databasePath, made.table));
        std::printf("%s, round %d: printer choice shown after %.0f ms, reference %.0f ms, longest GUI-thread block "
                    "%.0f ms\n",
                    when, round + 1, rounds.choices.back() * 1e3, rounds.references.back() * 1e3, block);
        std::fflush(stdout);
    }
    return true;
}

void report(const Rounds &rounds, const char *when)
{
    GoalLine::report(GoalLine::format("Print Cards on %d records with camera photos until the printer choice shows, %s "
                                      "/ their marks read, both device lists asked for and a dialog listing them shown",
                                      kChosen, when),
                     medianOf(rounds.choices) / medianOf(rounds.references), kRatioGoal, 2,
                     GoalLine::format("[%.0f ms against the reference's %.0f ms]", medianOf(rounds.choices) * 1e3,
                                      medianOf(rounds.references) * 1e3));
    GoalLine::report(GoalLine::format("longest GUI-thread block from Print Cards until the printer choice shows, %s (ms)",
                                      when),
                     rounds.longestBlock, kBlockGoalMs, 0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    PrinterHold hold(2);
    Steps::StandingPrintClock clock;
    AssembledProgram program("PrintReads=2\n" + hold.keys(), clock);
    const QString photo = program.documents.file(QStringLiteral("camera.jpg"));
    const std::optional<PhotoProject::Made> made =
        PhotoProject::writeCameraPhoto(photo, 61) ? PhotoProject::make(program, QStringLiteral("Choice"), photo) : std::nullopt;
    QFile photoFile(photo);
    const QByteArray photoBytes = photoFile.open(QIODevice::ReadOnly) ? photoFile.readAll() : QByteArray();
    if (!made || photoBytes.isEmpty() || !givePhotos(made->databasePath, *made, photoBytes)) {
        std::printf("the project could not be made\n");
        return 1;
    }
    std::printf("card table: %d records, each with a camera's photo of its own of 3000 x 4000, %.2f MB; %.0f MB\n",
                kRecords, double(photoBytes.size()) / 1e6, double(QFileInfo(made->databasePath).size()) / 1e6);

    if (!program.start() || !Steps::openFile(program, made->projectFile)
        || !Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab) || !program.program().records().view()) {
        std::printf("the project could not be opened\n");
        return 1;
    }
    SpreadList &grid = program.program().records().view()->page().grid();
    Hands::waitFor([&] { return !grid.textMatrix(2, kNameColumn).isEmpty(); });

    Rounds quiet, printing;
    if (!timeChoices(program, grid, *made, "quiet", quiet))
        return 1;

    // Another printer prints the other records, its second card held at the printer.
    Steps::chooseRows(grid, kChosen + 2, kRecords + 1);
    CVantaPrintDlg *window = Steps::printChosenRecords(program, kOtherPrinter);
    CPrintManager *manager = program.program().printManager().manager();
    const bool started = window && Hands::waitFor([&] { return window->grid()->rows() == kOthers + 1; })
                          && (QTest::mouseClick(window->printButton(), Qt::LeftButton), true)
                          && Hands::waitFor([&] { return Steps::cardsSentToPrinter(program) == 2 && manager->hasCardInRun(); });
    if (!started) {
        std::printf("the other printer did not start printing\n");
        return 1;
    }
    if (!timeChoices(program, grid, *made, "while another printer prints", printing))
        return 1;
    hold.release();
    Hands::waitFor([&] { return !program.program().printManager().printWorkerRunning(); });
    program.prompt.setAnswer(PromptButton::Cancel);
    program.end();
    report(quiet, "quiet");
    report(printing, "while another printer prints");
    return GoalLine::exitCode();
}
