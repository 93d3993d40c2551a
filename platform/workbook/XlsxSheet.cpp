#include "platform/workbook/XlsxSheet.h"

#include "platform/workbook/NumberFormatter.h"
#include "platform/workbook/OoxmlText.h"
#include "platform/workbook/SerialDate.h"
#include "platform/workbook/XlsxXml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdlib>

namespace {

// "AB12" -> column 28, row 12; false for anything else or out of the sheet.
bool parseReference(const char *text, int &column, int &row)
{
    int c = 0;
    const char *p = text;
    while ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) {
        c = c * 26 + ((*p | 0x20) - 'a' + 1);
        if (c > XlsxSheet::maxColumns)
            return false;
        ++p;
    }
    if (*p == '$')
        ++p;
    int r = 0;
    const char *digits = p;
    while (*p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        if (r > XlsxSheet::maxRows)
            return false;
        ++p;
    }
    if (*p != 0 || p == digits || c == 0 || r == 0)
        return false;
    column = c;
    row = r;
    return true;
}

// The quick reading of an index as writers put it: digits only, at most nine of them;
// -1 for anything else, which the callers then read the slower, general way.
int parseIndex(const char *text)
{
    int value = 0;
    const char *p = text;
    while (*p >= '0' && *p <= '9' && p - text < 9)
        value = value * 10 + (*p++ - '0');
    return p == text || *p != 0 ? -1 : value;
}

bool parseNumber(const char *text, double &value)
{
    // Whole numbers of up to 15 digits, most numbers of a sheet, are exact as read here.
    const char *p = text[0] == '-' ? text + 1 : text;
    const char *digits = p;
    qint64 whole = 0;
    while (*p >= '0' && *p <= '9' && p - digits < 15)
        whole = whole * 10 + (*p++ - '0');
    if (*p == 0 && p != digits) {
        value = text[0] == '-' ? -double(whole) : double(whole);
        return true;
    }
    while (*text == ' ')
        ++text;
    const char *end = text + std::strlen(text);
    while (end > text && end[-1] == ' ')
        --end;
    if (text == end)
        return false;
    auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

} // namespace

QString cellTypeName(CellType type)
{
    static const char16_t *const names[] = {u"empty", u"boolean", u"date", u"error",
                                            u"inline_string", u"number", u"shared_string", u"formula_string"};
    return QString::fromUtf16(names[int(type)]);
}

QString XlsxCell::text() const
{
    switch (m_type) {
    case CellType::Number:
        return NumberFormatter::general(m_number);
    case CellType::Boolean:
        return m_number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellType::Empty:
        return QString();
    default:
        return m_text;
    }
}

QString columnLetters(int column)
{
    QString letters;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

Result<XlsxSheet> XlsxSheet::parse(QByteArray xml, const QString &title,
                                   const std::vector<QString> &sharedStrings,
                                   std::shared_ptr<const XlsxStyles> styles)
{
    XlsxSheet sheet;
    sheet.m_title = title;
    sheet.m_styles = std::move(styles);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(xml.data(), size_t(xml.size()), XlsxXml::parseOptions);
    if (!parsed)
        return Status::failure(QStringLiteral("The sheet %1 is damaged: %2")
                                   .arg(title, QString::fromUtf8(parsed.description())));
    const pugi::xml_node data = XlsxXml::child(document.document_element(), "sheetData");
    const int styleCount = sheet.m_styles ? sheet.m_styles->count() : 0;
    // Room for as many cells in each row as the widest of the first rows has; a sheet
    // that widens further down grows the list as it goes.
    size_t rowCount = 0;
    size_t widest = 0;
    for (pugi::xml_node rowNode = data.first_child(); rowNode; rowNode = rowNode.next_sibling()) {
        if (++rowCount > 16)
            continue;
        size_t width = 0;
        for (pugi::xml_node cellNode = rowNode.first_child(); cellNode; cellNode = cellNode.next_sibling())
            ++width;
        widest = std::max(widest, width);
    }
    sheet.m_cells.reserve(rowCount * widest);
    bool sorted = true;
    int rowNumber = 0;
    auto fail = [&](const char *what, int row) {
        return Status::failure(QStringLiteral("The sheet %1 is damaged: %2 in row %3.")
                                   .arg(title, QString::fromLatin1(what)).arg(row));
    };
    for (pugi::xml_node rowNode = data.first_child(); rowNode; rowNode = rowNode.next_sibling()) {
        if (!XlsxXml::is(rowNode, "row"))
            continue;
        // Rows and cells without a position follow the one before them.
        const pugi::xml_attribute rowAttribute = rowNode.attribute("r");
        const int nextRow = rowAttribute ? rowAttribute.as_int(0) : rowNumber + 1;
        if (nextRow < 1 || nextRow > maxRows)
            return fail("a row number out of range", rowNumber + 1);
        sorted = sorted && nextRow > rowNumber;
        rowNumber = nextRow;
        int columnNumber = 0;
        for (pugi::xml_node cellNode = rowNode.first_child(); cellNode; cellNode = cellNode.next_sibling()) {
            if (!XlsxXml::is(cellNode, "c"))
                continue;
            XlsxCell cell;
            // One pass over the attributes: r, s and t are all a cell has that matters.
            const char *reference = nullptr;
            pugi::xml_attribute style;
            const char *type = "";
            for (pugi::xml_attribute a = cellNode.first_attribute(); a; a = a.next_attribute()) {
                const char *name = a.name();
                if (name[0] == 0 || name[1] != 0)
                    continue;
                if (name[0] == 'r')
                    reference = a.value();
                else if (name[0] == 's')
                    style = a;
                else if (name[0] == 't')
                    type = a.value();
            }
            int row = rowNumber;
            int column = columnNumber + 1;
            if (reference && !parseReference(reference, column, row))
                return fail("a cell reference out of range", rowNumber);
            if (column > maxColumns)
                return fail("a column out of range", rowNumber);
            sorted = sorted && row == rowNumber && column > columnNumber;
            columnNumber = column;
            cell.m_row = row;
            cell.m_column = quint16(column);
            if (style) {
                int index = parseIndex(style.value());
                if (index < 0)
                    index = style.as_int(-1);
                // A style the sheet does not have reads as no style at all.
                cell.m_style = index >= 0 && index < styleCount ? index : -1;
            }
            pugi::xml_node valueNode;
            pugi::xml_node inlineNode;
            for (pugi::xml_node part = cellNode.first_child(); part; part = part.next_sibling()) {
                const char *name = XlsxXml::localName(part.name());
                if (name[0] == 'v' && name[1] == 0)
                    valueNode = part;
                else if (name[0] == 'f' && name[1] == 0)
                    cell.m_formula = true;
                else if (std::strcmp(name, "is") == 0)
                    inlineNode = part;
            }
            const char *value = valueNode.child_value();
            if (std::strcmp(type, "inlineStr") == 0) {
                cell.m_type = CellType::InlineString;
                cell.m_text = XlsxXml::itemText(inlineNode);
            } else if (!valueNode || (*value == 0 && std::strcmp(type, "str") != 0)) {
                // No value, or an empty one (a formula never calculated).
                cell.m_type = CellType::Empty;
            } else if (std::strcmp(type, "s") == 0) {
                double index = parseIndex(value);
                if (index < 0 && !parseNumber(value, index))
                    index = -1;
                if (index < 0 || index >= double(sharedStrings.size()) || index != std::floor(index))
                    return fail("a shared string that does not exist", row);
                cell.m_type = CellType::SharedString;
                cell.m_text = sharedStrings[size_t(index)];
            } else if (std::strcmp(type, "str") == 0) {
                cell.m_type = CellType::FormulaString;
                cell.m_text = OoxmlText::decodeUtf8(value);
            } else if (std::strcmp(type, "b") == 0) {
                cell.m_type = CellType::Boolean;
                cell.m_number = XlsxXml::isTrue(value) ? 1 : 0;
            } else if (std::strcmp(type, "e") == 0) {
                cell.m_type = CellType::Error;
                cell.m_text = QString::fromUtf8(value);
            } else if (std::strcmp(type, "d") == 0) {
                cell.m_type = CellType::Date;
                cell.m_text = QString::fromUtf8(value);
                QDateTime moment = QDateTime::fromString(cell.m_text, Qt::ISODateWithMs);
                if (!moment.isValid())
                    moment = QDateTime(QDate::fromString(cell.m_text, Qt::ISODate), QTime(0, 0));
                if (!moment.isValid())
                    moment = QDateTime(QDate(1899, 12, 31), QTime::fromString(cell.m_text, Qt::ISODateWithMs));
                cell.m_number = moment.isValid() ? SerialDate::toSerial(moment) : 0;
            } else {
                if (!parseNumber(value, cell.m_number))
                    return fail("a number that does not read as one", row);
                cell.m_type = CellType::Number;
            }
            sheet.m_cells.push_back(std::move(cell));
        }
    }
    if (!sorted) {
        // Out-of-order or repeated positions: keep the last cell written at each place.
        std::stable_sort(sheet.m_cells.begin(), sheet.m_cells.end(), [](const XlsxCell &a, const XlsxCell &b) {
            return a.m_row != b.m_row ? a.m_row < b.m_row : a.m_column < b.m_column;
        });
        std::vector<XlsxCell> unique;
        unique.reserve(sheet.m_cells.size());
        for (XlsxCell &cell : sheet.m_cells) {
            if (!unique.empty() && unique.back().m_row == cell.m_row && unique.back().m_column == cell.m_column)
                unique.back() = std::move(cell);
            else
                unique.push_back(std::move(cell));
        }
        sheet.m_cells = std::move(unique);
    }
    sheet.indexRows();
    return sheet;
}

void XlsxSheet::indexRows()
{
    const int lastRow = m_cells.empty() ? 0 : m_cells.back().row();
    m_rowStarts.assign(size_t(lastRow) + 1, 0);
    size_t at = 0;
    for (int row = 1; row <= lastRow + 1; ++row) {
        while (at < m_cells.size() && m_cells[at].row() < row)
            ++at;
        m_rowStarts[size_t(row) - 1] = quint32(at);
    }
}

std::vector<const XlsxCell *> XlsxSheet::cellsByColumn() const
{
    std::vector<const XlsxCell *> ordered;
    ordered.reserve(m_cells.size());
    for (const XlsxCell &cell : m_cells)
        ordered.push_back(&cell);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const XlsxCell *a, const XlsxCell *b) { return a->column() < b->column(); });
    return ordered;
}

const XlsxCell *XlsxSheet::cell(int column, int row) const
{
    if (row < 1 || size_t(row) >= m_rowStarts.size())
        return nullptr;
    const auto first = m_cells.begin() + m_rowStarts[size_t(row) - 1];
    const auto last = m_cells.begin() + m_rowStarts[size_t(row)];
    const auto found = std::lower_bound(first, last, column,
                                        [](const XlsxCell &cell, int place) { return cell.column() < place; });
    return found == last || found->column() != column ? nullptr : &*found;
}

CellRange XlsxSheet::usedRange() const
{
    CellRange range;
    for (const XlsxCell &cell : m_cells) {
        if (cell.type() == CellType::Empty)
            continue;
        if (range.isEmpty()) {
            range = {cell.column(), cell.row(), cell.column(), cell.row()};
            continue;
        }
        range.firstColumn = std::min(range.firstColumn, cell.column());
        range.lastColumn = std::max(range.lastColumn, cell.column());
        range.firstRow = std::min(range.firstRow, cell.row());
        range.lastRow = std::max(range.lastRow, cell.row());
    }
    return range;
}

NumberFormat XlsxSheet::numberFormat(const XlsxCell &cell) const
{
    return m_styles ? m_styles->numberFormat(cell.styleIndex()) : NumberFormat();
}

QString XlsxSheet::shownText(const XlsxCell &cell) const
{
    if ((cell.type() == CellType::Number || cell.type() == CellType::Date) && m_styles)
        if (const NumberFormatter *formatter = m_styles->appliedFormatter(cell.styleIndex()))
            return formatter->format(cell.number());
    return cell.text();
}
