#include "platform/workbook/XlsxSheet.h"

#include "platform/workbook/NumberFormatter.h"
#include "platform/workbook/OoxmlText.h"
#include "platform/workbook/SerialDate.h"
#include "platform/workbook/XlsxXml.h"
#include "platform/workbook/XmlPullReader.h"

#include <algorithm>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>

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

// A whole-number attribute as the usual XML readers take it: blanks, a sign and digits,
// whatever follows ignored, 0 when there are none.
int attributeNumber(const char *text)
{
    const int quick = parseIndex(text);
    if (quick >= 0)
        return quick;
    const long value = std::strtol(text, nullptr, 10);
    return int(std::clamp<long>(value, INT_MIN, INT_MAX));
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

// The last row and column a dimension reference ("A1:AX600000", "B2") reaches; false
// for anything else.
bool dimensionEnd(const char *reference, int &lastColumn, int &lastRow)
{
    const char *colon = std::strchr(reference, ':');
    const std::string last = colon ? std::string(colon + 1) : std::string(reference);
    std::string plain;
    for (char c : last)
        if (c != '$')
            plain += c;
    return parseReference(plain.c_str(), lastColumn, lastRow);
}

// The refusal of a sheet that spans more than maxCells grid cells, when its part of
// partBytes can hold that many: some writers declare the sheet's whole height over a
// few rows, and such a sheet is judged by the cells it holds.
QString spanRefusal(int lastColumn, int lastRow, qint64 maxCells, qint64 partBytes)
{
    const qint64 span = qint64(lastRow) * (qint64(lastColumn) + 1);
    if (maxCells <= 0 || span <= maxCells || partBytes / XlsxSheet::kLeastCellBytes < span)
        return QString();
    return QStringLiteral("The sheet spans %1 rows and %2 columns, more than can be shown.").arg(lastRow).arg(lastColumn);
}

// What a cell element holds inside: its value, a formula, an inline string.
struct CellParts
{
    bool hasValue = false;
    bool formula = false;
    std::string_view value; // where it lies in the part, or in `joined`
    std::string joined;     // a value that came in more than one piece
    QString inlineText;

    // Reads from just after the cell's start to its end; false when the part is damaged.
    bool read(XmlPullReader &reader)
    {
        const int cell = reader.depth();
        int valueDepth = 0; // depth of the <v> being read, 0 outside one
        for (;;) {
            switch (reader.next()) {
            case XmlPullReader::Token::EndElement:
                if (reader.depth() < cell)
                    return true;
                if (reader.depth() < valueDepth)
                    valueDepth = 0;
                break;
            case XmlPullReader::Token::Text:
                if (valueDepth != 0 && reader.depth() == valueDepth) {
                    if (value.empty()) {
                        value = reader.text();
                    } else {
                        joined = std::string(value) + std::string(reader.text());
                        value = joined;
                    }
                }
                break;
            case XmlPullReader::Token::StartElement:
                if (reader.depth() != cell + 1)
                    break;
                if (reader.nameIs("v")) {
                    // The last value written counts.
                    hasValue = true;
                    value = std::string_view();
                    valueDepth = reader.depth();
                } else if (reader.nameIs("f")) {
                    formula = true;
                } else if (reader.nameIs("is") && !OoxmlText::readItem(reader, inlineText)) {
                    return false;
                }
                break;
            case XmlPullReader::Token::End:
            case XmlPullReader::Token::Error:
                return false;
            }
        }
    }

    // The value ending where it ends, for the number readers. A value lying in the part
    // is ended in place: its end tag there has been read already.
    const char *valueChars()
    {
        if (value.empty())
            return "";
        if (value.data() == joined.data())
            return joined.c_str();
        const_cast<char *>(value.data())[value.size()] = 0;
        return value.data();
    }
};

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
        return m_text ? *m_text : QString();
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

XlsxSheet XlsxSheet::refused(const QString &title, const QString &reason)
{
    XlsxSheet sheet;
    sheet.m_title = title;
    sheet.m_refusal = reason;
    sheet.m_sharedStrings = std::make_shared<const std::vector<QString>>();
    sheet.indexRows();
    return sheet;
}

QString XlsxSheet::dimensionRefusal(QByteArray partStart, qint64 maxCells, qint64 partBytes)
{
    // The start of a part ends anywhere: the reader stops at the first fault of form.
    XmlPullReader reader(partStart.data(), partStart.data() + partStart.size());
    for (;;) {
        const XmlPullReader::Token token = reader.next();
        if (token == XmlPullReader::Token::End || token == XmlPullReader::Token::Error)
            return QString();
        if (token != XmlPullReader::Token::StartElement || reader.depth() != 2)
            continue;
        if (reader.nameIs("sheetData"))
            return QString();
        if (!reader.nameIs("dimension"))
            continue;
        int lastColumn = 0;
        int lastRow = 0;
        const char *reference = reader.attribute("ref");
        if (!reference || !dimensionEnd(reference, lastColumn, lastRow))
            return QString();
        return spanRefusal(lastColumn, lastRow, maxCells, partBytes);
    }
}

Result<XlsxSheet> XlsxSheet::parse(QByteArray xml, const QString &title,
                                   std::shared_ptr<const std::vector<QString>> sharedStringList,
                                   std::shared_ptr<const XlsxStyles> styles, qint64 maxCells)
{
    const auto all = sharedStringList ? std::move(sharedStringList) : std::make_shared<const std::vector<QString>>();
    return parse(
        std::move(xml), title,
        [&all](const std::vector<quint32> &indices) -> Result<std::vector<QString>> {
            std::vector<QString> strings;
            strings.reserve(indices.size());
            for (const quint32 index : indices) {
                if (index >= all->size())
                    break;
                strings.push_back((*all)[index]);
            }
            return strings;
        },
        std::move(styles), maxCells);
}

Result<XlsxSheet> XlsxSheet::parse(QByteArray xml, const QString &title, const SharedStringFetch &fetchSharedStrings,
                                   std::shared_ptr<const XlsxStyles> styles, qint64 maxCells)
{
    XlsxSheet sheet;
    sheet.m_title = title;
    sheet.m_styles = std::move(styles);
    const int styleCount = sheet.m_styles ? sheet.m_styles->count() : 0;
    // A sheet is read as it streams by, without a tree: sheets are the largest parts.
    xml = OoxmlText::partAsUtf8(std::move(xml));
    XmlPullReader reader(xml.data(), xml.data() + xml.size());
    auto damaged = [&] {
        return Status::failure(QStringLiteral("The sheet %1 is damaged: %2")
                                   .arg(title, QString::fromUtf8(reader.error() ? reader.error() : "Unexpected end of data")));
    };
    auto fail = [&](const char *what, int row) {
        return Status::failure(QStringLiteral("The sheet %1 is damaged: %2 in row %3.")
                                   .arg(title, QString::fromLatin1(what)).arg(row));
    };
    // Room for about a cell in every 64 bytes of the part; a denser sheet grows the list.
    size_t room = size_t(xml.size()) / 64;
    if (maxCells > 0)
        room = std::min(room, size_t(maxCells) + 1);
    sheet.m_cells.reserve(room);
    bool sorted = true;
    bool dataSeen = false; // only the first sheetData holds cells
    int rowNumber = 0;
    int columnNumber = 0;
    for (;;) {
        const XmlPullReader::Token token = reader.next();
        if (token == XmlPullReader::Token::End)
            break;
        if (token == XmlPullReader::Token::Error)
            return damaged();
        if (token != XmlPullReader::Token::StartElement)
            continue;
        const int depth = reader.depth();
        if (depth == 2 && maxCells > 0 && !dataSeen && reader.nameIs("dimension")) {
            // Written before the cells: a sheet too large to show is refused before one is kept.
            int lastColumn = 0;
            int lastRow = 0;
            const char *reference = reader.attribute("ref");
            if (reference && dimensionEnd(reference, lastColumn, lastRow))
                if (QString reason = spanRefusal(lastColumn, lastRow, maxCells, xml.size()); !reason.isEmpty())
                    return refused(title, reason);
            continue;
        }
        if (depth == 2 && reader.nameIs("sheetData")) {
            if (dataSeen)
                continue;
            dataSeen = true;
            // Rows and cells are read below until the end of sheetData.
            for (;;) {
                const XmlPullReader::Token inner = reader.next();
                if (inner == XmlPullReader::Token::Error || inner == XmlPullReader::Token::End)
                    return damaged();
                if (inner == XmlPullReader::Token::EndElement && reader.depth() < 2)
                    break;
                if (inner != XmlPullReader::Token::StartElement)
                    continue;
                if (reader.depth() == 3 && reader.nameIs("row")) {
                    // Rows and cells without a position follow the one before them.
                    const char *position = reader.attribute("r");
                    const int nextRow = position ? attributeNumber(position) : rowNumber + 1;
                    if (nextRow < 1 || nextRow > maxRows)
                        return fail("a row number out of range", rowNumber + 1);
                    sorted = sorted && nextRow > rowNumber;
                    rowNumber = nextRow;
                    columnNumber = 0;
                    continue;
                }
                if (reader.depth() != 4 || !reader.nameIs("c"))
                    continue;
                XlsxCell cell;
                int row = rowNumber;
                int column = columnNumber + 1;
                const char *reference = reader.attribute("r");
                if (reference && !parseReference(reference, column, row))
                    return fail("a cell reference out of range", rowNumber);
                if (column > maxColumns)
                    return fail("a column out of range", rowNumber);
                sorted = sorted && row == rowNumber && column > columnNumber;
                columnNumber = column;
                cell.m_row = row;
                cell.m_column = quint16(column);
                if (const char *style = reader.attribute("s")) {
                    const int index = attributeNumber(style);
                    // A style the sheet does not have reads as no style at all.
                    cell.m_style = index >= 0 && index < styleCount ? index : -1;
                }
                const char *typeAttribute = reader.attribute("t");
                const std::string_view type = typeAttribute ? typeAttribute : "";
                CellParts parts;
                if (!parts.read(reader))
                    return damaged();
                cell.m_formula = parts.formula;
                const std::string_view value = parts.value;
                const char *valueChars = parts.valueChars();
                if (type == "inlineStr") {
                    cell.m_type = CellType::InlineString;
                    cell.m_text = sheet.keep(parts.inlineText);
                } else if (!parts.hasValue || (value.empty() && type != "str")) {
                    // No value, or an empty one (a formula never calculated).
                    cell.m_type = CellType::Empty;
                } else if (type == "s") {
                    double index = parseIndex(valueChars);
                    if (index < 0 && !parseNumber(valueChars, index))
                        index = -1;
                    if (index < 0 || index >= double(std::numeric_limits<quint32>::max()) || index != std::floor(index))
                        return fail("a shared string that does not exist", row);
                    // The index, until the strings the cells use are fetched once all are read.
                    cell.m_type = CellType::SharedString;
                    cell.m_number = index;
                } else if (type == "str") {
                    cell.m_type = CellType::FormulaString;
                    cell.m_text = sheet.keep(OoxmlText::decodeUtf8(value));
                } else if (type == "b") {
                    cell.m_type = CellType::Boolean;
                    cell.m_number = XlsxXml::isTrue(valueChars) ? 1 : 0;
                } else if (type == "e") {
                    cell.m_type = CellType::Error;
                    cell.m_text = sheet.keep(QString::fromUtf8(value.data(), qsizetype(value.size())));
                } else if (type == "d") {
                    cell.m_type = CellType::Date;
                    cell.m_text = sheet.keep(QString::fromUtf8(value.data(), qsizetype(value.size())));
                    const QString &text = *cell.m_text;
                    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
                    if (!moment.isValid())
                        moment = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
                    if (!moment.isValid())
                        moment = QDateTime(QDate(1899, 12, 31), QTime::fromString(text, Qt::ISODateWithMs));
                    cell.m_number = moment.isValid() ? SerialDate::toSerial(moment) : 0;
                } else {
                    if (!parseNumber(valueChars, cell.m_number))
                        return fail("a number that does not read as one", row);
                    cell.m_type = CellType::Number;
                }
                sheet.m_cells.push_back(cell);
                // A dimension missing or smaller than the cells: they are counted as they come.
                if (maxCells > 0 && qint64(sheet.m_cells.size()) > maxCells)
                    return refused(title, QStringLiteral("The sheet holds more than %1 cells, more than can be shown.")
                                              .arg(maxCells));
            }
        }
    }
    // Each shared string the cells use, once, in the workbook's order.
    std::vector<quint32> used;
    for (const XlsxCell &cell : sheet.m_cells)
        if (cell.m_type == CellType::SharedString)
            used.push_back(quint32(cell.m_number));
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    Result<std::vector<QString>> fetched = used.empty() ? Result<std::vector<QString>>(std::vector<QString>())
                                                        : fetchSharedStrings(used);
    if (!fetched)
        return fetched.status();
    sheet.m_sharedStrings = std::make_shared<const std::vector<QString>>(fetched.takeValue());
    const std::vector<QString> &sharedStrings = *sheet.m_sharedStrings;
    for (XlsxCell &cell : sheet.m_cells) {
        if (cell.m_type != CellType::SharedString)
            continue;
        const size_t place = size_t(std::lower_bound(used.begin(), used.end(), quint32(cell.m_number)) - used.begin());
        if (place >= sharedStrings.size())
            return fail("a shared string that does not exist", cell.m_row);
        cell.m_text = &sharedStrings[place];
        cell.m_number = 0;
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

const QString *XlsxSheet::keep(QString text)
{
    return &m_texts.emplace_back(std::move(text));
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
    // Rows are mostly without gaps: try the place the column would have first.
    if (first != last && column >= first->column() && column - first->column() < last - first) {
        const auto guess = first + (column - first->column());
        if (guess->column() == column)
            return &*guess;
    }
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
