#pragma once

// One worksheet of an .xls (Excel 97-2003) workbook: its name and its cells, with
// rows and columns counted from 0 as the file stores them.

#include <QString>

#include <vector>

enum class XlsCellType : quint8 {
    Undefined,    // blank cells and places without a cell
    Integer,      // a whole number stored as such (RK)
    Double,
    NarrowString, // text stored with 8 bits a character (Latin-1)
    WideString,   // text stored with 16 bits a character
    Formula,      // see formulaResult() for the cached value
    Boolean,
    Error,
};

enum class XlsFormulaResult : quint8 { None, Number, String, Boolean, Error, Empty };

class XlsCell
{
public:
    int row() const { return m_row; }
    int column() const { return m_column; }
    XlsCellType type() const { return m_type; }
    // The value: integers, doubles and numeric formula results; booleans as 0 or 1.
    double number() const { return m_number; }
    int integer() const { return int(m_number); }
    XlsFormulaResult formulaResult() const { return m_result; }
    // Strings and string formula results; "TRUE"/"FALSE"; error texts such as "#DIV/0!";
    // numbers as the shortest decimal that reads back to the same value.
    QString text() const;

private:
    friend class XlsWorkbook;
    QString m_text;
    double m_number = 0;
    int m_row = 0;
    int m_column = 0;
    XlsCellType m_type = XlsCellType::Undefined;
    XlsFormulaResult m_result = XlsFormulaResult::None;
};

class XlsSheet
{
public:
    static constexpr int maxRows = 65536;
    static constexpr int maxColumns = 256;

    const QString &name() const { return m_name; }
    // Whether the name was stored with 16 bits a character.
    bool nameIsWide() const { return m_nameWide; }
    // One past the last row and column that hold a cell (or that the sheet's
    // dimensions declare, when larger).
    int totalRows() const { return m_totalRows; }
    int totalColumns() const { return m_totalColumns; }
    // Row by row, each row from the first column.
    const std::vector<XlsCell> &cells() const { return m_cells; }
    // The cell at (row, column), 0-based; null where the sheet has none.
    const XlsCell *cell(int row, int column) const;

private:
    friend class XlsWorkbook;
    QString m_name;
    bool m_nameWide = false;
    int m_totalRows = 0;
    int m_totalColumns = 0;
    std::vector<XlsCell> m_cells;
};
