#pragma once

// Writes a new .xlsx workbook: one sheet with a workbook view, text cells. What the
// record export needs, readable by other spreadsheet programs and by XlsxWorkbook.

#include "foundation/Result.h"

#include <QString>

#include <map>
#include <utility>

class XlsxWriter
{
public:
    // The sheet's title; characters a sheet name cannot hold are dropped, and it is
    // cut to 31 characters ("Sheet1" when nothing is left).
    explicit XlsxWriter(const QString &sheetTitle = QStringLiteral("Sheet1"));

    const QString &sheetTitle() const { return m_title; }
    // A new workbook always has its view.
    bool hasView() const { return true; }

    // Text into the cell at (column, row), both 1-based; a place outside the sheet
    // (beyond column XFD or row 1,048,576) or a text over 32,767 characters is refused.
    Status setCell(int column, int row, const QString &text);

    // The workbook file's bytes.
    Result<QByteArray> toBytes() const;
    // Writes the file, replacing an existing one only once the new one is complete.
    Status save(const QString &path) const;

private:
    QString m_title;
    std::map<std::pair<int, int>, QString> m_cells; // (row, column) -> text
};
