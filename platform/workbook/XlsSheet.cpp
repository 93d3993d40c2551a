/*
 * Turns a cell's stored value into text according to its type, and finds a cell by binary search.
 * The search depends on the cells being sorted by row and then column, which XlsWorkbook does
 * after reading a sheet.
 */
#include "platform/workbook/XlsSheet.h"

#include <algorithm>
#include <charconv>

namespace {

QString shortestDecimal(double value)
{
    char buffer[32];
    // Negative zero is replaced so that it prints as 0 and not -0.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value == 0 ? 0.0 : value);
    return error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString();
}

} // namespace

QString XlsCell::text() const
{
    switch (m_type) {
    case XlsCellType::Integer:
        return QString::number(integer());
    case XlsCellType::Double:
        return shortestDecimal(m_number);
    case XlsCellType::Boolean:
        return m_number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case XlsCellType::Formula:
        if (m_result == XlsFormulaResult::Number)
            return shortestDecimal(m_number);
        if (m_result == XlsFormulaResult::Boolean)
            return m_number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        // String and error results have their text stored; an empty result leaves it blank.
        return m_text;
    case XlsCellType::Undefined:
        return QString();
    default:
        return m_text;
    }
}

const XlsCell *XlsSheet::cell(int row, int column) const
{
    auto found = std::lower_bound(m_cells.begin(), m_cells.end(), std::make_pair(row, column),
                                  [](const XlsCell &cell, const std::pair<int, int> &place) {
                                      return cell.row() != place.first ? cell.row() < place.first
                                                                       : cell.column() < place.second;
                                  });
    // The search stops at the first cell not before the place, which may be a later cell, so both
    // coordinates are checked.
    if (found == m_cells.end() || found->row() != row || found->column() != column)
        return nullptr;
    return &*found;
}
