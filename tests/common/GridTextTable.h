#pragma once

// A grid's cell texts as a plain table, for the import tests' matching and source grids.

#include "import/ImportSnapshot.h"

#include <QList>
#include <QStringList>

class GridTextTable : public ImportGridText
{
public:
    QList<QStringList> cells;
    int rowCount() const override { return int(cells.size()); }
    int columnCount() const override { return cells.isEmpty() ? 0 : int(cells.first().size()); }
    QString text(int row, int column) const override { return cells.value(row).value(column); }
};
