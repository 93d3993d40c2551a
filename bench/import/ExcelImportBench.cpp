// A generated 100,000-row by 10-column .xlsx imported into a card table the way an
// operator's click runs it: the launcher reads the workbook and its first sheet behind
// the loading window, the dialog fills its grids, the fields are matched, Import is
// clicked (snapshot, worker, synced batches of 100 rows), the views are refreshed as the
// launcher arranges, the report and the dialog close. Against a reference that shares
// no code with the program: its own reader of the sheet over libzip and pugixml and its
// own SQLite statements into a table of the same shape, in 100-row transactions with the
// card database's journal and sync settings. Sides in turns, warmed, medians of five,
// wall clock. Also the GUI thread's longest blocks of the grid fill and of the snapshot.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_excel_import

#include "DialogRunDriver.h"
#include "PlainXlsx.h"

#include "import/ui/CImportExcelDlg.h"
#include "import/ui/ImportLaunch.h"

#include "database/CVantaDB.h"

#include "foundation/controls/ui/SpreadList.h"

#include "platform/workbook/XlsxWriter.h"

#include "bench/common/RawBatches.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 10;
constexpr int kRuns = 5;

QString fieldName(int c)
{
    return QStringLiteral("Field%1").arg(c);
}

QString makeWorkbook(const QTemporaryDir &folder)
{
    XlsxWriter writer(QStringLiteral("Records"));
    for (int c = 1; c <= kColumns; ++c)
        writer.setCell(c, 1, fieldName(c));
    for (int r = 2; r <= kRows + 1; ++r)
        for (int c = 1; c <= kColumns; ++c)
            writer.setCell(c, r, QStringLiteral("value %1 of field %2").arg(r).arg(c));
    const QString file = folder.filePath(QStringLiteral("records.xlsx"));
    return writer.save(file).ok() ? file : QString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString workbook = makeWorkbook(folder);
    if (workbook.isEmpty())
        return 1;

    CVantaDB &database = theVantaDB;
    database.setProject(folder.path(), QStringLiteral("Card"));
    database.m_tableName = QStringLiteral("Card_tbl");
    database.m_databasePath = folder.filePath(QStringLiteral("Card.db"));
    std::vector<std::string> fields;
    for (int c = 1; c <= kColumns; ++c) {
        fields.push_back(fieldName(c).toStdString());
        database.m_bindings.append(BindingEntry{fieldName(c), fieldName(c), 100, 10, 10, 0, QString()});
    }
    const std::string table = database.m_tableName.toStdString();
    const std::string programFile = database.m_databasePath.toStdString();
    const std::string referenceFile = folder.filePath(QStringLiteral("reference.db")).toStdString();

    // The operator matches each field to its column, as a loaded binding file does.
    DialogRunDriver driver([](CImportDialogBase &base) {
        SpreadList *match = static_cast<CImportExcelDlg &>(base).matchSpread();
        for (int r = 1; r < match->rows(); ++r) {
            const QString field = match->textMatrix(r, 1);
            if (field.startsWith(QLatin1String("Field")))
                match->setTextMatrix(r, 3, field);
        }
    }, CImportExcelDlg::ImportId);

    int stored = 0;
    int referenceCommits = 0;
    const auto freshTables = [&] {
        database.cardDatabase().Close();
        RawBatches::makeCardTable(programFile, table, fields);
        RawBatches::makeCardTable(referenceFile, table, fields);
        database.cardDatabase().Open(database.m_databasePath, database.m_tableName);
        database.CheckDBFieldInfo();
    };
    const auto program = [&] {
        driver.launch([&] {
            CImportExcelDlg dialog(database);
            // The design's field check reads the design file, which this project has not.
            dialog.setDesignFieldCheck([] { return true; });
            ImportLaunch::refreshAfterImport(dialog, database);
            LaunchImportDialog(dialog, dialog, workbook);
        });
        stored = database.cardDatabase().GetRecordCount();
    };
    std::vector<std::string> columns{"INDEX_", "PRTMARK", "PRTINFO"};
    columns.insert(columns.end(), fields.begin(), fields.end());
    const auto reference = [&] {
        std::vector<std::vector<std::string>> rows;
        if (!PlainXlsx::readFirstSheet(workbook.toStdString(), rows))
            return;
        RawBatches batches(referenceFile, table, columns);
        std::vector<std::string> values(columns.size() - 1);
        for (size_t r = 1; r < rows.size(); ++r) {
            for (size_t c = 0; c < fields.size(); ++c)
                values[2 + c] = c < rows[r].size() ? rows[r][c] : std::string();
            batches.insert(static_cast<long long>(r), values);
        }
        batches.finish();
        referenceCommits = batches.ok() ? batches.commits() : -1;
    };
    const auto [dialog, plain] = medianSecondsInTurns(program, reference, kRuns, freshTables);
    if (stored != kRows || referenceCommits != kRows / RawBatches::kBatchRows) {
        std::printf("the dialog stored %d of %d rows; the reference made %d commits\n", stored, kRows,
                    referenceCommits);
        return 1;
    }

    std::printf(".xlsx import of %d rows, the dialog's whole run / own sheet reader and SQLite 100-row batches = "
                "%.2f (goal: at most 1.5)   [%.2f s against %.2f s]\n",
                kRows, dialog / plain, dialog, plain);
    driver.printBlocksAndPhases();
    database.cardDatabase().Close();
    database.reset();
    return 0;
}
