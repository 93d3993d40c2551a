#pragma once

// The record grid as the image edit dialog reads it: the current row, the row count,
// the selected rows in selection order, and each row's INDEX_ through the database
// manager's row mapping.

#include "properties/ImageEditStore.h"

#include <functional>

class CVSFlexGrid;

class RecordGridSelection : public ImageEditGrid
{
public:
    using RecordIndex = std::function<std::optional<qint64>(int row)>;

    // Neither is owned; the grid outlives this object.
    RecordGridSelection(const CVSFlexGrid &grid, RecordIndex recordIndex);

    int currentRow() const override;
    int rowCount() const override;
    QList<int> selectedRows() const override;
    std::optional<qint64> recordIndex(int row) const override;

private:
    const CVSFlexGrid &m_grid;
    RecordIndex m_recordIndex;
};
