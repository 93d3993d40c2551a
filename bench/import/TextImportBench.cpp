// Importing a generated 100,000-row text file of five columns into a card table through
// the text import dialog, its whole run as the operator makes it (file read, grids
// filled, every row chosen, Import clicked, the worker's batches committed, the views
// refreshed), with every message box answered at once; against the physical work:
// reading the same file with the program's reader and inserting the same rows through
// one raw prepared statement in synced transactions of 100 rows, the import's batches.
// Warmed, three repetitions, medians.
// Run offscreen: QT_QPA_PLATFORM=offscreen bench_text_import

#include "import/TextRecordReader.h"
#include "import/ui/CImportResultDlg.h"
#include "import/ui/CImportTextDlg.h"

#include "database/CVantaDB.h"

#include "foundation/PromptService.h"
#include "foundation/controls/ui/SpreadList.h"

#include "bench/common/BestTime.h"
#include "bench/common/RawBatches.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 3;
const QStringList kFields{QStringLiteral("Name"), QStringLiteral("Department"), QStringLiteral("Employee"),
                          QStringLiteral("City"), QStringLiteral("Valid")};

class QuietPrompt : public PromptService
{
public:
    PromptButton prompt(const PromptRequest &) override { return PromptButton::Ok; }
};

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

// An empty card table with the five fields.
bool freshTable(const QString &path)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    QString sql = QStringLiteral("CREATE TABLE staff_tbl (INDEX_ INTEGER PRIMARY KEY, PRTMARK TEXT, PRTINFO TEXT");
    for (const QString &field : kFields)
        sql += QStringLiteral(", \"%1\" TEXT").arg(field);
    sql += u')';
    const bool made = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QuietPrompt prompt;
    Prompts::ScopedService scope(&prompt);
    SetImportResultRunnerForTests([](CImportResultDlg &) {});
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

    int stored = 0;
    const auto emptyTable = [&] {
        database.cardDatabase().Close();
        freshTable(database.m_databasePath);
        database.cardDatabase().Open(database.m_databasePath, database.m_tableName);
    };
    const double dialog = medianSeconds([&] {
        CImportTextDlg dlg(database);
        if (!dlg.readSource(text) || !dlg.SetInfo(text))
            return;
        for (int row = 1; row <= kFields.size(); ++row)
            dlg.matchingGrid()->setTextMatrix(row, 3, kFields.at(row - 1));
        int key = Qt::Key_A;
        Q_EMIT dlg.sourceGridControl()->keyDown(&key, 2); // Ctrl+A: every row
        dlg.findChild<QPushButton *>(QString::number(CImportTextDlg::ImportId))->click();
        stored = database.cardDatabase().GetRecordCount();
    }, kRuns, 1, emptyTable);
    if (stored != kRows) {
        std::printf("the dialog stored %d of %d rows\n", stored, kRows);
        return 1;
    }
    database.cardDatabase().Close();

    QStringList columns{QStringLiteral("INDEX_"), QStringLiteral("PRTMARK"), QStringLiteral("PRTINFO")};
    columns += kFields;
    const double plain = medianSeconds([&] {
        const Result<TextRecords> records = TextRecordReader::readFile(text);
        if (!records)
            return;
        RawBatches batches(database.m_databasePath, database.m_tableName, columns);
        QStringList values(columns.size());
        for (qsizetype r = 1; r < records->rows.size(); ++r) {
            values[0] = QString::number(r);
            const QStringList &cells = records->rows.at(r);
            for (qsizetype c = 0; c < kFields.size(); ++c)
                values[3 + c] = cells.value(c);
            batches.insert(values);
        }
        batches.finish();
    }, kRuns, 1, [&] { freshTable(database.m_databasePath); });

    std::printf("text import of %d rows, the dialog's whole run / parse and the same raw 100-row batches = %.2f "
                "(goal: at most 1.5)   [%.2f s against %.2f s]\n",
                kRows, dialog / plain, dialog, plain);
    database.reset();
    return 0;
}
