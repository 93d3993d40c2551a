#pragma once

// One worksheet of an .xlsx workbook: its title and the cells that exist in it, walked
// row by row or column by column, or looked up by position.

#include "foundation/Result.h"
#include "platform/workbook/XlsxCell.h"
#include "platform/workbook/XlsxStyles.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct CellRange
{
    int firstColumn = 0;
    int firstRow = 0;
    int lastColumn = 0;
    int lastRow = 0;
    bool isEmpty() const { return lastRow == 0; }
    int rowCount() const { return isEmpty() ? 0 : lastRow - firstRow + 1; }
    int columnCount() const { return isEmpty() ? 0 : lastColumn - firstColumn + 1; }
};

class XlsxSheet
{
public:
    static constexpr int maxRows = 1048576;
    static constexpr int maxColumns = 16384;

    // Reads a worksheet part. Shared strings are the workbook's; a cell that refers to
    // one it does not have, or a position outside the sheet, is a format error. With
    // maxCells above 0, a sheet whose dimension spans more cells than that (rows times
    // columns, a column more for the row numbers), or that holds more, is refused as it is
    // read: its cells are let go and the sheet keeps only its title and the reason.
    // The dimension is believed only when the part is large enough to hold that many
    // cells (kLeastCellBytes each); otherwise the cells are counted as they are read.
    static Result<XlsxSheet> parse(QByteArray xml, const QString &title,
                                   std::shared_ptr<const std::vector<QString>> sharedStrings,
                                   std::shared_ptr<const XlsxStyles> styles, qint64 maxCells = 0);
    // The workbook's shared strings at the indices a sheet's cells use (ascending, each
    // once), in their order, ending before the first index the workbook does not have.
    using SharedStringFetch = std::function<Result<std::vector<QString>>(const std::vector<quint32> &indices)>;
    // The same, with only the shared strings the sheet uses fetched once its cells are read.
    static Result<XlsxSheet> parse(QByteArray xml, const QString &title, const SharedStringFetch &sharedStrings,
                                   std::shared_ptr<const XlsxStyles> styles, qint64 maxCells = 0);
    // A sheet refused before any of its cells was kept.
    static XlsxSheet refused(const QString &title, const QString &reason);
    // The reason a sheet spanning more than maxCells cells is refused, from the start of
    // its part (the dimension written before the cells) whose whole unpacks to partBytes;
    // empty when the start declares no such dimension, or one the part cannot hold.
    static QString dimensionRefusal(QByteArray partStart, qint64 maxCells, qint64 partBytes);
    // The fewest bytes a cell is written in ("<c/>").
    static constexpr qint64 kLeastCellBytes = 4;

    // Cells point at the texts the sheet holds: a sheet moves but is never copied.
    XlsxSheet(XlsxSheet &&) = default;
    XlsxSheet &operator=(XlsxSheet &&) = default;
    XlsxSheet(const XlsxSheet &) = delete;
    XlsxSheet &operator=(const XlsxSheet &) = delete;

    const QString &title() const { return m_title; }
    // Why the sheet was refused (it then has no cells); empty for a sheet that was read.
    const QString &refusal() const { return m_refusal; }

    // Row by row, each row from column A on.
    const std::vector<XlsxCell> &cells() const { return m_cells; }
    // Column by column, each column from the top.
    std::vector<const XlsxCell *> cellsByColumn() const;
    // The cell at (column, row), both 1-based; null when the sheet has no cell there.
    const XlsxCell *cell(int column, int row) const;

    // The rows and columns spanned by the cells that hold a value (empty cells skipped).
    CellRange usedRange() const;
    int rowCount() const { return usedRange().rowCount(); }
    int columnCount() const { return usedRange().columnCount(); }

    NumberFormat numberFormat(const XlsxCell &cell) const;
    // The cell as a reader sees it: a number or date through the number format its
    // style applies (in the 1900 date system), every other cell its text().
    QString shownText(const XlsxCell &cell) const;

private:
    XlsxSheet() = default;
    void indexRows();
    const QString *keep(QString text);

    QString m_title;
    QString m_refusal;
    std::vector<XlsxCell> m_cells;
    // Where each row's cells begin in m_cells: row r spans [m_rowStarts[r - 1], m_rowStarts[r]).
    std::vector<quint32> m_rowStarts;
    std::shared_ptr<const XlsxStyles> m_styles;
    std::shared_ptr<const std::vector<QString>> m_sharedStrings;
    std::deque<QString> m_texts; // the sheet's own texts; a deque keeps their places
};

// Spreadsheet column letters of a 1-based column: 1 "A", 26 "Z", 27 "AA".
QString columnLetters(int column);
