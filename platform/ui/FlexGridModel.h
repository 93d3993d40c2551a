#pragma once

// The data side of a flex grid: a table model whose cells carry text, a picture, a back
// colour and a check state under the roles of FlexGridTypes.h. The grid asks it to
// change its size and to clear its cells; a model that derives its size from its own
// data (a record window) refuses sizes it does not have.

#include <QAbstractTableModel>

class FlexGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // False, and nothing changes, when the model cannot take this size.
    virtual bool resizeGrid(int rows, int columns) = 0;
    // Empties every cell's text, picture and check box; the size stays.
    virtual void clearCells() = 0;
    // True when the model shows row numbers in column 0 by itself.
    virtual bool numbersRows() const { return false; }
};
