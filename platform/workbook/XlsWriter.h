#pragma once

// Writes an .xls (Excel 97-2003) workbook: one worksheet of text cells, stored with
// 16 bits a character, in the smallest record set other spreadsheet programs accept.

#include "foundation/Result.h"

#include <QString>

#include <map>
#include <utility>

class XlsWriter
{
public:
    // Characters a sheet name cannot hold are dropped; cut to 31 ("Sheet1" when empty).
    explicit XlsWriter(const QString &sheetName = QStringLiteral("Sheet1"));

    const QString &sheetName() const { return m_name; }
    // Text into the cell at (row, column), both 0-based. A worksheet holds 65,536 rows
    // and 256 columns and a cell at most 32,767 characters; more is refused.
    Status setCell(int row, int column, const QString &text);

    QByteArray toBytes() const;
    // Writes the file, replacing an existing one only once the new one is complete.
    Status save(const QString &path) const;

private:
    QString m_name;
    std::map<std::pair<int, int>, QString> m_cells; // (row, column) -> text
};
