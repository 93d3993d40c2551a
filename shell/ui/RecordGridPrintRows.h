#pragma once

// The database view's record grid as the print command reads it: its rows, the
// operator's selection and each row's colour (the record's print state).

#include "foundation/controls/ui/SpreadList.h"
#include "printer/PrinterSelection.h"

class RecordGridPrintRows : public PrintGridRows
{
public:
    explicit RecordGridPrintRows(SpreadList &grid) : m_grid(grid) {}

    int rowCount() const override { return m_grid.rows(); }
    int selectedCount() const override { return m_grid.selectedRows(); }
    QList<int> selectedRows() const override { return m_grid.GetSelectedRows(); }
    uint32_t rowBackColor(int row) const override { return m_grid.GetRowBackColor(row); }
    void setRowSelected(int row) override { m_grid.SetIsSelected(row, true); }

private:
    SpreadList &m_grid;
};
