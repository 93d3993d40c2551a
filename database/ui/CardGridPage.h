#pragma once

// What the card dialogs need of the record grid page: its rows and selection, reloading
// the record window around a row, selecting a row and showing a record on the preview
// pane. RecordGridCardPage is the database workspace's record grid seen this way.

#include <QList>

class CardGridPage
{
public:
    virtual ~CardGridPage() = default;
    // Rows of the record grid: the two header rows and one per record of the query.
    virtual int rowCount() = 0;
    virtual int currentRow() = 0;
    // The operator's selected rows, header rows included when they are selected.
    virtual QList<int> selectedRows() = 0;
    // Makes the row current and reloads the record window around it; false when the
    // records could not be read.
    virtual bool reloadAround(int row) = 0;
    // The row becomes the current and only selected one.
    virtual void selectRow(int row) = 0;
    virtual void showRecord(int row, bool select) = 0;
};
