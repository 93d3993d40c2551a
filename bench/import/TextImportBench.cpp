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

#include "ProgramImportClick.h"

#include "tests/journeys/JourneySteps.h"

#include "bench/common/ProgramBench.h"

#include "database/CVantaDB.h"
#include "import/ui/CImportTextDlg.h"

#include "bench/common/PlainCsv.h"
#include "bench/common/RawBatches.h"
#include "bench/common/GoalLine.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;
constexpr int kTextButton = 1617;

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
    if (!ProgramBench::writeTenFieldDesign(design) || !program.start()
        || !Steps::newProject(program, QStringLiteral("Staff"), design) || !Steps::importText(program, first, fields)) {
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

    int referenceCommits = 0;
    const auto freshReference = [&] { RawBatches::makeCardTable(referenceFile, table, referenceFields); };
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
    const ImportRounds rounds = runImportRounds(program, kTextButton, text, &CImportTextDlg::matchingGrid,
                                                CImportTextDlg::ImportId, freshReference, reference, kRuns);
    if (rounds.stored != kRows || referenceCommits != kRows / RawBatches::kBatchRows) {
        std::printf("the dialog stored %d of %d rows; the reference made %d commits\n", rounds.stored, kRows,
                    referenceCommits);
        return 1;
    }
    GoalLine::report(GoalLine::format("text import of %d rows of %d columns, the operator's click path in the program "
                                      "/ own CSV parse and SQLite 100-row batches",
                                      kRows, int(fields.size())),
                     rounds.ours / rounds.reference, 1.5, 2,
                     GoalLine::format("[%.2f s against %.2f s]", rounds.ours, rounds.reference));
    printImportBlocks(rounds.blocks);
    program.prompt.setAnswer(PromptButton::Cancel);
    program.end();
    return GoalLine::exitCode();
}
