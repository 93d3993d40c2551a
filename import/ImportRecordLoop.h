#pragma once

// The record loop of an import: the selected source rows become card-table records,
// numbered on from the table's largest INDEX_, written in transactions of 100 rows. A
// failed insert, a failed commit, a cancel or a row builder that gives up rolls back
// only the open batch: the committed batches stay, and the loop says how many records
// they hold and which source row was the last one kept.
//
// Each import brings its own row builder, which fills one record from one source row;
// the frame around it is the same for all of them.

#include "ImportErrors.h"
#include "ImportRunState.h"

#include "foundation/sqlite/RecordColumn.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class SQLiteWrapper;

// The record one source row becomes: one value per card-table column, empty until set.
class ImportRecord
{
public:
    explicit ImportRecord(QList<RecordColumn> columns) : m_columns(std::move(columns)) {}

    // Sets a column found by its exact (case-sensitive) name; a column the table does
    // not have sets nothing and gives false.
    bool set(const QString &column, const QString &value);
    // The position of a column found as set() finds it, -1 when the table lacks it;
    // setAt() then sets it without looking the name up again for every row.
    int columnIndex(const QString &column) const;
    void setAt(int index, const QString &value);
    QString value(const QString &column) const;
    const QList<RecordColumn> &columns() const { return m_columns; }

private:
    friend class ImportRecordLoop;
    // Every column empty again; the lists keep their memory for the next row.
    void clearValues();

    QList<RecordColumn> m_columns;
};

class ImportRecordLoop
{
public:
    static constexpr int kBatchRows = 100;
    static constexpr int kYieldEveryRows = 10;

    enum class RowResult { Insert, Stop };
    // Fills the record of one source row (the record number is set already). Stop ends
    // the run as a failure (a cancel seen while storing an image).
    using RowBuilder = std::function<RowResult(int sourceRow, ImportRecord &record)>;

    ImportRecordLoop(SQLiteWrapper &db, ImportRunState &state, ImportErrorLog &errors);

    // Lets the dialog's thread in now and then; a thread yield unless replaced. The run
    // is off the window's thread, so a yield every ten rows keeps the window painting
    // where a pause of its own would only slow the import down.
    void setYield(std::function<void()> yield) { m_yield = std::move(yield); }
    // Called after a successful run (the project's "database changed" flag).
    void setOnDatabaseChanged(std::function<void()> changed) { m_databaseChanged = std::move(changed); }

    // sourceRows counts the header row; selectedRows are the source rows to import in
    // ascending order. True when every selected row was written.
    bool run(int sourceRows, const std::vector<int> &selectedRows, const RowBuilder &build);

    const ImportCommitted &committed() const { return m_committed; }

private:
    // The key of the first of count new records: the one after the table's largest (1
    // for an empty table or one of keys below 1). Nothing when the largest cannot be read
    // or count keys do not fit below the highest a key can be (the operator is told).
    std::optional<qint64> firstRecordNumber(qsizetype count);
    bool fail();

    SQLiteWrapper &m_db;
    ImportRunState &m_state;
    ImportErrorLog &m_errors;
    std::function<void()> m_yield;
    std::function<void()> m_databaseChanged;
    bool m_transactionOpen = false;
    int m_rowsInBatch = 0;
    int m_lastRowInBatch = 0;
    ImportCommitted m_committed;
};
