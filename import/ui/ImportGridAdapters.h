#pragma once

// The import machinery's views of a grid control: its cell texts for the snapshot,
// and the matching grid's columns 3 and 4 for the saved field matchings.

#include "import/ImportBindingData.h"
#include "import/ImportSnapshot.h"

#include "platform/ui/CVSFlexGrid.h"

#include <vector>

class FlexGridText : public BindingGrid
{
public:
    explicit FlexGridText(CVSFlexGrid &grid) : m_grid(grid) {}
    int rowCount() const override { return m_grid.rows(); }
    int columnCount() const override { return m_grid.cols(); }
    QString text(int row, int column) const override { return m_grid.textMatrix(row, column); }
    void setText(int row, int column, const QString &text) override { m_grid.setTextMatrix(row, column, text); }

private:
    CVSFlexGrid &m_grid;
};

// The grid's selected rows in row order, listed once: asking the grid row by row would
// list its whole selection again for every row.
inline std::vector<int> SelectedGridRows(const CVSFlexGrid &grid)
{
    const QList<int> listed = grid.selectedRowList();
    return std::vector<int>(listed.cbegin(), listed.cend());
}
