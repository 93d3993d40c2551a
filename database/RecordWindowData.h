#pragma once

// The record query's order and one window of its records, as the record loader hands
// them to the GUI thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The INDEX_ values of every record of the record query, in grid order. Built whole,
// then shared read-only: a reader keeps the snapshot it took.
using IndexSnapshot = std::shared_ptr<const std::vector<qint64>>;

// Up to 50 records read by key, without their picture columns.
struct RecordWindowData
{
    quint64 request = 0;    // the loader request it answers
    quint64 generation = 0; // the records' generation it was read at
    int begin = 0;          // snapshot position of the first row
    QStringList columns;    // column names, picture columns left out
    QList<qint64> keys;     // INDEX_ of each row
    QList<QStringList> rows; // each row's values in column order
    QString error;          // a failure, for the GUI thread to report

    // The value of a column in a row; empty when either is missing.
    QString value(int row, const QString &column) const
    {
        const qsizetype c = columns.indexOf(column);
        return c < 0 || row < 0 || row >= rows.size() ? QString() : rows[row].value(c);
    }
};
