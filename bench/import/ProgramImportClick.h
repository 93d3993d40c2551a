#pragma once

// An operator's import in the assembled program: File → Database, the source's button,
// the file chosen; the launcher reads the source behind the loading window and checks the
// design's fields, the dialog runs by its own exec() and fills its grids; each field is
// matched to the source column of its name (as a loaded binding file matches them: the
// operator's own time is not counted), Import is clicked, the worker runs, the record
// grid of the Database tab is refreshed, the report's OK is clicked and the dialog closes.
// The program's seconds are the button's click until the dialog shows, the Import click
// until the report shows and the report's OK until the dialog has closed; beside them the
// GUI thread's longest block in each of those stretches.

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/BestTime.h"
#include "bench/common/GoalLine.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/common/PeakMemory.h"
#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"
#include "import/ui/CImportResultDlg.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "shell/ribbon/RibbonIds.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

struct ImportClick
{
    bool reported = false;
    double seconds = 0;
    // Longest blocks, ms: up to the dialog shown, Import to the report, OK to the end.
    double blocks[3] = {};
};

template<typename Dialog>
ImportClick clickImport(AssembledProgram &program, GuiBlockMeter &meter, int sourceButton, const QString &file,
                        SpreadList *(Dialog::*matchGrid)() const, int importId)
{
    constexpr int kDatabasePage = 1050;
    ImportClick click;
    const QByteArray dialogClass = Dialog::staticMetaObject.className();
    const QByteArray reportClass = CImportResultDlg::staticMetaObject.className();
    ProgramBench::ShowSeen seen({dialogClass, reportClass});
    double importAt = 0, okAt = 0;
    meter.settle();
    const double start = GuiBlockMeter::now();
    if (!Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab) || !Hands::clickBackstage(program.ribbon(), kDatabasePage))
        return click;
    QWidget *page = program.ribbon().backstage()->page(kDatabasePage);
    program.files.files << file;
    Hands::whenModal<Dialog>([&](Dialog &dialog) {
        SpreadList *match = (dialog.*matchGrid)();
        for (int row = 1; row < match->rows(); ++row) {
            const QString field = match->textMatrix(row, 1);
            match->setTextMatrix(row, 3, field);
            match->setTextMatrix(row, 4, field);
        }
        Hands::whenModal<CImportResultDlg>([&](CImportResultDlg &report) {
            click.reported = true;
            okAt = GuiBlockMeter::now();
            QTest::mouseClick(report.okButton(), Qt::LeftButton);
        });
        importAt = GuiBlockMeter::now();
        Hands::clickId(dialog, importId);
    });
    const double opened = GuiBlockMeter::now();
    if (page)
        Hands::clickId(*page, sourceButton);
    Hands::waitFor([&click] { return click.reported; });
    const double end = GuiBlockMeter::now();
    QTest::keyClick(program.ribbon().backstage(), Qt::Key_Escape);
    click.seconds = (seen.at(dialogClass) - opened) + (seen.at(reportClass) - importAt) + (end - okAt);
    meter.settle();
    click.blocks[0] = meter.longestBlockMs(start, seen.at(dialogClass));
    click.blocks[1] = meter.longestBlockMs(importAt, seen.at(reportClass));
    click.blocks[2] = meter.longestBlockMs(seen.at(reportClass), end);
    return click;
}

// The longest blocks over the runs, as the benchmarks print them.
inline void printImportBlocks(const double blocks[3])
{
    GoalLine::report("longest GUI-thread block of the click path, ms", std::max({blocks[0], blocks[1], blocks[2]}), 100,
                     0,
                     GoalLine::format("[source chosen to the dialog shown %.0f, Import clicked to the report %.0f, "
                                      "report's OK to the dialog closed and the grid refreshed %.0f]",
                                      blocks[0], blocks[1], blocks[2]));
}

// Rounds of the import and of the reference in turns, each from an empty card table (and
// the reference's own, which freshReference makes), after a warm-up round: the medians
// of both sides' seconds, the longest blocks, the records the last import stored, and the
// most memory the first import after the program started took.
struct ImportRounds
{
    double ours = 0;
    double reference = 0;
    double blocks[3] = {};
    int stored = 0;
    PeakMemory::Peak firstImport;
};

template<typename Dialog>
ImportRounds runImportRounds(AssembledProgram &program, int sourceButton, const QString &file,
                             SpreadList *(Dialog::*matchGrid)() const, int importId,
                             const std::function<void()> &freshReference, const std::function<void()> &reference,
                             int runs)
{
    GuiBlockMeter meter;
    ImportRounds rounds;
    std::vector<double> ours, theirs;
    for (int run = 0; run <= runs; ++run) {
        theVantaDB.cardDatabase().PrepareQuery(
            QStringLiteral("DELETE FROM %1;").arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)));
        theVantaDB.recordsChanged();
        freshReference();
        ImportClick click;
        const auto import = [&] { click = clickImport(program, meter, sourceButton, file, matchGrid, importId); };
        if (run == 0)
            rounds.firstImport = PeakMemory::measure(import);
        else
            import();
        rounds.stored = theVantaDB.cardDatabase().GetRecordCount();
        const double plain = secondsOf(reference);
        if (run == 0)
            continue; // warm-up
        ours.push_back(click.seconds);
        theirs.push_back(plain);
        for (int b = 0; b < 3; ++b)
            rounds.blocks[b] = std::max(rounds.blocks[b], click.blocks[b]);
    }
    rounds.ours = medianOf(ours);
    rounds.reference = medianOf(theirs);
    return rounds;
}
