// Record insertion through SQLiteWrapper::InsertRecord against hand-written prepared
// statements on the same connection settings: 100,000 records of ten columns, each
// run in one explicit transaction. Two ways of calling the wrapper: the whole record
// buffer in one call (goal: at most 1.5 times the raw time), and one call per row with
// the row put into the record buffer first, as the imports and Add Card call it (goal:
// at most 1.2). Warmed, five repetitions, medians.

#include "foundation/sqlite/SQLiteWrapper.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench/common/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kRecords = 100000;
constexpr int kFieldColumns = 7; // plus INDEX_, PRTMARK and PRTINFO: ten columns

const char *const kPragmas[] = {"PRAGMA synchronous", "PRAGMA journal_mode = DELETE", "PRAGMA temp_store = memory",
                                "PRAGMA cache_size = 10000", "PRAGMA locking_mode = NORMAL"};

QList<ColumnDefinition> fieldColumns()
{
    QList<ColumnDefinition> fields;
    for (int f = 0; f < kFieldColumns; ++f)
        fields.append({QStringLiteral("Field%1").arg(f), QStringLiteral("TEXT")});
    return fields;
}

// The records, column by column, as the record buffer holds them.
const QList<QStringList> &records()
{
    static const QList<QStringList> columns = [] {
        QList<QStringList> c(3 + kFieldColumns);
        for (int r = 0; r < kRecords; ++r) {
            c[0].append(QString::number(r + 1));
            c[1].append(r % 3 ? QString() : QStringLiteral("*"));
            c[2].append(QStringLiteral("printed %1").arg(r));
            for (int f = 0; f < kFieldColumns; ++f)
                c[3 + f].append(QStringLiteral("Value %1 of field %2 \u00C9").arg(r).arg(f));
        }
        return c;
    }();
    return columns;
}

void prepareTable(SQLiteWrapper &db, const QString &path)
{
    db.Open(path, QString());
    db.CreateTable(QStringLiteral("T"), SQLiteWrapper::cardTableFixedColumns() + fieldColumns());
}

void BM_InsertRecord(benchmark::State &state)
{
    QTemporaryDir dir;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<SQLiteWrapper>();
        prepareTable(*db, dir.filePath(QStringLiteral("wrapper%1.db").arg(++run)));
        db->InitRecordBuffer();
        state.ResumeTiming();

        db->editRecordBuffer([](QList<RecordColumn> &buffer) {
            for (qsizetype c = 0; c < buffer.size(); ++c)
                buffer[c].values = records().at(c);
        });
        db->BeginTransaction();
        if (!db->InsertRecord(0))
            state.SkipWithError("InsertRecord failed");
        db->CommitTransaction();

        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// One call a row, as the import's record loop makes them.
void BM_InsertRecordPerRow(benchmark::State &state)
{
    QTemporaryDir dir;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<SQLiteWrapper>();
        prepareTable(*db, dir.filePath(QStringLiteral("rows%1.db").arg(++run)));
        db->InitRecordBuffer();
        const QList<RecordColumn> empty = db->recordBuffer();
        db->ClearRecordBuffer();
        state.ResumeTiming();

        const QList<QStringList> &columns = records();
        db->BeginTransaction();
        for (int r = 0; r < kRecords; ++r) {
            QList<RecordColumn> row = empty;
            for (qsizetype c = 0; c < row.size(); ++c)
                row[c].values = QStringList{columns.at(c).at(r)};
            db->editRecordBuffer([&row](QList<RecordColumn> &buffer) { buffer = std::move(row); });
            if (!db->InsertRecord(0)) {
                state.SkipWithError("InsertRecord failed");
                break;
            }
            db->ClearRecordBuffer();
        }
        db->CommitTransaction();

        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RawPrepared(benchmark::State &state)
{
    QTemporaryDir dir;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The same connection settings as the wrapper: its table, full-mutex mode.
        const QString path = dir.filePath(QStringLiteral("raw%1.db").arg(++run));
        {
            SQLiteWrapper schema;
            prepareTable(schema, path);
            schema.Close();
        }
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        state.ResumeTiming();

        const QList<QStringList> &columns = records();
        for (const char *pragma : kPragmas)
            sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
        QString sql = QStringLiteral("INSERT OR REPLACE INTO \"T\" (\"INDEX_\", \"PRTMARK\", \"PRTINFO\"");
        for (const ColumnDefinition &field : fieldColumns())
            sql += QStringLiteral(", \"%1\"").arg(field.name);
        sql += QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &statement, nullptr);
        for (int r = 0; r < kRecords; ++r) {
            sqlite3_bind_int64(statement, 1, columns.at(0).at(r).toLongLong());
            for (int c = 1; c < columns.size(); ++c) {
                const QString &value = columns.at(c).at(r);
                sqlite3_bind_text16(statement, c + 1, value.isNull() ? u"" : reinterpret_cast<const char16_t *>(value.utf16()),
                                    int(value.size() * 2), SQLITE_TRANSIENT);
            }
            if (sqlite3_step(statement) != SQLITE_DONE)
                state.SkipWithError("step failed");
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
        sqlite3_finalize(statement);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_InsertRecord)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(5)->MinWarmUpTime(0.5)->UseRealTime();
BENCHMARK(BM_InsertRecordPerRow)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(5)->MinWarmUpTime(0.5)->UseRealTime();
BENCHMARK(BM_RawPrepared)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(5)->MinWarmUpTime(0.5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    records(); // built before timing
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double wrapper = reporter.time("BM_InsertRecord/");
    const double perRow = reporter.time("BM_InsertRecordPerRow");
    const double raw = reporter.time("BM_RawPrepared");
    if (wrapper > 0 && raw > 0)
        std::printf("InsertRecord / raw prepared statements = %.2f (goal: at most 1.50)\n", wrapper / raw);
    if (perRow > 0 && raw > 0)
        std::printf("per-row InsertRecord as the import calls it / raw prepared statement per row = %.2f "
                    "(goal: at most 1.2)\n", perRow / raw);
    benchmark::Shutdown();
    return 0;
}
