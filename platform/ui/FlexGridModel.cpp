/*
 * Resizes a table in up to two steps, columns and then rows, each wrapped in the signals Qt needs
 * to keep views and persistent indexes in step with the model.
 */
#include "FlexGridModel.h"

bool FlexGridModel::changeSize(int &rowCount, int &columnCount, int rows, int columns,
                               const std::function<void()> &dropOutside)
{
    if (rows < 0 || columns < 0)
        return false;
    if (columns < columnCount) {
        // Qt takes inclusive ranges: going from 5 columns to 3 removes 3 to 4.
        beginRemoveColumns({}, columns, columnCount - 1);
        columnCount = columns;
        dropOutside();
        endRemoveColumns();
    } else if (columns > columnCount) {
        beginInsertColumns({}, columnCount, columns - 1);
        columnCount = columns;
        endInsertColumns();
    }
    if (rows < rowCount) {
        beginRemoveRows({}, rows, rowCount - 1);
        rowCount = rows;
        dropOutside();
        endRemoveRows();
    } else if (rows > rowCount) {
        beginInsertRows({}, rowCount, rows - 1);
        rowCount = rows;
        endInsertRows();
    }
    return true;
}
