// A generated 100,000-row by 10-column .xlsx imported into a project's card table in the
// assembled program, the way an operator's click runs it (File → Database → EXCEL; see
// ProgramImportClick.h for the click path and what is timed). Against a reference that
// shares no code with the program: its own reader of the sheet over libzip and pugixml
// and its own SQLite statements into a table of the same shape, in 100-row transactions
// with the card database's journal and sync settings. Sides in turns after a warm-up,
// medians of five, wall clock; and the GUI thread's longest blocks of the click path.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_excel_import

#include "PlainXlsx.h"
#include "ProgramImportClick.h"

#include "tests/journeys/JourneySteps.h"

#include "bench/common/GoalLine.h"
#include "bench/common/ProgramBench.h"
#include "bench/common/RawBatches.h"

#include "database/CVantaDB.h"
#include "import/ui/CImportExcelDlg.h"
#include "platform/workbook/XlsxWriter.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;
constexpr int kWorkbookButton = 1616;

QString makeWorkbook(const QString &file, const QStringList &fields, int rows)
{
    XlsxWriter writer(QStringLiteral("Records"));
    for (int c = 1; c <= fields.size(); ++c)
        writer.setCell(c, 1, fields.at(c - 1));
    for (int r = 2; r <= rows + 1; ++r)
        for (int c = 1; c <= fields.size(); ++c)
            writer.setCell(c, r, QStringLiteral("value %1 of field %2").arg(r).arg(c));
    return writer.save(file).ok() ? file : QString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AssembledProgram program;
    const QStringList fields = ProgramBench::textFieldNames();
    const QString workbook = makeWorkbook(program.documents.file(QStringLiteral("records.xlsx")), fields, kRows);
    const QString first = makeWorkbook(program.documents.file(QStringLiteral("first.xlsx")), fields, 1);
    const QString design = program.documents.file(QStringLiteral("Records.vdz"));
    // The project on the design; a first import of one row gives it its columns.
    if (workbook.isEmpty() || first.isEmpty() || !ProgramBench::writeTenFieldDesign(design) || !program.start()
        || !Steps::newProject(program, QStringLiteral("Records"), design)
        || !Steps::importWorkbook(program, first, fields)) {
        std::printf("the project could not be made\n");
        return 1;
    }
    const std::string table = theVantaDB.m_tableName.toStdString();
    const std::string referenceFile = program.documents.file(QStringLiteral("reference.db")).toStdString();
    std::vector<std::string> referenceFields;
    for (const QString &field : fields)
        referenceFields.push_back(field.toStdString());
    std::vector<std::string> columns{"INDEX_", "PRTMARK", "PRTINFO"};
    columns.insert(columns.end(), referenceFields.begin(), referenceFields.end());

    int referenceCommits = 0;
    const auto freshReference = [&] { RawBatches::makeCardTable(referenceFile, table, referenceFields); };
    const auto reference = [&] {
        std::vector<std::vector<std::string>> rows;
        if (!PlainXlsx::readFirstSheet(workbook.toStdString(), rows))
            return;
        RawBatches batches(referenceFile, table, columns);
        std::vector<std::string> values(columns.size() - 1);
        for (size_t r = 1; r < rows.size(); ++r) {
            for (size_t c = 0; c < referenceFields.size(); ++c)
                values[2 + c] = c < rows[r].size() ? rows[r][c] : std::string();
            batches.insert(static_cast<long long>(r), values);
        }
        batches.finish();
        referenceCommits = batches.ok() ? batches.commits() : -1;
    };
    const ImportRounds rounds = runImportRounds(program, kWorkbookButton, workbook, &CImportExcelDlg::matchSpread,
                                                CImportExcelDlg::ImportId, freshReference, reference, kRuns);
    if (rounds.stored != kRows || referenceCommits != kRows / RawBatches::kBatchRows) {
        std::printf("the dialog stored %d of %d rows; the reference made %d commits\n", rounds.stored, kRows,
                    referenceCommits);
        return 1;
    }
    GoalLine::report(GoalLine::format(".xlsx import of %d rows of %d columns, the operator's click path in the program "
                                      "/ own sheet reader and SQLite 100-row batches",
                                      kRows, int(fields.size())),
                     rounds.ours / rounds.reference, 1.5, 2,
                     GoalLine::format("[%.2f s against %.2f s]", rounds.ours, rounds.reference));
    printImportBlocks(rounds.blocks);
    // The bound every import source keeps: three times what it holds, and 100 MB.
    const double unpacked = double(PlainXlsx::unpackedBytes(workbook.toStdString()));
    const double bound = 3 * unpacked + 100e6;
    GoalLine::report("peak memory of the first import of this workbook after the program started / (3 x the workbook's unpacked "
                     "size + 100 MB)",
                     rounds.firstImport.grownBytes / bound, 1, 2,
                     GoalLine::format("[%.0f MB above the %.0f MB held before; %.1f MB .xlsx, %.0f MB unpacked]",
                                      rounds.firstImport.grownBytes / 1e6, double(rounds.firstImport.beforeKb) * 1024 / 1e6,
                                      double(QFileInfo(workbook).size()) / 1e6, unpacked / 1e6));
    program.prompt.setAnswer(PromptButton::Cancel);
    program.end();
    return GoalLine::exitCode();
}
