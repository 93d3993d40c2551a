#include "ImportRecordLoop.h"

#include "foundation/sqlite/SQLiteWrapper.h"
#include "foundation/sqlite/SqlText.h"

#include <cmath>
#include <thread>

namespace {

const QString kIndexColumn = QStringLiteral("INDEX_");

} // namespace

bool ImportRecord::set(const QString &column, const QString &value)
{
    for (RecordColumn &c : m_columns) {
        if (c.name == column) {
            c.values = QStringList{value};
            return true;
        }
    }
    return false;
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

int ImportRecordLoop::nextRecordNumber()
{
    int largest = 0;
    const QString sql =
        QStringLiteral("SELECT max(INDEX_) FROM %1;").arg(SqlText::quoteIdentifier(m_db.tableName()));
    if (!m_db.PrepareQueryGetInt(sql, largest))
        return 1;
    const int next = largest + 1;
    return next <= 0 ? 1 : next;
}

bool ImportRecordLoop::fail()
{
    if (m_transactionOpen)
        m_db.RollBack();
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

    int recordNumber = nextRecordNumber();
    m_db.ClearRecordBuffer();
    if (!m_db.InitRecordBuffer())
        return false;
    QList<RecordColumn> emptyRecord = m_db.recordBuffer();
    m_db.ClearRecordBuffer();

    const int selectedCount = int(selectedRows.size());
    const double progressBase = selectedCount > 0 ? selectedCount : sourceRows - 1;
    size_t k = 0;
    for (int r = 1; r < sourceRows; ++r) {
        if (k >= selectedRows.size() || selectedRows[k] != r)
            continue;
        if (m_state.cancelRequested())
            return fail();

        ImportRecord record(emptyRecord);
        record.set(kIndexColumn, QString::number(recordNumber));
        ++recordNumber;
        if (build(r, record) == RowResult::Stop)
            return fail();

        m_state.setProgress(int(std::trunc(100.0 * r / progressBase)));
        if (m_state.cancelRequested())
            return fail();

        ++k;
        if (!m_transactionOpen) {
            if (!m_db.BeginTransaction())
                return fail();
            m_transactionOpen = true;
            m_rowsInBatch = 0;
        }
        m_db.editRecordBuffer([&record](QList<RecordColumn> &buffer) { buffer = record.columns(); });
        if (!m_db.InsertRecord()) {
            m_errors.AddImportError(r, QString(), QString(), ImportReason::DbInsertFailed,
                                    QStringLiteral("InsertRecord failed"));
            return fail();
        }
        m_lastRowInBatch = r;
        if (++m_rowsInBatch == kBatchRows) {
            if (!m_db.CommitTransaction())
                return fail();
            m_transactionOpen = false;
            m_committed.records += m_rowsInBatch;
            m_committed.lastSourceRow = r;
            m_rowsInBatch = 0;
        }
        if (m_state.cancelRequested())
            return fail();
        if (k % kYieldEveryRows == 0)
            m_yield();
        m_db.ClearRecordBuffer();
    }

    if (m_transactionOpen) {
        if (!m_db.CommitTransaction())
            return fail();
        m_transactionOpen = false;
        m_committed.records += m_rowsInBatch;
        m_committed.lastSourceRow = m_lastRowInBatch;
    }
    m_state.setProgress(100);
    if (m_databaseChanged)
        m_databaseChanged();
    return true;
}
