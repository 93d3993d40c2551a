#pragma once

// The data side of a flex grid: a table model whose cells carry text, a picture, a back
// colour and a check state under the roles of FlexGridTypes.h. The grid asks it to
// change its size and to clear its cells; a model that derives its size from its own
// data (a record window) refuses sizes it does not have.

#include <QAbstractTableModel>

#include <functional>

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

protected:
    // For a model that takes any size: stores the new size in rowCount and columnCount
    // between the view's begin and end signals, columns first; dropOutside runs while
    // a shrink's rows or columns are being removed, once the smaller size is stored.
    bool changeSize(int &rowCount, int &columnCount, int rows, int columns, const std::function<void()> &dropOutside);
};
