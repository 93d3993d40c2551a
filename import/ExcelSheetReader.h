#pragma once

// One sheet of a workbook as the Excel import's source grid shows it: a table of cell
// texts whose row 0 is the sheet's first row (the column names) and whose column 0
// is left for the row numbers, so grid cell (r, c) holds sheet row r + 1, column c
// (A is 1). The reading needs no window: the dialog, the tests and the benchmark use it
// alike. A workbook's file is read into memory whole and never kept open or locked; an
// .xlsx sheet is unpacked when it is chosen, and only the sheet chosen last is kept.

#include "foundation/Result.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class XlsSheet;
class XlsWorkbook;
class XlsxSheet;
class XlsxWorkbook;

class ExcelTextTable
{
public:
    ExcelTextTable() = default;
    // rows counts the header row; columns the row-number column.
    ExcelTextTable(int rows, int columns);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    const QString &text(int row, int column) const;
    void setText(int row, int column, QString text);

private:
    int m_rows = 0;
    int m_columns = 0;
    std::vector<QString> m_cells;
};

// The texts of an .xlsx sheet. Its size: every cell that holds a text other than "" or
// a single blank extends the table to its row and column, and any cell above the last
// such row widens it to its column (so a formatted empty cell there counts). Numbers
// and dates show through the number format their style applies, booleans read "TRUE"
// or "FALSE", an error only when the cell has a format. A sheet that would span more
// than ten million cells is refused.
Result<ExcelTextTable> ReadXlsxSheetText(const XlsxSheet &sheet);
// The texts of an .xls worksheet over its total rows and columns: whole numbers in
// digits, other numbers "%f", formulas their cached value, booleans "TRUE"/"FALSE".
Result<ExcelTextTable> ReadXlsSheetText(const XlsSheet &sheet);

// A cell again without its number format, for the date and time reformatting: .xlsx
// booleans "TRUE"/"FALSE", numbers and dates in their plain form, errors empty; .xls
// numbers in digits when whole, else "%f".
QString PlainXlsxCellText(const XlsxSheet &sheet, int gridRow, int gridColumn);
QString PlainXlsCellText(const XlsSheet &sheet, int gridRow, int gridColumn);

// A workbook chosen by the operator: .xls by its extension (any case), else .xlsx.
class ExcelWorkbookFile
{
public:
    ExcelWorkbookFile();
    ~ExcelWorkbookFile();
    ExcelWorkbookFile(ExcelWorkbookFile &&) noexcept;
    ExcelWorkbookFile &operator=(ExcelWorkbookFile &&) noexcept;

    // Fails for a file that cannot be read, is no workbook of its kind, is damaged, or
    // (.xlsx) has no workbook view.
    static Result<ExcelWorkbookFile> load(const QString &path);

    bool isXlsx() const { return m_xlsx != nullptr; }
    QStringList sheetNames() const;
    int sheetCount() const { return int(sheetNames().size()); }
    // The sheet at a 0-based index; a failure for an index the workbook has not.
    Result<ExcelTextTable> readSheet(int index) const;
    // The plain text of grid cell (row, column) of the sheet at the index.
    QString plainCellText(int sheetIndex, int gridRow, int gridColumn) const;

private:
    // The .xlsx sheet read last, with its index.
    const XlsxSheet *xlsxSheet(int index, QString *failure) const;

    std::unique_ptr<XlsxWorkbook> m_xlsx;
    std::unique_ptr<XlsWorkbook> m_xls;
    mutable std::unique_ptr<XlsxSheet> m_xlsxSheet;
    mutable int m_xlsxSheetIndex = -1;
};
