// Record insertion through SQLiteWrapper::InsertRecord against hand-written prepared
// statements on the same connection settings: 100,000 records of ten columns written
// in transactions of 100 rows, each committed (and synced by SQLite's default) as the
// imports commit theirs, timed on the wall clock. Two ways of calling the wrapper: a
// record buffer of 100 rows in one call per transaction (goal: at most 1.5 times the
// raw time), and one call per row with the row put into the record buffer first, as the
// imports and Add Card call it (goal: at most 1.2). The raw side of that ratio takes
// each row from the same per-row record an import builds, so the ratio is the wrapper's
// cost alone. The raw sides make their table and statements with SQLite's C interface
// alone. Warmed, five repetitions, medians, the runs taking turns.

#include "foundation/sqlite/SQLiteWrapper.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench/common/GoalLine.h"
#include "bench/common/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kRecords = 100000;
constexpr int kFieldColumns = 7; // plus INDEX_, PRTMARK and PRTINFO: ten columns
constexpr int kBatchRows = 100;
static_assert(kRecords % kBatchRows == 0, "every batch is whole and committed");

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

// One row as an import holds it before the insert: the table's empty record with the
// row's values.
QList<RecordColumn> rowRecord(const QList<RecordColumn> &empty, int r)
{
    const QList<QStringList> &columns = records();
    QList<RecordColumn> row = empty;
    for (qsizetype c = 0; c < row.size(); ++c)
        row[c].values = QStringList{columns.at(c).at(r)};
    return row;
}

void prepareTable(SQLiteWrapper &db, const QString &path)
{
    db.Open(path, QString());
    db.CreateTable(QStringLiteral("T"), SQLiteWrapper::cardTableFixedColumns() + fieldColumns());
}

// The raw sides' table, made with SQLite alone: the card table's columns.
QByteArray rawTableSql()
{
    QString sql = QStringLiteral("CREATE TABLE \"T\" (\"INDEX_\" INTEGER PRIMARY KEY, \"PRTMARK\" TEXT, \"PRTINFO\" TEXT");
    for (const ColumnDefinition &field : fieldColumns())
        sql += QStringLiteral(", \"%1\" TEXT").arg(field.name);
    return (sql + QStringLiteral(");")).toUtf8();
}

// The empty record an import starts each row from, as the wrapper makes it for the table.
QList<RecordColumn> emptyRecord(const QString &path)
{
    SQLiteWrapper schema;
    prepareTable(schema, path);
    schema.InitRecordBuffer();
    const QList<RecordColumn> empty = schema.recordBuffer();
    schema.Close();
    return empty;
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

        for (int first = 0; first < kRecords; first += kBatchRows) {
            db->editRecordBuffer([first](QList<RecordColumn> &buffer) {
                for (qsizetype c = 0; c < buffer.size(); ++c)
                    buffer[c].values = records().at(c).mid(first, kBatchRows);
            });
            db->BeginTransaction();
            if (!db->InsertRecord(0))
                state.SkipWithError("InsertRecord failed");
            db->CommitTransaction();
        }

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

        for (int r = 0; r < kRecords; ++r) {
            if (r % kBatchRows == 0)
                db->BeginTransaction();
            QList<RecordColumn> row = rowRecord(empty, r);
            db->setRecordBuffer(std::move(row));
            if (!db->InsertRecord(0)) {
                state.SkipWithError("InsertRecord failed");
                break;
            }
            row = db->takeRecordBuffer();
            if (r % kBatchRows == kBatchRows - 1)
                db->CommitTransaction();
        }

        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Raw prepared statements; with fromRowRecords each row's values come from the per-row
// record an import builds (made inside the timing, as on the wrapper's per-row side).
void rawInsert(benchmark::State &state, bool fromRowRecords)
{
    QTemporaryDir dir;
    int run = 0;
    QList<RecordColumn> empty;
    for (auto _ : state) {
        state.PauseTiming();
        // The same connection settings as the wrapper: its table, full-mutex mode.
        const QString path = dir.filePath(QStringLiteral("raw%1.db").arg(++run));
        if (fromRowRecords && empty.isEmpty())
            empty = emptyRecord(dir.filePath(QStringLiteral("record.db")));
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        sqlite3_exec(db, rawTableSql().constData(), nullptr, nullptr, nullptr);
        state.ResumeTiming();

        const QList<QStringList> &columns = records();
        for (const char *pragma : kPragmas)
            sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
        QString sql = QStringLiteral("INSERT INTO \"T\" (\"INDEX_\", \"PRTMARK\", \"PRTINFO\"");
        for (const ColumnDefinition &field : fieldColumns())
            sql += QStringLiteral(", \"%1\"").arg(field.name);
        sql += QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &statement, nullptr);
        for (int r = 0; r < kRecords; ++r) {
            if (r % kBatchRows == 0)
                sqlite3_exec(db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
            QList<RecordColumn> row;
            if (fromRowRecords)
                row = rowRecord(empty, r);
            const auto valueAt = [&](int c) -> const QString & {
                return fromRowRecords ? row.at(c).values.at(0) : columns.at(c).at(r);
            };
            sqlite3_bind_int64(statement, 1, valueAt(0).toLongLong());
            for (int c = 1; c < columns.size(); ++c) {
                const QString &value = valueAt(c);
                sqlite3_bind_text16(statement, c + 1, value.isNull() ? u"" : reinterpret_cast<const char16_t *>(value.utf16()),
                                    int(value.size() * 2), SQLITE_TRANSIENT);
            }
            if (sqlite3_step(statement) != SQLITE_DONE)
                state.SkipWithError("step failed");
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
            if (r % kBatchRows == kBatchRows - 1 && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK)
                state.SkipWithError("commit failed");
        }
        sqlite3_finalize(statement);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_InsertRecord)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(5)->MinWarmUpTime(0.5)->UseRealTime();
BENCHMARK(BM_InsertRecordPerRow)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(5)->MinWarmUpTime(0.5)->UseRealTime();
void BM_RawPrepared(benchmark::State &state)
{
    rawInsert(state, false);
}

void BM_RawPreparedPerRowRecord(benchmark::State &state)
{
    rawInsert(state, true);
}

BENCHMARK(BM_RawPreparedPerRowRecord)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(5)->MinWarmUpTime(0.5)->UseRealTime();
BENCHMARK(BM_RawPrepared)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(5)->MinWarmUpTime(0.5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    records(); // built before timing
    InitializeInterleaved(&argc, argv);
    // Wall time: the commits' syncs are part of the work.
    RatioReporter reporter(RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double wrapper = reporter.time("BM_InsertRecord/");
    const double perRow = reporter.time("BM_InsertRecordPerRow");
    const double raw = reporter.time("BM_RawPrepared/");
    const double rawPerRow = reporter.time("BM_RawPreparedPerRowRecord");
    // Times are in the benchmarks' unit (milliseconds).
    if (wrapper > 0 && raw > 0)
        GoalLine::report("InsertRecord of 100-row buffers / raw prepared statements, 100-row commits", wrapper / raw,
                         1.5, 2, GoalLine::format("[reference %.2f s]", raw / 1000.0));
    if (perRow > 0 && rawPerRow > 0)
        GoalLine::report("per-row InsertRecord as the import calls it / raw prepared statement per row, 100-row "
                         "commits",
                         perRow / rawPerRow, 1.2, 2, GoalLine::format("[reference %.2f s]", rawPerRow / 1000.0));
    benchmark::Shutdown();
    return GoalLine::exitCode();
}
