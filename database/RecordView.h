#pragma once

// What the database manager asks of the record grid page: rows, the window's values and
// colours, the top row, the saved selection and the filter combos. The record grid page
// implements it; with none installed there is no grid to fill.

#include "DatabaseRecords.h"
#include "RecordWindowData.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class RecordView
{
public:
    virtual ~RecordView() = default;

    // Header rows included: records + 2.
    virtual void setRowCount(int rows) = 0;
    // The field columns, one per binding, then one hidden column per picture settings
    // column of the table, in table order.
    virtual void setHeaders(const QList<BindingEntry> &bindings, const QStringList &hiddenColumns) = 0;
    // The columns laid out now, the three fixed ones included.
    virtual int columnCount() const = 0;
    // The window's rows with their colours (nothing: the row keeps its colour).
    virtual void showWindow(const RecordWindowData &window, const QList<std::optional<std::uint32_t>> &colours) = 0;
    virtual void setTopRow(int row) = 0;
    virtual void saveSelection() = 0;
    virtual void restoreSelection() = 0;
    virtual void initFilterCombos() = 0;
    // The row becomes the only selected row and the current one (a search's jump).
    virtual void SelectRow(int row) = 0;
    // No row selected any more (the current row stays); an edit in place ends, its text kept.
    virtual void clearSelection() = 0;
    // The value of the record's column as the grid holds it on the row; nothing when the
    // row is outside the window read last or holds another record.
    virtual std::optional<QString> heldValue(int row, qint64 key, const QString &column) const
    {
        Q_UNUSED(row);
        Q_UNUSED(key);
        Q_UNUSED(column);
        return std::nullopt;
    }
};
