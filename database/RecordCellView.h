#pragma once

// The record grid cell by cell, as the record writes change it: rows reserved, row
// colours and heights, cell texts and pictures, the selection and the current row.
// Grid rows 0 and 1 are the header rows; columns 0 to 2 precede the field columns.
// The record grid page implements it; with none installed the writes touch no grid.

#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>

class RecordCellView
{
public:
    virtual ~RecordCellView() = default;

    virtual int rowCount() const = 0;
    virtual void setRowCount(int rows) = 0;
    // Selected rows in the order the grid reports them.
    virtual QList<int> selectedRows() const = 0;
    virtual void setCurrentRow(int row) = 0;
    // 0x00BBGGRR.
    virtual void setRowColour(int row, std::uint32_t colour) = 0;
    virtual void setRowHeight(int row, int twips) = 0;
    virtual void setCellText(int row, int column, const QString &text) = 0;
    // A null picture removes the cell's picture; pictures show centred.
    virtual void setCellPicture(int row, int column, const QImage &picture) = 0;
};
