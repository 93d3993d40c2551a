// Importing a generated 100,000-row by 10-column .xlsx into a card table through the
// Excel import (workbook open, sheet read into its text table, snapshot of the grids,
// worker run through the record loop), against the physical work: reading the same
// sheet cell by cell through the workbook layer and inserting the same rows through one
// raw prepared statement in synced transactions of 100 rows, the import's batches.
// Warmed, three repetitions, medians. Prints the ratio (goal: at most 1.5) and rows per
// second.

#include "import/ExcelImport.h"
#include "import/ImageFieldLookup.h"

#include "foundation/sqlite/SQLiteWrapper.h"

#include "platform/workbook/XlsxWorkbook.h"
#include "platform/workbook/XlsxWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/common/RatioReporter.h"
#include "bench/common/RawBatches.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <numeric>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 10;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString fieldName(int c)
{
    return QStringLiteral("Field%1").arg(c);
}

const QString &workbookPath()
{
    static const QString path = [] {
        XlsxWriter writer(QStringLiteral("Records"));
        for (int c = 1; c <= kColumns; ++c)
            writer.setCell(c, 1, fieldName(c));
        for (int r = 2; r <= kRows + 1; ++r)
            for (int c = 1; c <= kColumns; ++c)
                writer.setCell(c, r, QStringLiteral("value %1 of field %2").arg(r).arg(c));
        const QString file = folder().filePath(QStringLiteral("records.xlsx"));
        if (!writer.save(file).ok())
            std::fprintf(stderr, "the workbook could not be written\n");
        return file;
    }();
    return path;
}

// A fresh card table with INDEX_, PRTMARK, PRTINFO and the ten fields.
bool freshCardTable(SQLiteWrapper &db)
{
    const QString path = folder().filePath(QStringLiteral("cards.db"));
    db.Close();
    QFile::remove(path);
    if (!db.Open(path, QString()))
        return false;
    QList<ColumnDefinition> columns = SQLiteWrapper::cardTableFixedColumns();
    for (int c = 1; c <= kColumns; ++c)
        columns.append({fieldName(c), QStringLiteral("TEXT")});
    return db.CreateTable(QStringLiteral("T"), columns);
}

class MatchText : public ImportGridText
{
public:
    int rowCount() const override { return kColumns + 1; }
    int columnCount() const override { return 4; }
    QString text(int row, int column) const override
    {
        if (row == 0)
            return QString();
        switch (column) {
        case 1:
        case 3:
            return fieldName(row);
        case 2:
            return QStringLiteral("String");
        default:
            return QString();
        }
    }
};

// Each run starts on an empty card table, made outside the timing.
bool startRun(benchmark::State &state, SQLiteWrapper &db)
{
    state.PauseTiming();
    const bool made = freshCardTable(db);
    if (!made)
        state.SkipWithError("no card table");
    state.ResumeTiming();
    return made;
}

void BM_ExcelImport(benchmark::State &state)
{
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    for (auto _ : state) {
        if (!startRun(state, db))
            break;
        Result<ExcelWorkbookFile> book = ExcelWorkbookFile::load(workbookPath());
        if (!book) {
            state.SkipWithError("workbook not read");
            break;
        }
        const Result<ExcelTextTable> table = book->readSheet(0);
        const ExcelTableText source(*table);
        const MatchText match;
        ImportSnapshot snapshot(&match, &source);
        snapshot.CaptureImportSnapshot();
        std::vector<int> rows(size_t(table->rowCount() - 1));
        std::iota(rows.begin(), rows.end(), 1);
        ImportRunState runState;
        ImportErrorLog errors;
        ImageFieldLookup images(folder().path());
        ExcelImportRun run{db, runState, errors, images, {}, [] {}};
        ImportCommitted committed;
        if (!ImportFromExcel(snapshot, table->columnCount(), rows, run, committed) || committed.records != kRows) {
            state.SkipWithError("import failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReadAndRawBatches(benchmark::State &state)
{
    SQLiteWrapper db(SQLiteWrapper::Role::CardDatabase);
    QStringList columns{QStringLiteral("INDEX_"), QStringLiteral("PRTMARK"), QStringLiteral("PRTINFO")};
    for (int c = 1; c <= kColumns; ++c)
        columns.append(fieldName(c));
    for (auto _ : state) {
        if (!startRun(state, db))
            break;
        state.PauseTiming();
        db.Close();
        state.ResumeTiming();
        Result<XlsxWorkbook> book = XlsxWorkbook::load(workbookPath());
        if (!book) {
            state.SkipWithError("workbook not read");
            break;
        }
        const XlsxSheet &sheet = *book->sheetByIndex(0);
        RawBatches batches(folder().filePath(QStringLiteral("cards.db")), QStringLiteral("T"), columns);
        QStringList values(columns.size());
        for (int r = 2; r <= kRows + 1; ++r) {
            values[0] = QString::number(r - 1);
            for (int c = 1; c <= kColumns; ++c) {
                const XlsxCell *cell = sheet.cell(c, r);
                values[2 + c] = cell ? sheet.shownText(*cell) : QString();
            }
            batches.insert(values);
        }
        batches.finish();
        if (!batches.ok()) {
            state.SkipWithError("insert failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_ExcelImport)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(3)->MinWarmUpTime(1.0)->UseRealTime();
BENCHMARK(BM_ReadAndRawBatches)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(3)->MinWarmUpTime(1.0)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("workbook: %s\n", qPrintable(workbookPath()));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double import = reporter.time("BM_ExcelImport");
    const double plain = reporter.time("BM_ReadAndRawBatches");
    if (import > 0 && plain > 0) {
        // Times are in the benchmarks' unit (milliseconds).
        std::printf(".xlsx import of %d rows / workbook read and the same raw 100-row batches = %.2f (goal: at most 1.5)\n",
                    kRows, import / plain);
        std::printf("rows per second: %.0f\n", kRows / (import / 1000.0));
    }
    benchmark::Shutdown();
    return 0;
}
