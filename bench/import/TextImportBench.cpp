// A generated 100,000-row text file of ten columns imported into a project's card table
// in the assembled program, the way an operator's click runs it: File → Database → TXT,
// CSV, the file chosen, the launcher reading it behind the loading window and checking
// the design's fields, the dialog run by its own exec() and its grids filled, the fields
// matched (as a loaded binding file matches them; the operator's own time is not
// counted), Import clicked (snapshot, worker, synced batches of 100 rows), the record
// grid of the Database tab refreshed, the report's OK clicked and the dialog closed.
// Against a reference that shares no code with the program: its own CSV parse of the file
// and its own SQLite statements into a table of the same shape, in 100-row transactions
// with the card database's journal and sync settings. Sides in turns after a warm-up,
// medians of five, wall clock. Also the GUI thread's longest block over the whole click
// path. Run offscreen: QT_QPA_PLATFORM=offscreen bench_text_import

#include "tests/journeys/AssembledProgram.h"
#include "tests/journeys/JourneySteps.h"
#include "tests/journeys/OperatorHands.h"

#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"
#include "foundation/controls/ui/SpreadList.h"
#include "import/ui/CImportResultDlg.h"
#include "import/ui/CImportTextDlg.h"
#include "platform/ui/RibbonBackstage.h"
#include "platform/ui/RibbonBar.h"
#include "shell/ribbon/RibbonIds.h"

#include "bench/common/BestTime.h"
#include "bench/common/GuiBlockMeter.h"
#include "bench/common/PlainCsv.h"
#include "bench/common/RawBatches.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;
constexpr int kDatabasePage = 1050, kTextButton = 1617;

QByteArray makeText(const QStringList &fields, int rows)
{
    QByteArray text = fields.join(u',').toUtf8() + '\n';
    for (int r = 0; r < rows; ++r) {
        text += "\"Holder, " + QByteArray::number(r) + "\",Officer " + QByteArray::number(r % 40);
        for (int c = 2; c < fields.size(); ++c)
            text += ",V" + QByteArray::number(c) + "-" + QByteArray::number((r * (7919 + c)) % 1000003);
        text += '\n';
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AssembledProgram program;
    const QStringList fields = ProgramBench::textFieldNames();
    const QString text = program.documents.write(QStringLiteral("staff.csv"), makeText(fields, kRows));
    const QString first = program.documents.write(QStringLiteral("first.csv"), makeText(fields, 1));
    const QString design = program.documents.file(QStringLiteral("Staff.vdz"));
    // The project on the design; a first import of one row gives it its columns.
    if (!ProgramBench::writeTenFieldDesign(design) || !program.start() || !Steps::newProject(program, QStringLiteral("Staff"), design)
        || !Steps::importText(program, first, fields)) {
        std::printf("the project could not be made\n");
        return 1;
    }
    const std::string table = theVantaDB.m_tableName.toStdString();
    const std::string referenceFile = program.documents.file(QStringLiteral("reference.db")).toStdString();
    std::vector<std::string> referenceFields, referenceColumns{"INDEX_"};
    for (const QString &field : fields) {
        referenceFields.push_back(field.toStdString());
        referenceColumns.push_back(field.toStdString());
    }

    GuiBlockMeter meter;
    double longestBlock = 0;
    double blocks[3] = {}; // up to the dialog shown, the Import click to the report, the report to the end
    int stored = 0;
    int referenceCommits = 0;
    const auto freshTables = [&] {
        theVantaDB.cardDatabase().PrepareQuery(
            QStringLiteral("DELETE FROM %1;").arg(SqlText::quoteIdentifier(theVantaDB.m_tableName)));
        theVantaDB.recordsChanged();
        RawBatches::makeCardTable(referenceFile, table, referenceFields);
        meter.settle();
    };
    // The program's seconds: the source button's click until the dialog shows, the Import
    // click until the report shows, and the report's OK until the dialog has closed.
    double programSeconds = 0;
    const auto click = [&] {
        const QByteArray dialogClass = CImportTextDlg::staticMetaObject.className();
        const QByteArray reportClass = CImportResultDlg::staticMetaObject.className();
        ProgramBench::ShowSeen seen({dialogClass, reportClass});
        double importAt = 0, okAt = 0;
        bool reported = false;
        const double start = GuiBlockMeter::now();
        if (!Hands::showTab(program.ribbon(), RibbonIds::DatabaseTab)
            || !Hands::clickBackstage(program.ribbon(), kDatabasePage))
            return;
        QWidget *page = program.ribbon().backstage()->page(kDatabasePage);
        program.files.files << text;
        Hands::whenModal<CImportTextDlg>([&](CImportTextDlg &dialog) {
            SpreadList *match = dialog.matchingGrid();
            for (int row = 1; row < match->rows(); ++row) {
                const QString field = match->textMatrix(row, 1);
                match->setTextMatrix(row, 3, field);
                match->setTextMatrix(row, 4, field);
            }
            Hands::whenModal<CImportResultDlg>([&](CImportResultDlg &report) {
                reported = true;
                okAt = GuiBlockMeter::now();
                QTest::mouseClick(report.okButton(), Qt::LeftButton);
            });
            importAt = GuiBlockMeter::now();
            Hands::clickId(dialog, CImportTextDlg::ImportId);
        });
        const double opened = GuiBlockMeter::now();
        if (page)
            Hands::clickId(*page, kTextButton);
        Hands::waitFor([&reported] { return reported; });
        const double end = GuiBlockMeter::now();
        QTest::keyClick(program.ribbon().backstage(), Qt::Key_Escape);
        programSeconds = (seen.at(dialogClass) - opened) + (seen.at(reportClass) - importAt) + (end - okAt);
        meter.settle();
        longestBlock = std::max(longestBlock, meter.longestBlockMs(start, end));
        blocks[0] = std::max(blocks[0], meter.longestBlockMs(start, seen.at(dialogClass)));
        blocks[1] = std::max(blocks[1], meter.longestBlockMs(importAt, seen.at(reportClass)));
        blocks[2] = std::max(blocks[2], meter.longestBlockMs(seen.at(reportClass), end));
        stored = theVantaDB.cardDatabase().GetRecordCount();
    };
    const auto reference = [&] {
        std::vector<std::vector<std::string>> rows;
        if (!PlainCsv::read(text.toStdString(), rows))
            return;
        RawBatches batches(referenceFile, table, referenceColumns);
        std::vector<std::string> values(referenceFields.size());
        for (size_t r = 1; r < rows.size(); ++r) {
            for (size_t c = 0; c < values.size(); ++c)
                values[c] = c < rows[r].size() ? rows[r][c] : std::string();
            batches.insert(static_cast<long long>(r), values);
        }
        batches.finish();
        referenceCommits = batches.ok() ? batches.commits() : -1;
    };
    std::vector<double> ours, theirs;
    for (int run = 0; run <= kRuns; ++run) {
        freshTables();
        click();
        const double mine = programSeconds;
        const double plain = secondsOf(reference);
        if (run == 0)
            continue; // warm-up
        ours.push_back(mine);
        theirs.push_back(plain);
    }
    if (stored != kRows || referenceCommits != kRows / RawBatches::kBatchRows) {
        std::printf("the dialog stored %d of %d rows; the reference made %d commits\n", stored, kRows,
                    referenceCommits);
        return 1;
    }
    std::printf("text import of %d rows of %d columns, the operator's click path in the program / own CSV parse and "
                "SQLite 100-row batches = %.2f (goal: at most 1.5)   [%.2f s against %.2f s]\n",
                kRows, int(fields.size()), medianOf(ours) / medianOf(theirs), medianOf(ours), medianOf(theirs));
    std::printf("longest GUI-thread block of the click path (source chosen to dialog closed), ms = %.0f (goal: at most "
                "100)\n", longestBlock);
    std::printf("  of which: source chosen to the dialog shown %.0f, Import clicked to the report %.0f, report's OK to "
                "the dialog closed and the grid refreshed %.0f\n", blocks[0], blocks[1], blocks[2]);
    program.prompt.setAnswer(PromptButton::Cancel);
    program.end();
    return 0;
}
