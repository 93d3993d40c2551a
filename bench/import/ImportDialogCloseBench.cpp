// A text source of 500 MB of ten-field rows picked through File → Database → TXT, CSV in
// the assembled program: the launcher reads it behind the Loading window, the import
// dialog shows its lines, and the operator closes the dialog with Cancel. Measured: the
// GUI thread's longest block from the button's click until the dialog shows, and from
// Cancel until a second after the dialog has gone (the source's buffers are given back
// then). A warm-up, then three rounds; the longest blocks of all rounds are printed.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_import_dialog_close

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"

#include "import/ui/CImportTextDlg.h"

#include <QApplication>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kSourceBytes = qint64(500) * 1000 * 1000;
constexpr int kRuns = 3;
constexpr int kTextButton = 1617;
constexpr int kWatchAfterMs = 1000;

bool writeSource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("NAME,TITLE,OFFICE,DEPARTMENT,ROLE,SINCE,PHONE,MAIL,STATE,NOTE\n") <= 0)
        return false;
    QByteArray rows;
    for (qint64 r = 0; file.size() < kSourceBytes; ++r) {
        rows += QByteArray::number(r).rightJustified(7, '0') + " Kim Min-jun,Clerk,Seoul Office,Department of Records,"
                + "Staff,2024-03-01,+82-2-555-0100,staff" + QByteArray::number(r) + "@example.com,ACTIVE,Card holder\n";
        if (rows.size() > (1 << 20)) {
            if (file.write(rows) != rows.size())
                return false;
            rows.clear();
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AssembledProgram program;
    const QString source = program.documents.file(QStringLiteral("staff.csv"));
    if (!writeSource(source) || !program.start()
        || !Steps::projectWithRecords(program, QStringLiteral("Staff"), "NAME,TITLE\nKim,Clerk\n")) {
        std::printf("the project or the source could not be made\n");
        return 1;
    }
    GuiBlockMeter meter;
    double openBlock = 0, closeBlock = 0;
    for (int run = 0; run <= kRuns; ++run) {
        program.prompt.clear();
        meter.settle(50);
        const double start = GuiBlockMeter::now();
        double shown = 0, cancelled = 0;
        QPointer<QDialog> dialog;
        const bool clicked = Steps::openImport(program, kTextButton, source, CImportTextDlg::staticMetaObject.className(),
                                               [&](QDialog &opened) {
                                                   shown = GuiBlockMeter::now();
                                                   dialog = &opened;
                                                   cancelled = GuiBlockMeter::now();
                                                   Hands::clickId(opened, CImportTextDlg::CancelId);
                                               });
        Hands::waitFor([&] { return cancelled > 0 && !dialog; });
        const double end = GuiBlockMeter::now();
        meter.settle(kWatchAfterMs);
        if (!clicked || shown == 0 || dialog || !program.prompt.keys().isEmpty()) {
            std::printf("round %d: the dialog was not shown and closed (asked: %s)\n", run,
                        qPrintable(program.prompt.keys().join(u',')));
            return 1;
        }
        const double opening = meter.longestBlockMs(start, shown);
        const double closing = meter.longestBlockMs(cancelled, end + kWatchAfterMs / 1000.0);
        std::printf("round %d: longest block opening %.0f ms, closing %.0f ms\n", run, opening, closing);
        if (run == 0)
            continue; // warm-up
        openBlock = std::max(openBlock, opening);
        closeBlock = std::max(closeBlock, closing);
    }
    GoalLine::report("longest GUI-thread block from the click on TXT, CSV until the import dialog of a 500 MB text "
                     "source shows, ms",
                     openBlock, 100, 0);
    GoalLine::report("longest GUI-thread block from Cancel in that dialog until a second after it closed, ms",
                     closeBlock, 100, 0);
    program.prompt.setAnswer(PromptButton::Cancel);
    program.end();
    return GoalLine::exitCode();
}
