// A generated 100,000-row text file of five columns imported into a card table the way
// an operator's click runs it: the launcher reads the file behind the loading window,
// the dialog fills its grids, the fields are matched, Import is clicked (snapshot,
// worker, synced batches of 100 rows), the views are refreshed as the launcher
// arranges, the report and the dialog close. Against a reference that shares no code
// with the program: its own CSV parse of the file and its own SQLite statements into a
// table of the same shape, in 100-row transactions with the card database's journal and
// sync settings. Sides in turns, warmed, medians of five, wall clock. Also the GUI
// thread's longest blocks of the grid fill and of the snapshot.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_text_import

#include "DialogRunDriver.h"

#include "import/ui/CImportTextDlg.h"
#include "import/ui/ImportLaunch.h"

#include "database/CVantaDB.h"

#include "foundation/controls/ui/SpreadList.h"

#include "bench/common/PlainCsv.h"
#include "bench/common/RawBatches.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;
const QStringList kFields{QStringLiteral("Name"), QStringLiteral("Department"), QStringLiteral("Employee"),
                          QStringLiteral("City"), QStringLiteral("Valid")};

QString makeText(const QTemporaryDir &folder)
{
    QByteArray text = kFields.join(u',').toUtf8() + '\n';
    for (int r = 0; r < kRows; ++r)
        text += "\"Holder, " + QByteArray::number(r) + "\",Dept " + QByteArray::number(r % 40) + ",E"
              + QByteArray::number(100000 + r) + ",City " + QByteArray::number(r % 300) + ",2027-12-31\n";
    const QString path = folder.filePath(QStringLiteral("staff.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

std::vector<std::string> fieldNames()
{
    std::vector<std::string> names;
    for (const QString &field : kFields)
        names.push_back(field.toStdString());
    return names;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString text = makeText(folder);
    if (text.isEmpty())
        return 1;

    CVantaDB &database = theVantaDB;
    database.setProject(folder.path(), QStringLiteral("staff"));
    database.m_tableName = QStringLiteral("staff_tbl");
    database.m_databasePath = folder.filePath(QStringLiteral("staff.db"));
    for (const QString &name : kFields) {
        DesignFieldEntry field;
        field.name = name;
        database.m_designFields.append(field);
        BindingEntry binding;
        binding.designField = binding.tableField = name;
        binding.kind = 10;
        database.m_bindings.append(binding);
    }
    const std::string table = database.m_tableName.toStdString();
    const std::string programFile = database.m_databasePath.toStdString();
    const std::string referenceFile = folder.filePath(QStringLiteral("reference.db")).toStdString();
    const std::vector<std::string> fields = fieldNames();

    // The operator matches each field to its column, as a loaded binding file does.
    DialogRunDriver driver([](CImportDialogBase &base) {
        auto &dialog = static_cast<CImportTextDlg &>(base);
        for (int row = 1; row <= kFields.size(); ++row)
            dialog.matchingGrid()->setTextMatrix(row, 3, kFields.at(row - 1));
    }, CImportTextDlg::ImportId);

    int stored = 0;
    int referenceCommits = 0;
    const auto freshTables = [&] {
        database.cardDatabase().Close();
        RawBatches::makeCardTable(programFile, table, fields);
        RawBatches::makeCardTable(referenceFile, table, fields);
        database.cardDatabase().Open(database.m_databasePath, database.m_tableName);
    };
    const auto program = [&] {
        driver.launch([&] {
            CImportTextDlg dialog(database);
            ImportLaunch::refreshAfterImport(dialog, database);
            LaunchImportDialog(dialog, dialog, text);
        });
        stored = database.cardDatabase().GetRecordCount();
    };
    const auto reference = [&] {
        std::vector<std::vector<std::string>> rows;
        if (!PlainCsv::read(text.toStdString(), rows))
            return;
        RawBatches batches(referenceFile, table, {"INDEX_", "Name", "Department", "Employee", "City", "Valid"});
        std::vector<std::string> values(fields.size());
        for (size_t r = 1; r < rows.size(); ++r) {
            for (size_t c = 0; c < values.size(); ++c)
                values[c] = c < rows[r].size() ? rows[r][c] : std::string();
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

    std::printf("text import of %d rows, the dialog's whole run / own CSV parse and SQLite 100-row batches = %.2f "
                "(goal: at most 1.5)   [%.2f s against %.2f s]\n",
                kRows, dialog / plain, dialog, plain);
    driver.printBlocksAndPhases();
    database.cardDatabase().Close();
    database.reset();
    return 0;
}
