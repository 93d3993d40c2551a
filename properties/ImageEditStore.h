#pragma once

// Where Apply and Apply All put a record's image settings: the record grid's rows
// mapped to INDEX_, the text written into the field's "_CONFIG" column of the card
// table, and the record shown again once several rows were written.

#include "database/ImageEditSettings.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class SQLiteWrapper;

// The record grid as the image edit dialog reads it.
class ImageEditGrid
{
public:
    virtual ~ImageEditGrid() = default;
    virtual int currentRow() const = 0;
    // Header rows included.
    virtual int rowCount() const = 0;
    // In selection order; an entry of -1 ends the list.
    virtual QList<int> selectedRows() const = 0;
    // INDEX_ of a grid row (any 64-bit key); nothing for a row that is no record row.
    virtual std::optional<qint64> recordIndex(int row) const = 0;
};

class ImageEditStore
{
public:
    // Posts UM_SHOWRECORD with a grid row (and 0) to the frame.
    using ShowRecord = std::function<void(int row)>;

    ImageEditStore(SQLiteWrapper &database, const ImageEditGrid &grid, ShowRecord showRecord);

    enum class Outcome { Stored, NoRecords };
    // Writes the text for the record of the row; "M0068" and nothing written when the
    // card table holds no record. A failed write has been reported by the wrapper.
    Outcome applyToRow(int row, const QString &fieldName, const ImageEditSettings &settings);
    // Writes the text for every selected row in selection order, in one transaction,
    // each failure reported and the next row written; then shows the first of them (-1
    // when none). Nothing happens when the grid has no rows. Returns the rows collected.
    QList<int> applyToSelected(const QString &fieldName, const ImageEditSettings &settings);
    // The record grid's current row.
    int currentRow() const { return m_grid.currentRow(); }

private:
    bool write(int row, const QString &column, const QString &text);

    SQLiteWrapper &m_database;
    const ImageEditGrid &m_grid;
    ShowRecord m_showRecord;
};
