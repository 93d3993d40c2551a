#pragma once

// The source grid of a taken snapshot as a grid of cells, so the worker applies the
// same matching rules the dialog applies to its grid control; and the kind code of a
// matching grid's type text.

#include "ImportSnapshot.h"

#include <QString>

class SnapshotSourceGrid : public ImportGridText
{
public:
    SnapshotSourceGrid(const ImportSnapshot &snapshot, int columns) : m_snapshot(snapshot), m_columns(columns) {}
    int rowCount() const override { return m_snapshot.sourceRowCount(); }
    int columnCount() const override { return m_columns; }
    QString text(int row, int column) const override { return m_snapshot.GetSourceCellText(row, column); }

private:
    const ImportSnapshot &m_snapshot;
    int m_columns;
};

// 11 for "Image", 12 for "LString", else 10 (String).
inline int ImportFieldKind(const QString &kindText)
{
    if (kindText == QLatin1String("Image"))
        return 11;
    if (kindText == QLatin1String("LString"))
        return 12;
    return 10;
}
