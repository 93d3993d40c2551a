#include "ImportRecordLoop.h"

#include "foundation/ProgramLog.h"
#include "foundation/PromptService.h"
#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace {

const QString kIndexColumn = QStringLiteral("INDEX_");

} // namespace

bool ImportRecord::set(const QString &column, const QString &value)
{
    const int index = columnIndex(column);
    if (index < 0)
        return false;
    setAt(index, value);
    return true;
}

int ImportRecord::columnIndex(const QString &column) const
{
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).name == column)
            return int(c);
    }
    return -1;
}

void ImportRecord::setAt(int index, const QString &value)
{
    QStringList &values = m_columns[index].values;
    // A value in place of the last row's keeps the list's memory.
    if (values.size() == 1)
        values.first() = value;
    else
        values = QStringList{value};
}

void ImportRecord::clearValues()
{
    for (RecordColumn &column : m_columns)
        column.values.clear();
}

QString ImportRecord::value(const QString &column) const
{
    for (const RecordColumn &c : m_columns) {
        if (c.name == column)
            return c.values.value(0);
    }
    return QString();
}

ImportRecordLoop::ImportRecordLoop(SQLiteWrapper &db, ImportRunState &state, ImportErrorLog &errors)
    : m_db(db), m_state(state), m_errors(errors), m_yield([] { std::this_thread::yield(); })
{
}

std::optional<qint64> ImportRecordLoop::firstRecordNumber(qsizetype count)
{
    qint64 largest = 0;
    const QString table = m_db.tableName();
    const QString sql = QStringLiteral("SELECT coalesce(max(INDEX_), 0) FROM %1;").arg(SqlText::quoteIdentifier(table));
    // A key that cannot be read is no reason to start again at 1: the wrapper has told
    // the operator, and nothing is written.
    if (!m_db.PrepareQueryGetInt(sql, largest))
        return std::nullopt;
    constexpr qint64 kLargestKey = std::numeric_limits<qint64>::max();
    if (largest > kLargestKey - count) {
        Utils::WriteLogForced(u"ImportRecordLoop::run", u"NO KEY LEFT :: table=%s, largest=%I64d, rows=%I64d", table,
                              largest, qint64(count));
        Prompts::show(PromptKind::Error, QStringLiteral("CARD_KEYS_EXHAUSTED"), {QString::number(largest)});
        return std::nullopt;
    }
    return std::max<qint64>(largest + 1, 1);
}

bool ImportRecordLoop::fail()
{
    if (m_transactionOpen) {
        m_db.RollBack();
        m_db.writerTurn().release();
    }
    m_transactionOpen = false;
    m_rowsInBatch = 0;
    m_db.ClearRecordBuffer();
    return false;
}

bool ImportRecordLoop::run(int sourceRows, const std::vector<int> &selectedRows, const RowBuilder &build)
{
    m_committed = {};
    m_transactionOpen = false;
    m_rowsInBatch = 0;

    // Every selected row gets a key after the table's largest, or the run is refused
    // before its first row: a record is never written over another.
    const std::optional<qint64> first = firstRecordNumber(qsizetype(selectedRows.size()));
    if (!first)
        return false;
    m_db.ClearRecordBuffer();
    if (!m_db.InitRecordBuffer())
        return false;
    const QList<RecordColumn> emptyRecord = m_db.recordBuffer();
    m_db.ClearRecordBuffer();
    // One record serves every row: it goes into the record buffer for the insert and
    // comes back with its memory, so a row costs no new list of columns.
    ImportRecord record(emptyRecord);
    const int indexColumn = record.columnIndex(kIndexColumn);

    const int selectedCount = int(selectedRows.size());
    const double progressBase = selectedCount > 0 ? selectedCount : sourceRows - 1;
    size_t k = 0;
    for (int r = 1; r < sourceRows; ++r) {
        if (k >= selectedRows.size() || selectedRows[k] != r)
            continue;
        if (m_state.cancelRequested())
            return fail();

        record.clearValues();
        // The k-th selected row's key; counting on past the last would overflow at the
        // highest key.
        if (indexColumn >= 0)
            record.setAt(indexColumn, QString::number(*first + qint64(k)));
        if (build(r, record) == RowResult::Stop)
            return fail();

        m_state.setProgress(int(std::trunc(100.0 * r / progressBase)));
        if (m_state.cancelRequested())
            return fail();

        ++k;
        if (!m_transactionOpen) {
            // Each batch takes the writer's turn: a commit of printed marks goes between
            // two batches, never waits for the whole import, and never meets a batch.
            m_db.writerTurn().take();
            if (!m_db.BeginTransaction()) {
                m_db.writerTurn().release();
                return fail();
            }
            m_transactionOpen = true;
            m_rowsInBatch = 0;
        }
        m_db.setRecordBuffer(std::move(record.m_columns));
        const bool inserted = m_db.InsertRecord();
        record.m_columns = m_db.takeRecordBuffer();
        // Another hand that refilled the buffer meanwhile must not shape the next row.
        if (record.m_columns.size() != emptyRecord.size())
            record.m_columns = emptyRecord;
        if (!inserted) {
            m_errors.AddImportError(r, QString(), QString(), ImportReason::DbInsertFailed,
                                    QStringLiteral("InsertRecord failed"));
            return fail();
        }
        m_lastRowInBatch = r;
        if (++m_rowsInBatch == kBatchRows) {
            if (!m_db.CommitTransaction())
                return fail();
            m_transactionOpen = false;
            m_db.writerTurn().release();
            m_committed.records += m_rowsInBatch;
            m_committed.lastSourceRow = r;
            m_rowsInBatch = 0;
        }
        if (m_state.cancelRequested())
            return fail();
        if (k % kYieldEveryRows == 0)
            m_yield();
    }

    if (m_transactionOpen) {
        if (!m_db.CommitTransaction())
            return fail();
        m_transactionOpen = false;
        m_db.writerTurn().release();
        m_committed.records += m_rowsInBatch;
        m_committed.lastSourceRow = m_lastRowInBatch;
    }
    m_state.setProgress(100);
    if (m_databaseChanged)
        m_databaseChanged();
    return true;
}
