#pragma once

// One cell that exists in a worksheet of an .xlsx workbook: where it is, its type, its
// value, and the style it refers to. Cells that are not in the file do not exist. A
// cell's text is held by its sheet (or the workbook's shared strings), so a cell is
// small and valid as long as its sheet.

#include <QString>

enum class CellType : quint8 {
    Empty,         // exists (usually for its format) but holds no value
    Boolean,
    Date,          // an ISO 8601 date written as such
    Error,         // #DIV/0!, #N/A, ...
    InlineString,
    Number,        // also a formula whose cached result is a number
    SharedString,
    FormulaString, // a formula whose cached result is text
};

// "empty", "boolean", "date", "error", "inline_string", "number", "shared_string",
// "formula_string": the names the program logs.
QString cellTypeName(CellType type);

// A cell's number format: its id (0-49 built in, 164 on custom), its code, and whether
// the cell's style applies it.
struct NumberFormat
{
    int id = 0;
    QString code = QStringLiteral("General");
    bool applied = false;
};

class XlsxCell
{
public:
    int column() const { return m_column; } // 1 is column A
    int row() const { return m_row; }       // 1-based
    CellType type() const { return m_type; }
    // The value as a number: numbers, dates as serials, booleans as 0 or 1.
    double number() const { return m_number; }
    bool boolean() const { return m_number != 0; }
    bool hasFormula() const { return m_formula; }
    // Whether the cell refers to a style of the workbook.
    bool hasFormat() const { return m_style >= 0; }
    int styleIndex() const { return m_style; }
    // The cell's text without its number format: numbers in their General form
    // (44927 -> "44927", 1E-10 -> "1E-10"), booleans "TRUE" or "FALSE",
    // errors as written, strings and dates as stored; empty cells give "".
    QString text() const;

private:
    friend class XlsxSheet;
    const QString *m_text = nullptr;
    double m_number = 0;
    int m_row = 0;
    int m_style = -1;
    quint16 m_column = 0;
    CellType m_type = CellType::Empty;
    bool m_formula = false;
};
