#pragma once

// Excel add: one card's values from single cells of a workbook, as the project's
// "<project>_Excel_add.bnd" file names them. Each line of that file is a cell
// reference (a column digit 1-9 for A-I, then the row number: "25" is B5) and, after a
// comma, the design field the cell feeds. The workbook is read into memory and never
// kept open.

#include "foundation/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class XlsWorkbook;
class XlsxWorkbook;

struct ExcelAddEntry
{
    QString reference;
    QString field;

    bool operator==(const ExcelAddEntry &) const = default;
};

// The entries of a binding file, whole lines in file order, trimmed. A file that is
// valid UTF-8 is read as such, any other in the ANSI code page.
QList<ExcelAddEntry> ParseExcelAddBinding(const QByteArray &bytes);

// The (column, row) of a reference, both from 1; nothing for a reference that is not a
// digit followed by a row number.
std::optional<std::pair<int, int>> ExcelAddCell(const QString &reference);

class ExcelAddWorkbook
{
public:
    ExcelAddWorkbook();
    ~ExcelAddWorkbook();
    ExcelAddWorkbook(ExcelAddWorkbook &&) noexcept;
    ExcelAddWorkbook &operator=(ExcelAddWorkbook &&) noexcept;

    // .xls by its extension (the first worksheet), else .xlsx (the active sheet, which
    // needs a workbook view).
    static Result<ExcelAddWorkbook> load(const QString &path);

    // The cell's text: .xlsx numbers and dates as their number format shows them,
    // booleans "TRUE"/"FALSE", strings, empty and error cells nothing; .xls whole numbers
    // in digits, other numbers "%f", strings; anything else nothing.
    QString cellText(int column, int row) const;

private:
    std::unique_ptr<XlsxWorkbook> m_xlsx;
    std::unique_ptr<XlsWorkbook> m_xls;
};
