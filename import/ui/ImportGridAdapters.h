#pragma once

// The import machinery's views of a grid control: its cell texts for the snapshot,
// and the matching grid's columns 3 and 4 for the saved field matchings; and the
// sources a source grid shows through its text model.

#include "import/ExcelSheetReader.h"
#include "import/ImportBindingData.h"
#include "import/ImportSnapshot.h"
#include "import/TextRecordReader.h"

#include "foundation/DropOffGuiThread.h"
#include "platform/ui/CVSFlexGrid.h"
#include "platform/ui/FlexTextModel.h"

#include <vector>

// A source grid's texts as they were when the snapshot was taken.
class FrozenGridText : public ImportGridText
{
public:
    explicit FrozenGridText(FlexTextTable table) : m_table(std::move(table)) {}
    int rowCount() const override { return m_table.rowCount(); }
    int columnCount() const override { return m_table.columnCount(); }
    QString text(int row, int column) const override { return m_table.text(row, column); }

private:
    FlexTextTable m_table;
};

class FlexGridText : public BindingGrid
{
public:
    explicit FlexGridText(CVSFlexGrid &grid) : m_grid(grid) {}
    int rowCount() const override { return m_grid.rows(); }
    int columnCount() const override { return m_grid.cols(); }
    QString text(int row, int column) const override { return m_grid.textMatrix(row, column); }
    void setText(int row, int column, const QString &text) override { m_grid.setTextMatrix(row, column, text); }
    // A grid over a text model hands over what it shows without reading a cell.
    std::shared_ptr<const ImportGridText> frozenCopy() const override
    {
        if (const auto *model = qobject_cast<const FlexTextModel *>(m_grid.gridModel()))
            return std::make_shared<FrozenGridText>(model->table());
        return nullptr;
    }

private:
    CVSFlexGrid &m_grid;
};

// The lines of a text file as a source grid shows them: line 1 in row 0, field f in
// column f + 1; fields past the header's are not shown.
class TextRecordsSource : public FlexTextSource
{
public:
    explicit TextRecordsSource(TextRecords records)
        : m_records(std::move(records)), m_columns(m_records.headerCells() + 1)
    {
    }
    ~TextRecordsSource() override { m_records.releasePages(); }
    TextRecordsSource(const TextRecordsSource &) = delete;
    TextRecordsSource &operator=(const TextRecordsSource &) = delete;
    int columnCount() const { return m_columns; }
    int rowCount() const { return int(m_records.rowCount()); }
    QString text(int row, int column) const override
    {
        if (column < 1 || column >= m_columns)
            return QString();
        return m_records.cell(row, column - 1);
    }

private:
    TextRecords m_records;
    int m_columns;
};

// A sheet's texts as the source grid shows them (column 0 left to the row numbers).
class SheetTextSource : public FlexTextSource
{
public:
    explicit SheetTextSource(ExcelTextTable table) : m_table(std::move(table)) {}
    int columnCount() const { return m_table.columnCount(); }
    int rowCount() const { return m_table.rowCount(); }
    QString text(int row, int column) const override
    {
        if (row < 0 || row >= m_table.rowCount() || column < 1 || column >= m_table.columnCount())
            return QString();
        return m_table.text(row, column);
    }

private:
    ExcelTextTable m_table;
};

// Frees what a source grid shows on a worker: the buffers of a large text source take
// the window a tenth of a second to give back.
inline void FreeSourceOffGuiThread(FlexTextModel &model)
{
    DropOffGuiThread(model.takeSource());
}

// The grid's selected rows in row order, listed once: asking the grid row by row would
// list its whole selection again for every row.
inline std::vector<int> SelectedGridRows(const CVSFlexGrid &grid)
{
    const QList<int> listed = grid.selectedRowList();
    return std::vector<int>(listed.cbegin(), listed.cend());
}
