/*
 * Reads a worksheet of an .xls or .xlsx workbook into a plain text table. ExcelWorkbookFile::load
 * picks the reader and keeps one of the two workbooks; readSheet and plainCellText branch on which
 * one is set. Both formats end in the same layout: rows count from 0 and column 0 stays empty,
 * with the sheet's first column in column 1. A table's size is checked before it is made. Of an
 * .xlsx file one sheet is held at a time, shared by readSheet and plainCellText.
 */
#include "ExcelSheetReader.h"

#include "foundation/StringUtils.h"

#include "platform/workbook/XlsWorkbook.h"
#include "platform/workbook/XlsxSheet.h"
#include "platform/workbook/XlsxWorkbook.h"

#include <QFileInfo>

#include <cmath>

namespace {

// ExcelTextTable::text returns a reference, so the empty text for a cell outside the table must
// outlive the call.
const QString kNoText;

// Just an empty text and a single blank count as blank; two blanks are content.
bool isBlankText(const QString &text)
{
    return text.isEmpty() || text == QStringLiteral(" ");
}

QString xlsxCellText(const XlsxSheet &sheet, const XlsxCell &cell)
{
    switch (cell.type()) {
    case CellType::Empty:
        return QString();
    case CellType::Boolean:
        return cell.boolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellType::Date:
    case CellType::Number:
        return sheet.shownText(cell);
    case CellType::Error:
        return cell.hasFormat() ? cell.text() : QString();
    case CellType::InlineString:
    case CellType::SharedString:
        return cell.text();
    case CellType::FormulaString: {
        const NumberFormat format = sheet.numberFormat(cell);
        // A formula's text goes through the cell's text format only if one applies; otherwise it
        // is shown as stored.
        if (!cell.hasFormat() || !format.applied)
            return cell.text();
        return QString::fromUtf8(Utils::ApplyExcelTextFormat(format.code.toUtf8(), cell.text().toUtf8()));
    }
    }
    return QString();
}

QString printedDouble(double value)
{
    return QString::asprintf("%f", value);
}

// .xls numbers: a whole number stored as such in digits, any other "%f".
QString xlsNumberText(const XlsCell &cell)
{
    if (cell.type() == XlsCellType::Integer)
        return QString::number(cell.integer());
    return printedDouble(cell.number());
}

QString xlsCellText(const XlsCell &cell)
{
    switch (cell.type()) {
    case XlsCellType::Integer:
    case XlsCellType::Double:
        return xlsNumberText(cell);
    case XlsCellType::NarrowString:
    case XlsCellType::WideString:
    case XlsCellType::Boolean:
        return cell.text();
    case XlsCellType::Formula:
        switch (cell.formulaResult()) {
        case XlsFormulaResult::Number:
            // A formula's number is printed with six decimals even when whole: 12 reads 12.000000.
            return printedDouble(cell.number());
        case XlsFormulaResult::String:
        case XlsFormulaResult::Boolean:
            return cell.text();
        default:
            return QString();
        }
    case XlsCellType::Undefined:
    case XlsCellType::Error:
        return QString();
    }
    return QString();
}

// A sheet whose used area is sparse can span far more cells than the file holds; a
// table past this many cells is refused before it is made.
constexpr qint64 kMaxTableCells = 10'000'000;

// The product is taken in 64 bits, as 1048576 rows by 16384 columns would overflow an int. Both
// callers count the empty column 0, which the message takes off again.
Status checkTableSize(int rows, int columns)
{
    if (qint64(rows) * qint64(columns) > kMaxTableCells)
        return Status::failure(QStringLiteral("The sheet spans %1 rows and %2 columns, more than can be shown.")
                                   .arg(rows)
                                   .arg(columns - 1));
    return Status::success();
}

} // namespace

// Negative sizes become 0. m_cells is sized from the clamped members, so the class must declare
// m_rows and m_columns before it.
ExcelTextTable::ExcelTextTable(int rows, int columns)
    : m_rows(std::max(0, rows)), m_columns(std::max(0, columns)), m_cells(size_t(m_rows) * size_t(m_columns))
{
}

const QString &ExcelTextTable::text(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return kNoText;
    // Cells lie row by row: in a table of 5 columns, row 2, column 3 is cell 13.
    return m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
}

void ExcelTextTable::setText(int row, int column, QString text)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return;
    m_cells[size_t(row) * size_t(m_columns) + size_t(column)] = std::move(text);
}

Result<ExcelTextTable> ReadXlsxSheetText(const XlsxSheet &sheet)
{
    if (!sheet.refusal().isEmpty())
        return Status::failure(sheet.refusal());
    int maxRow = 0;
    int maxColumn = 0;
    for (const XlsxCell *cell : sheet.cellsByColumn()) {
        // A blank cell adds no row, but it widens the table when it lies above the lowest row with
        // text found so far. With text in row 5, column 1 and then a blank cell in row 3, column
        // 4, the table gets 5 rows and reaches column 4. The result thus depends on the order of
        // cellsByColumn.
        if (cell->row() < maxRow) {
            maxColumn = std::max(maxColumn, cell->column());
        } else if (!isBlankText(cell->text())) {
            maxColumn = std::max(maxColumn, cell->column());
            maxRow = cell->row();
        }
    }
    if (Status size = checkTableSize(maxRow, maxColumn + 1); !size)
        return size;
    ExcelTextTable table(maxRow, maxColumn + 1);
    for (const XlsxCell &cell : sheet.cells()) {
        // Ending here relies on the cells coming in row order. A column past the last one skips
        // just that cell, as later ones may still fit.
        if (cell.row() > maxRow)
            break;
        if (cell.column() > maxColumn)
            continue;
        QString text = xlsxCellText(sheet, cell);
        if (!text.isEmpty())
            table.setText(cell.row() - 1, cell.column(), std::move(text));
    }
    return table;
}

Result<ExcelTextTable> ReadXlsSheetText(const XlsSheet &sheet)
{
    if (Status size = checkTableSize(sheet.totalRows(), sheet.totalColumns() + 1); !size)
        return size;
    ExcelTextTable table(sheet.totalRows(), sheet.totalColumns() + 1);
    for (const XlsCell &cell : sheet.cells()) {
        // These cells count rows and columns from 0, so the column moves by one and the row stays;
        // in ReadXlsxSheetText it is the row that moves.
        QString text = xlsCellText(cell);
        if (!text.isEmpty())
            table.setText(cell.row(), cell.column() + 1, std::move(text));
    }
    return table;
}

QString PlainXlsxCellText(const XlsxSheet &sheet, int gridRow, int gridColumn)
{
    // This lookup takes the column first and counts rows from 1; the one in PlainXlsCellText takes
    // the row first and counts both from 0.
    const XlsxCell *cell = sheet.cell(gridColumn, gridRow + 1);
    if (!cell || cell->type() == CellType::Error)
        return QString();
    return cell->text();
}

QString PlainXlsCellText(const XlsSheet &sheet, int gridRow, int gridColumn)
{
    const XlsCell *cell = sheet.cell(gridRow, gridColumn - 1);
    if (!cell)
        return QString();
    const bool number = cell->type() == XlsCellType::Integer || cell->type() == XlsCellType::Double
                        || (cell->type() == XlsCellType::Formula && cell->formulaResult() == XlsFormulaResult::Number);
    if (!number)
        return xlsCellText(*cell);
    const QString text = xlsNumberText(*cell);
    // A whole number read as a double loses its six zero decimals: 12.000000 reads 12.
    if (text.endsWith(QStringLiteral(".000000")))
        return text.left(text.size() - 7);
    return text;
}

// Defined here, where the workbook and sheet types are complete, as destroying them through
// std::unique_ptr needs.
ExcelWorkbookFile::ExcelWorkbookFile() = default;
ExcelWorkbookFile::~ExcelWorkbookFile() = default;
ExcelWorkbookFile::ExcelWorkbookFile(ExcelWorkbookFile &&) noexcept = default;
ExcelWorkbookFile &ExcelWorkbookFile::operator=(ExcelWorkbookFile &&) noexcept = default;

Result<ExcelWorkbookFile> ExcelWorkbookFile::load(const QString &path)
{
    ExcelWorkbookFile file;
    // The suffix alone decides, not the content, and any suffix but xls goes to the .xlsx reader.
    if (QFileInfo(path).suffix().toLower() == QStringLiteral("xls")) {
        Result<XlsWorkbook> xls = XlsWorkbook::load(path);
        if (!xls)
            return Status::failure(xls.message());
        file.m_xls = std::make_unique<XlsWorkbook>(xls.takeValue());
        return file;
    }
    // A sheet larger than the grid shows is refused as it is read, before its cells are
    // kept; the sheets are read when they are chosen.
    XlsxLimits limits;
    limits.maxSheetCells = kMaxTableCells;
    Result<XlsxWorkbook> xlsx = XlsxWorkbook::load(path, limits);
    if (!xlsx)
        return Status::failure(xlsx.message());
    if (!xlsx->hasView())
        return Status::failure(QStringLiteral("The workbook %1 has no workbook view.").arg(path));
    file.m_xlsx = std::make_unique<XlsxWorkbook>(xlsx.takeValue());
    return file;
}

QStringList ExcelWorkbookFile::sheetNames() const
{
    if (m_xlsx)
        return m_xlsx->sheetTitles();
    if (m_xls)
        return m_xls->sheetNames();
    return {};
}

// Callers must have checked m_xlsx. Though const, it replaces the held sheet, so a returned
// pointer lasts only until another index is asked for. failure is written only when the read
// fails.
const XlsxSheet *ExcelWorkbookFile::xlsxSheet(int index, QString *failure) const
{
    if (m_xlsxSheetIndex != index) {
        // The sheet before is let go first: only one is held at a time.
        m_xlsxSheet.reset();
        // Reset before the read, so that after a failed one the index does not match an empty
        // holder and the next call tries again.
        m_xlsxSheetIndex = -1;
        Result<XlsxSheet> sheet = m_xlsx->readSheet(index);
        if (!sheet) {
            *failure = sheet.message();
            return nullptr;
        }
        m_xlsxSheet = std::make_unique<XlsxSheet>(sheet.takeValue());
        m_xlsxSheetIndex = index;
    }
    return m_xlsxSheet.get();
}

Result<ExcelTextTable> ExcelWorkbookFile::readSheet(int index) const
{
    if (m_xlsx) {
        QString failure;
        if (const XlsxSheet *sheet = xlsxSheet(index, &failure))
            return ReadXlsxSheetText(*sheet);
        return Status::failure(failure);
    } else if (m_xls) {
        if (const XlsSheet *sheet = m_xls->sheet(index))
            return ReadXlsSheetText(*sheet);
    }
    // Reached when an .xls sheet is missing or no workbook is loaded; an .xlsx failure has
    // returned its own message above. The index counts from 0, the message from 1.
    return Status::failure(QStringLiteral("The workbook has no sheet %1.").arg(index + 1));
}

// A sheet that cannot be read gives the same empty text as an empty cell. Repeated calls for one
// .xlsx sheet use the held copy and read the file's sheet once.
QString ExcelWorkbookFile::plainCellText(int sheetIndex, int gridRow, int gridColumn) const
{
    if (m_xlsx) {
        QString failure;
        if (const XlsxSheet *sheet = xlsxSheet(sheetIndex, &failure))
            return PlainXlsxCellText(*sheet, gridRow, gridColumn);
    } else if (m_xls) {
        if (const XlsSheet *sheet = m_xls->sheet(sheetIndex))
            return PlainXlsCellText(*sheet, gridRow, gridColumn);
    }
    return QString();
}
