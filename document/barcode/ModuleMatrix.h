#pragma once

// The module matrix of a two-dimensional symbol, row by row, as zint lays it out.

#include <QVector>

struct ModuleMatrix
{
    int rows = 0;
    int columns = 0;
    QVector<bool> modules; // rows x columns, row-major

    bool at(int row, int column) const { return modules[row * columns + column]; }
};
